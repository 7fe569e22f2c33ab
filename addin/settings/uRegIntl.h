// TRegIntl: the chosen languages of the IDE and of SourceSafe (RegKey\Intl)
// and the keys of their word tables, which the installer writes below
// Intl\IDE\<language> and Intl\SourceSafe\<language>.
#pragma once

#include "uReg.h"

#include <QStringList>

class TRegIntl : public TReg {
public:
    TRegIntl();

    virtual QString IdeLanguage(); // "DelphiLang", default "English"
    virtual void SetIdeLanguage(const QString &language);
    virtual QString SourceSafeLanguage(); // "SSLang", default "English"
    virtual void SetSourceSafeLanguage(const QString &language);
    virtual void IdeLanguages(QStringList &list);        // sub-keys of Intl\IDE
    virtual void SourceSafeLanguages(QStringList &list); // sub-keys of Intl\SourceSafe
    virtual QString IdeLanguageKey();                    // RegKey\Intl\IDE\<IDE language>
    virtual QString SourceSafeLanguageKey();             // RegKey\Intl\SourceSafe\<SourceSafe language>
};

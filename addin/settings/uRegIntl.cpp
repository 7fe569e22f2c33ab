/*
 * Keeps the two chosen language names as values of the Intl section, each defaulting to "English".
 * IdeLanguageKey and SourceSafeLanguageKey build the keys of the word tables by appending the
 * stored name to their table's parent key.
 */
#include "uRegIntl.h"

#include "core/uQGTGlobals.h"

namespace {

const QString English = QStringLiteral("English");

QString intlKey() { return QGTGlobals().RegKey + QStringLiteral("\\Intl"); }

} // namespace

TRegIntl::TRegIntl() : TReg("TRegIntl") {}

QString TRegIntl::IdeLanguage() { return Registry->ReadString(QStringLiteral("DelphiLang"), English); }

void TRegIntl::SetIdeLanguage(const QString &language)
{
    Registry->WriteString(QStringLiteral("DelphiLang"), language);
}

QString TRegIntl::SourceSafeLanguage() { return Registry->ReadString(QStringLiteral("SSLang"), English); }

void TRegIntl::SetSourceSafeLanguage(const QString &language)
{
    Registry->WriteString(QStringLiteral("SSLang"), language);
}

void TRegIntl::IdeLanguages(QStringList &list)
{
    // The languages are the sub-key names of the table's parent key, not values, so the registry
    // is pointed there just for the listing.
    TRegKeySwitch to(*Registry, intlKey() + QStringLiteral("\\IDE"));
    Registry->GetKeyNames(list);
}

void TRegIntl::SourceSafeLanguages(QStringList &list)
{
    TRegKeySwitch to(*Registry, intlKey() + QStringLiteral("\\SourceSafe"));
    Registry->GetKeyNames(list);
}

// Built from whatever name is stored, so an unset language gives Intl\IDE\English.
QString TRegIntl::IdeLanguageKey() { return intlKey() + QStringLiteral("\\IDE\\") + IdeLanguage(); }

QString TRegIntl::SourceSafeLanguageKey()
{
    return intlKey() + QStringLiteral("\\SourceSafe\\") + SourceSafeLanguage();
}

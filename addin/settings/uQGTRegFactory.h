// TQGTRegFactory: makes the registry accessor of a section and every settings
// section. The C++Builder 3 library substitutes TQGTB3RegFactory, whose IDE
// section reads the C++Builder 3 registry layout. The caller owns every
// object it gets.
#pragma once

#include "core/uSingleton.h"

#include <QString>
#include <memory>

class TQGTRegistry;
class TRegUser;
class TRegWindow;
class TRegQGT;
class TRegIDE;
class TRegVSS;
class TRegAssoc;
class TRegProject;
class TRegOptions;
class TRegDiffView;
class TRegIntl;
class TRegTips;

class TQGTRegFactory : public TSingleton {
    QGT_SINGLETON(TQGTRegFactory, TSingleton)

public:
    virtual std::unique_ptr<TQGTRegistry> CreateRegistry(const QString &sectionName);
    virtual std::unique_ptr<TRegUser> CreateUserSettings();
    virtual std::unique_ptr<TRegWindow> CreateWindowSettings();
    virtual std::unique_ptr<TRegQGT> CreateProductSettings();
    virtual std::unique_ptr<TRegIDE> CreateIdeSettings();
    virtual std::unique_ptr<TRegVSS> CreateSourceSafeSettings();
    virtual std::unique_ptr<TRegAssoc> CreateAssocSettings();
    virtual std::unique_ptr<TRegProject> CreateProjectSettings(const QString &projectFileName);
    virtual std::unique_ptr<TRegOptions> CreateOptionsSettings();
    virtual std::unique_ptr<TRegDiffView> CreateDiffViewSettings();
    virtual std::unique_ptr<TRegIntl> CreateIntlSettings();
    virtual std::unique_ptr<TRegTips> CreateTipsSettings();
};

class TQGTB3RegFactory : public TQGTRegFactory {
    QGT_SINGLETON(TQGTB3RegFactory, TQGTRegFactory)

public:
    std::unique_ptr<TRegIDE> CreateIdeSettings() override;
};

TQGTRegFactory &QGTRegFactory();

// TQGTGlobals: the add-in's constants (product name, keys, limits), the last
// successful login and the IDE's tool-services interface. The C++Builder 3
// library substitutes TQGTB3Globals, which changes the IDE key, the settings
// root, the file filter and the project extensions.
//
// Fields are set by Init and may be changed by their users as described at
// each field; the object belongs to the singleton registry.
#pragma once

#include "uSingleton.h"

#include <QString>

class TIToolServices; // the IDE's tool-services interface (addin/ide)

class TQGTGlobals : public TSingleton {
    QGT_SINGLETON(TQGTGlobals, TSingleton)

public:
    QString ProductName;
    QString Version;
    QString MenuName;
    QString SourceSafeName;
    QString ExplorerExe;
    QString ExplorerTitle;
    QString IdeKey; // "Delphi\3.0" / "C++Builder\3.0"
    QString RegKey; // "Software\Tessaline\Quillgate\" + IdeKey, under the current user
    int TempRandomRange = 0;
    int IdleWaitMs = 0;
    int ProcessWaitMs = 0;
    QString FileFilter;
    QString ProjectExts;
    QString UserValueSuffix;
    QString PasswordValueSuffix;
    QString SSDatabasesKey;
    QString SSKey;
    QString SSApiCurrentValue;
    QString SSCurrentValue;
    QString SSServerPathValue;
    QString DisableAssocValue;
    QString SyncOnOpenValue;
    QString SyncOnCloseValue;
    QString TextViewerValue;
    QString DiffViewerValue;
    QString ProjectFileName;
    QString ProjectPathKey;
    QString ProjectDbKey;
    QString LastUser;                   // last successful login since the library loaded
    QString LastPassword;               // its password, in memory only, never written
    TIToolServices *Services = nullptr; // set by the entry function; not owned

    // The IDE's own key under the current user, as its tool services tell it;
    // before the IDE handed them over, "Software\Borland\" + IdeKey, where
    // both IDEs keep their settings. The one place that decides it.
    QString IdeRegistryKey() const;

protected:
    void Init() override;
};

class TQGTB3Globals : public TQGTGlobals {
    QGT_SINGLETON(TQGTB3Globals, TQGTGlobals)

protected:
    void Init() override;
};

// The globals, remembered after the first call (and fetched again after the
// singletons were shut down).
TQGTGlobals &QGTGlobals();

// Shared by the menu's end-to-end tests: the real add-in library in the real
// IDE host, with a real SourceSafe database made for the test and registered
// as SourceSafe's current one, the add-in installed as Setup installs it, and
// a small project on disk.
//
//   <tmp>/db                  the database "Demo" (Admin, empty password)
//   <tmp>/work/Demo.dpr       program Demo: Main (form FrmMain), Util
//   <tmp>/work/Demo.bpr       the same as a C++Builder project
//   <tmp>/work/sub/Extra.pas  a unit in a sub-folder (not in the project)
#pragma once

#include "IdeHost.h"
#include "TestSupport.h"
#include "SSAuto.h"

#include <QAction>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qgt::menu::test {

class AddinInIdeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the host with the add-in loaded and its menu built.
    qgt::ide::IdeHost &startIde(const qgt::ide::Personality &personality);
    // The version-control menu's item with that component name (searched
    // through the whole menu tree, the IDE's own menus included).
    QAction *item(const QString &name);
    // Opens the sub-menu of `item`, as the user does: its opening rule runs.
    void openSubMenu(const QString &name);
    // The add-in's idle question; Refresh runs.
    void poll();
    // Binds the project file to `itemPath` of the database (a binding file as
    // the add-project dialog writes it).
    void bind(const QString &projectFile, const QString &itemPath);
    // The engine's own session, for arranging and checking the database.
    std::shared_ptr<IVSSDatabase> admin();
    // Adds `localFile` to `project` (made when missing) with the engine.
    void addToDatabase(const QString &project, const QString &localFile);
    QString work(const QString &relative) const;
    static void writeText(const QString &file, const QByteArray &text);

    qgt::test::TempRegistry registry;
    QTemporaryDir dir;
    QString installFolder; // "Path" as Setup writes it; the built programs' folder unless a test says otherwise
    QString iniPath;
    std::unique_ptr<qgt::ide::IdeHost> host;
    qgt::test::RecordingResponder ui;

private:
    QByteArray m_savedUser;
    bool m_hadUser = false;
};

} // namespace qgt::menu::test

#include "dialogs/uFrmOpenFromVCS.h"

#include "TreeDialogTestSupport.h"
#include "core/uQGTGlobals.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTFormFactory.h"
#include "vcl/IniFile.h"
#include "vcl/MessageDlg.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using qgt::tree::test::TreeDialogTest;

class OpenFromTest : public TreeDialogTest {
protected:
    void SetUp() override
    {
        TreeDialogTest::SetUp();
        makeProject(db, QStringLiteral("$/App"));
        makeProject(db, QStringLiteral("$/App/Lib"));
        addFile(db, QStringLiteral("$/App"), QStringLiteral("Main.pas"), "unit Main;");
        addFile(db, QStringLiteral("$/App"), QStringLiteral("Proj1.dpr"), "program Proj1;");
        addFile(db, QStringLiteral("$/App"), QStringLiteral("Unit2.pas"), "unit Unit2;");
        addFile(db, QStringLiteral("$/App/Lib"), QStringLiteral("Lib.pas"), "unit Lib;");
        work = path(QStringLiteral("work"));
        // The session the dialog came from: the automatic login of a project
        // bound on the way finds these credentials.
        QGTGlobals().LastUser = QStringLiteral("Admin");
        QGTGlobals().LastPassword.clear();
    }

    void setRootFolder() { db->LookUpItem(QStringLiteral("$/"))->SetWorkingFilePath(work); }

    TQGTFormPtr<TFrmOpenFromVCS> makeDialog(const QString &project = QStringLiteral("/App"))
    {
        auto form = TQGTFormFactory::_Instance().CreateOpenFromVCS(db);
        form->SelectNode(form->FindNode(project));
        return form;
    }

    static void selectFiles(TFrmOpenFromVCS &form, const QStringList &names)
    {
        form.lbFileList->clearSelection();
        for (const QString &name : names) {
            const int row = int(form.lbFileList->RowTexts().indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            form.lbFileList->item(row)->setSelected(true);
        }
    }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static QString bindingPath(const QString &folder)
    {
        return qgt::vcl::IniFile(QDir(folder).filePath(QStringLiteral("vss.qgt")))
            .readString(QStringLiteral("Default"), QStringLiteral("SCPATH"), QString());
    }

    QString local(const QString &relative) const { return QDir(work).filePath(relative); }

    QString work;
};

TEST_F(OpenFromTest, TheFactoryMakesTheDialogWithNothingToOpenYet)
{
    auto form = makeDialog();
    showForm(*form);
    EXPECT_EQ(form->windowTitle(), "Open From Source Control Database");
    EXPECT_TRUE(form->btnDataBase->isVisible());
    EXPECT_EQ(form->lbFileList->RowTexts(), (QStringList{"Main.pas", "Proj1.dpr", "Unit2.pas"}));
    EXPECT_FALSE(form->btnOpen->isEnabled());
    EXPECT_FALSE(form->chkbOpenNewProject->isEnabled());
    EXPECT_FALSE(form->FolderAnswered());
    EXPECT_FALSE(form->FolderYesToAll());
}

TEST_F(OpenFromTest, TheSelectionShowsItsLocalPathAndWhetherOpenMakesItTheProject)
{
    setRootFolder();
    auto form = makeDialog();
    const struct {
        QStringList files;
        QString localPath;
        bool asProject;
    } cases[] = {
        {{"Main.pas"}, local("App/Main.pas"), false},
        {{"Proj1.dpr"}, local("App/Proj1.dpr"), true},
        {{"Main.pas", "Proj1.dpr"}, local("App"), false}, // several: the project's folder
        {{}, local("App"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.files.join(u',').toStdString());
        selectFiles(*form, c.files);
        EXPECT_EQ(QDir::cleanPath(form->edLocalSpec->text()), QDir::cleanPath(c.localPath));
        EXPECT_EQ(form->chkbOpenNewProject->isChecked(), c.asProject);
        EXPECT_EQ(form->btnOpen->isEnabled(), !c.files.isEmpty());
        EXPECT_TRUE(form->sbarStatus->simpleText().isEmpty());
    }
}

TEST_F(OpenFromTest, APathWithoutAPlaceOfItsOwnIsWarnedAbout)
{
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Main.pas")});
    // No working folder anywhere: SourceSafe knows no place for the file.
    EXPECT_EQ(form->sbarStatus->simpleText(), TFrmOpenFromVCS::LocalPathWarning());

    // A project whose folder is merely the current folder is suspect too.
    setRootFolder();
    db->LookUpItem(QStringLiteral("$/App"))->SetWorkingFilePath(QDir::currentPath());
    selectFiles(*form, {});
    EXPECT_EQ(form->sbarStatus->simpleText(), TFrmOpenFromVCS::LocalPathWarning());

    db->LookUpItem(QStringLiteral("$/App"))->SetWorkingFilePath(local("App"));
    selectFiles(*form, {QStringLiteral("Unit2.pas")});
    EXPECT_TRUE(form->sbarStatus->simpleText().isEmpty());
}

TEST_F(OpenFromTest, IsProjectFileKnowsTheIdesProjectExtensions)
{
    auto form = makeDialog();
    const struct {
        const char *name;
        bool project;
    } cases[] = {
        {"Proj1.dpr", true},  {"Pack.DPK", true},  {"Main.pas", false},
        {"Proj1.bpr", false}, {"Makefile", false}, {"Proj1.dpr.bak", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(form->IsProjectFile(QString::fromUtf8(c.name)), c.project) << c.name;
}

TEST_F(OpenFromTest, OpenWithTwoFilesGetsBothAndOpensEachInTheEditor)
{
    setRootFolder();
    QDir().mkpath(local("App"));
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Main.pas"), QStringLiteral("Unit2.pas")});
    EXPECT_FALSE(form->chkbOpenNewProject->isChecked());
    form->btnOpen->click();
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    EXPECT_EQ(contents(local("App/Main.pas")), "unit Main;");
    EXPECT_EQ(contents(local("App/Unit2.pas")), "unit Unit2;");
    ASSERT_EQ(ide.openedInEditor.size(), 2);
    EXPECT_TRUE(QFileInfo(ide.openedInEditor[0]) == QFileInfo(local("App/Main.pas")));
    EXPECT_TRUE(QFileInfo(ide.openedInEditor[1]) == QFileInfo(local("App/Unit2.pas")));
    EXPECT_EQ(ide.closedProjects, 0);
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(OpenFromTest, AFileTheEditorCannotOpenIsReportedAndTheNextOneOpens)
{
    setRootFolder();
    QDir().mkpath(local("App"));
    ide.refusedFiles << local("App/Main.pas");
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Main.pas"), QStringLiteral("Unit2.pas")});
    ui.answer(qgt::vcl::mrOk);
    form->btnOpen->click();
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].contains(QStringLiteral("Main.pas")));
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
    EXPECT_EQ(ide.openedInEditor.size(), 2);
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
}

TEST_F(OpenFromTest, AWritableLocalCopyIsNeverOverwritten)
{
    setRootFolder();
    const QString mine = writeFile(QStringLiteral("work/App/Main.pas"), "my own work");
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Main.pas")});
    ui.answerWith([](const qgt::vcl::UiRequest &) { return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}}; });
    form->btnOpen->click();
    EXPECT_EQ(contents(mine), "my own work");
    EXPECT_EQ(ide.openedInEditor, QStringList{mine});
}

TEST_F(OpenFromTest, DoubleClickOpensLikeTheButton)
{
    setRootFolder();
    QDir().mkpath(local("App"));
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Unit2.pas")});
    Q_EMIT form->lbFileList->dblClick();
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    EXPECT_EQ(ide.openedInEditor.size(), 1);
}

TEST_F(OpenFromTest, AProjectFileOpensAsTheProjectWithItsFolderTreeBoundAndGot)
{
    setRootFolder();
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Proj1.dpr")});
    ASSERT_TRUE(form->chkbOpenNewProject->isChecked());
    // The folders do not exist yet: one "Yes to All" makes them all.
    ui.answer(qgt::vcl::mrYesToAll);
    form->btnOpen->click();
    EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    ASSERT_GE(ui.requests().size(), 1u);
    // The first missing folder on the way is the root's own.
    EXPECT_EQ(ui.requests()[0].text.toStdString(),
              QString(QStringLiteral("Folder ") + QDir::cleanPath(work) + QStringLiteral(" not found, create?"))
                  .toStdString());
    EXPECT_EQ(ui.unexpectedCount(), 0);
    EXPECT_TRUE(form->FolderAnswered());
    EXPECT_TRUE(form->FolderYesToAll());

    EXPECT_EQ(bindingPath(local("App")), "$/App");
    EXPECT_EQ(bindingPath(local("App/Lib")), "$/App/Lib");
    EXPECT_EQ(contents(local("App/Proj1.dpr")), "program Proj1;");
    EXPECT_EQ(contents(local("App/Main.pas")), "unit Main;");
    EXPECT_EQ(contents(local("App/Lib/Lib.pas")), "unit Lib;");
    EXPECT_EQ(ide.closedProjects, 1);
    ASSERT_EQ(ide.openedProjects.size(), 1);
    EXPECT_TRUE(QFileInfo(ide.openedProjects[0]) == QFileInfo(local("App/Proj1.dpr")));
    EXPECT_TRUE(ide.openedInEditor.isEmpty());
}

TEST_F(OpenFromTest, AProjectWithAMainSourceFileOpensThroughIt)
{
    setRootFolder();
    QDir().mkpath(local("App/Lib"));
    addFile(db, QStringLiteral("$/App"), QStringLiteral("Proj1.cpp"), "int main() {}");
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Proj1.dpr")});
    form->btnOpen->click();
    EXPECT_EQ(contents(local("App/Proj1.cpp")), "int main() {}");
    ASSERT_EQ(ide.openedProjects.size(), 1);
    EXPECT_TRUE(QFileInfo(ide.openedProjects[0]) == QFileInfo(local("App/Proj1.cpp")));
    EXPECT_EQ(bindingPath(local("App")), "$/App");
}

TEST_F(OpenFromTest, CancelOpensNothing)
{
    auto form = makeDialog();
    selectFiles(*form, {QStringLiteral("Main.pas")});
    form->btnCancel->click();
    EXPECT_EQ(form->result(), qgt::vcl::mrCancel);
    EXPECT_TRUE(ide.openedInEditor.isEmpty());
}

TEST_F(OpenFromTest, ThePathFieldAndTheCheckBoxFollowTheFormsWidthAndAreRemembered)
{
    int width = 0;
    int left = 0;
    {
        auto form = makeDialog();
        showForm(*form);
        const int before = form->edLocalSpec->width();
        const int beforeLeft = form->chkbOpenNewProject->x();
        form->resize(form->width() + 30, form->height());
        QApplication::processEvents();
        width = form->edLocalSpec->width();
        left = form->chkbOpenNewProject->x();
        EXPECT_EQ(width, before + 30);
        EXPECT_EQ(left, beforeLeft + 30);
    }
    auto again = makeDialog();
    showForm(*again);
    EXPECT_EQ(again->edLocalSpec->width(), width);
    EXPECT_EQ(again->chkbOpenNewProject->x(), left);
}

} // namespace

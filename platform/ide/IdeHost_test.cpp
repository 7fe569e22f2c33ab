/*
 * Tests IdeHost both directly and through the TIToolServices interface it hands to add-ins, using
 * a small Delphi project written into a temporary folder. The fixture sets up a temporary registry
 * and a responder that answers message boxes before it builds the host, so dialogs never block a
 * test. Tests type into editor controls with synthetic key events, then check the parsed project,
 * the files on disk, the status-bar mode panel, the order of add-in and module notifications, and
 * the menu tree. Each interface pointer taken from the services is released with Free before the
 * test ends.
 */
#include "IdeHost.h"

#include "EditWindow.h"
#include "HostModule.h"
#include "MainWindow.h"
#include "ProjectManager.h"
#include "TestSupport.h"
#include "vcl/Application.h"
#include "vcl/MenuItems.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace qgt::ide;

namespace {

// Writes a small real Delphi project: a program with a form unit in the
// project folder and a plain unit in a sub-folder.
struct DelphiProject {
    // Removes itself and every file written below when the struct is destroyed, so each test
    // starts from fresh files.
    QTemporaryDir dir;
    QString project, formUnit, formFile, plainUnit;

    DelphiProject()
    {
        // All paths are absolute, so the tests can compare them directly with what the services
        // report.
        project = dir.filePath(u"Invoice.dpr"_qs);
        formUnit = dir.filePath(u"Main.pas"_qs);
        formFile = dir.filePath(u"Main.dfm"_qs);
        plainUnit = dir.filePath(u"lib/Utils.pas"_qs);
        // The sub-folder must exist before Utils.pas is written, because QFile does not create
        // missing directories.
        QDir(dir.path()).mkpath(u"lib"_qs);
        // CRLF line breaks let the tests check that rewriting and saving keep them. Forms has no
        // "in" clause, and the tests expect exactly three unit files from this text: the project,
        // Main.pas and lib/Utils.pas, which the source names with a backslash.
        write(project, "program Invoice;\r\n\r\nuses\r\n  Forms,\r\n  Main in 'Main.pas' {FrmMain},\r\n"
                       "  Utils in 'lib\\Utils.pas';\r\n\r\n{$R *.RES}\r\n\r\nbegin\r\n  Application.Initialize;\r\n"
                       "  Application.CreateForm(TFrmMain, FrmMain);\r\n  Application.Run;\r\nend.\r\n");
        write(formUnit,
              "unit Main;\r\n\r\ninterface\r\n\r\nuses Forms;\r\n\r\ntype\r\n  TFrmMain = class(TForm)\r\n"
              "  end;\r\n\r\nvar\r\n  FrmMain: TFrmMain;\r\n\r\nimplementation\r\n\r\n{$R *.DFM}\r\n\r\nend.\r\n");
        // The form file next to Main.pas is what the tests expect as ProjectFormFile(0) and as
        // FormViewFileName of Main's module.
        write(formFile, "object FrmMain: TFrmMain\r\n  Left = 200\r\n  Top = 100\r\n  Caption = 'Invoices'\r\nend\r\n");
        write(plainUnit, "unit Utils;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n");
    }
    // On failure, ASSERT_TRUE returns only from this helper, not from the test that called it.
    static void write(const QString &file, const QByteArray &data)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Making a file read-only clears every write bit. Making it writable again sets only the owner
    // and user bits.
    static void setReadOnly(const QString &file, bool readOnly)
    {
        QFile::Permissions p = QFile::permissions(file);
        if (readOnly)
            p &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
        else
            p |= QFile::WriteOwner | QFile::WriteUser;
        QFile::setPermissions(file, p);
    }
};

// Keeps every file notification as a (code, file) pair in arrival order, and cancels only the one
// code set in codeToCancel.
class RecordingNotifier : public TIAddInNotifier {
public:
    std::vector<std::pair<int, QString>> events;
    bool cancelCode = false;
    int codeToCancel = -1;
    void FileNotification(TFileNotification code, const QString &fileName, bool &cancel) override
    {
        events.emplace_back(int(code), fileName);
        // Written on every call, so with codeToCancel left at -1 this notifier never cancels
        // anything.
        cancel = int(code) == codeToCancel;
    }
    void EventNotification(TEventNotification, bool &) override {}
    std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const auto &e : events)
            result.push_back(e.first);
        return result;
    }
};

// Detaches itself on "going away", as well-behaved notifiers do.
class RecordingModuleNotifier : public TIModuleNotifier {
public:
    // Takes over the module interface and itself: the test never frees either one directly.
    RecordingModuleNotifier(TIModuleInterface *module, std::vector<int> &log) : m_module(module), m_log(log) {}
    void Notify(TNotifyCode code) override
    {
        m_log.push_back(int(code));
        // On deletion the notifier detaches first, then frees the interface it was attached
        // through, then releases itself. After ncModuleDeleted it must not be touched again.
        if (code == ncModuleDeleted) {
            m_module->DetachModuleNotifier(this);
            m_module->Free();
            Release();
        }
    }
    void ComponentRenamed(void *, const QString &, const QString &) override {}

private:
    TIModuleInterface *m_module;
    std::vector<int> &m_log;
};

// Member order matters: the registry and responder exist before the host is built, and the
// services come from that host.
class IdeHostTest : public ::testing::Test {
protected:
    qgt::test::TempRegistry registry;
    qgt::test::RecordingResponder responder;
    std::unique_ptr<IdeHost> host = std::make_unique<IdeHost>(Personality::delphi3());
    TIToolServices *services = host->createToolServices();

    ~IdeHostTest() override
    {
        // The services are freed while the host still exists, and the host is reset before the
        // responder and registry go away.
        services->Free();
        host.reset();
    }

    // Sends the key straight to the edit control, so the window needs no focus. The text is the
    // character to insert, and is empty for keys such as Insert.
    void typeKey(HostModule *module, int key, const QString &text)
    {
        TEditControl *edit = module->editWindow()->editControl();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    }
    // Finds the mode panel by its id rather than by its position in the status bar.
    static QString modePanel(HostModule *module)
    {
        TStatusBar *bar = module->editWindow()->statusBar();
        return bar->panelText(bar->indexOfId(TEditWindow::kModePanelId));
    }
};

TEST_F(IdeHostTest, ARealDelphiProjectListsItsUnitsAndFormsThroughTheToolServices)
{
    DelphiProject p;
    ASSERT_TRUE(services->OpenProjectFile(p.project));
    EXPECT_EQ(services->CurrentProjectName(), p.project);
    ASSERT_EQ(services->ProjectUnitCount(), 3);
    // Index 0 is the project's own file, so the three units are the project, Main.pas and
    // Utils.pas.
    EXPECT_EQ(services->ProjectUnitFile(0), p.project) << "the project's own source comes first";
    EXPECT_EQ(services->ProjectUnitFile(1), p.formUnit);
    EXPECT_EQ(services->ProjectUnitFile(2), p.plainUnit);
    // Indices outside 0..count-1 give an empty string on either side.
    EXPECT_TRUE(services->ProjectUnitFile(3).isEmpty());
    EXPECT_TRUE(services->ProjectUnitFile(-1).isEmpty());
    ASSERT_EQ(services->ProjectFormCount(), 1);
    EXPECT_EQ(services->ProjectFormFile(0), p.formFile);

    QTreeWidget *list = host->projectManager()->list();
    EXPECT_STREQ(host->projectManager()->metaObject()->className(), "TProjectManager");
    // The project manager has two rows for this project, and the first shows the unit name and its
    // form name.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), u"Main");
    EXPECT_EQ(list->topLevelItem(0)->text(1), u"FrmMain");

    ASSERT_TRUE(services->CloseCurrentProject());
    EXPECT_TRUE(services->CurrentProjectName().isEmpty());
    EXPECT_EQ(services->ProjectUnitCount(), 0);
}

// Shows that the model is built from the module's current text, not from the file on disk.
TEST_F(IdeHostTest, TheParsedProjectFollowsEveryChangeOfTheProjectText)
{
    DelphiProject p;
    ASSERT_TRUE(host->openProject(p.project));
    ASSERT_EQ(services->ProjectUnitCount(), 3);
    EXPECT_TRUE(host->projectModel().hasUnitFile(p.formUnit.toUpper())) << "letter case ignored";
    EXPECT_FALSE(host->projectModel().hasUnitFile(p.dir.filePath(u"More.pas"_qs)));

    // An edit of the project's text in its editor, not saved.
    HostModule *project = host->moduleOf(p.project);
    ASSERT_NE(project, nullptr);
    QString text = project->text();
    // Turning the final semicolon into a comma appends a fourth unit. More.pas does not exist on
    // disk, yet the model counts it, because only the text matters.
    text.replace(u"Utils in 'lib\\Utils.pas';"_qs, u"Utils in 'lib\\Utils.pas',\n  More in 'More.pas';"_qs);
    project->setText(text);
    ASSERT_EQ(services->ProjectUnitCount(), 4);
    EXPECT_EQ(services->ProjectUnitFile(3), p.dir.filePath(u"More.pas"_qs));
    EXPECT_TRUE(host->projectModel().hasUnitFile(p.dir.filePath(u"More.pas"_qs)));

    // Reading the file again from disk drops the edit.
    ASSERT_TRUE(host->reloadFile(p.project));
    EXPECT_EQ(services->ProjectUnitCount(), 3);
    EXPECT_TRUE(services->ProjectUnitFile(3).isEmpty());

    // Another project replaces the model.
    DelphiProject other;
    // The second project's only uses entry, Forms, has no file, so the expected count is 1 (the
    // project itself) and there are no forms.
    DelphiProject::write(other.project, "program Other;\r\nuses\r\n  Forms;\r\nbegin\r\nend.\r\n");
    ASSERT_TRUE(host->openProject(other.project));
    EXPECT_EQ(services->ProjectUnitCount(), 1);
    EXPECT_EQ(services->ProjectFormCount(), 0);
}

// Adding and removing rewrite the project file on disk, not only the model.
TEST_F(IdeHostTest, AddingAndRemovingAFileChangesTheProjectFileAndNotifies)
{
    DelphiProject p;
    RecordingNotifier notifier;
    ASSERT_TRUE(host->openProject(p.project));
    ASSERT_TRUE(services->AttachNotifier(&notifier));
    const QString extra = p.dir.filePath(u"Extra.pas"_qs);
    // The new unit sits in the project folder, so its entry is expected to name the file without a
    // folder.
    DelphiProject::write(extra, "unit Extra;\r\ninterface\r\nimplementation\r\nend.\r\n");

    ASSERT_TRUE(host->addToProject(extra));
    EXPECT_TRUE(host->projectUnitFiles().contains(extra));
    ASSERT_TRUE(host->removeFromProject(p.plainUnit));
    EXPECT_FALSE(host->projectUnitFiles().contains(p.plainUnit));
    EXPECT_EQ(notifier.codes(), (std::vector<int>{fnAddedToProject, fnRemovedFromProject}));
    EXPECT_EQ(notifier.events[1].second, p.plainUnit);

    QFile file(p.project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_TRUE(onDisk.contains("Extra in 'Extra.pas'")) << onDisk.constData();
    EXPECT_FALSE(onDisk.contains("Utils"));
    EXPECT_TRUE(onDisk.contains("\r\n")) << "line breaks stay as the file had them";
    services->DetachNotifier(&notifier);
}

// Add-ins find these children by class name in any letter case and by object name, so both are
// checked for each child.
TEST_F(IdeHostTest, EditorWindowsCarryTheClassesAndNamesAddInsLookFor)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    TEditWindow *window = module->editWindow();
    EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()).toUpper(), u"TEDITWINDOW");
    int statusBars = 0, popups = 0, controls = 0;
    for (QObject *child : window->children()) {
        const QString cls = QString::fromLatin1(child->metaObject()->className());
        if (cls.compare(u"TStatusbar", Qt::CaseInsensitive) == 0 && qobject_cast<TStatusBar *>(child))
            ++statusBars;
        if (cls.compare(u"TPopupMenu", Qt::CaseInsensitive) == 0 && child->objectName() == u"EditorLocalMenu")
            ++popups;
        if (cls.compare(u"TEditControl", Qt::CaseInsensitive) == 0 && child->isWidgetType())
            ++controls;
    }
    EXPECT_EQ(statusBars, 1);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(controls, 1);
    EXPECT_EQ(modePanel(module), u"Insert");
    // Insert switches the editor between insert and overwrite, and the panel follows.
    typeKey(module, Qt::Key_Insert, QString());
    EXPECT_EQ(modePanel(module), u"Overwrite");
}

// The read-only state is taken when the file is opened or reloaded, as the second half shows.
TEST_F(IdeHostTest, AReadOnlyFileOpensReadOnlyAndRefusesTyping)
{
    DelphiProject p;
    DelphiProject::setReadOnly(p.plainUnit, true);
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(modePanel(module), u"Read Only");
    const QString before = module->text();
    typeKey(module, Qt::Key_X, u"x"_qs);
    EXPECT_EQ(module->text(), before);
    EXPECT_FALSE(module->isModified());

    // Made writable (a check-out) and reloaded, the editor takes typing.
    DelphiProject::setReadOnly(p.plainUnit, false);
    // Only a reload picks up the new permissions, which puts the panel back to "Insert".
    ASSERT_TRUE(services->ReloadFileByName(p.plainUnit));
    EXPECT_EQ(modePanel(module), u"Insert");
    typeKey(module, Qt::Key_X, u"x"_qs);
    // The cursor is still at the start, so the typed x comes before the old text.
    EXPECT_EQ(module->text(), u"x"_qs + before);
}

// A failed save must leave the editor text and its modified flag exactly as they were.
TEST_F(IdeHostTest, SavingFailsForAFileThatCannotBeWrittenAndKeepsTheChange)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    typeKey(module, Qt::Key_A, u"a"_qs);
    DelphiProject::setReadOnly(p.plainUnit, true);
    EXPECT_FALSE(services->SaveFileByName(p.plainUnit));
    EXPECT_TRUE(module->isModified());
    EXPECT_TRUE(module->text().startsWith(u"aunit"_qs));

    DelphiProject::setReadOnly(p.plainUnit, false);
    EXPECT_TRUE(services->SaveFileByName(p.plainUnit));
    EXPECT_FALSE(module->isModified());
    QFile file(p.plainUnit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The editor holds "\n" line breaks (see the reload test), but the saved file has CRLF again.
    EXPECT_TRUE(file.readAll().startsWith("aunit Utils;\r\n"));
    // Saving a file that is not open has nothing to do and counts as success.
    EXPECT_TRUE(services->SaveFileByName(p.dir.filePath(u"NotOpen.pas"_qs))) << "nothing to save";
}

// The log shows one ncEditorModified from the typing and then ncModuleDeleted, so the reload in
// between adds no code of its own.
TEST_F(IdeHostTest, TypingReportsEditorModifiedToTheModuleNotifiers)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    std::vector<int> log;
    TIModuleInterface *intf = services->ModuleOfFile(p.plainUnit);
    ASSERT_TRUE(intf->AttachModuleNotifier(new RecordingModuleNotifier(intf, log)));
    typeKey(module, Qt::Key_Q, u"q"_qs);
    ASSERT_TRUE(services->ReloadFileByName(p.plainUnit));
    ASSERT_TRUE(host->closeFile(module, false));
    EXPECT_EQ(log, (std::vector<int>{ncEditorModified, ncModuleDeleted}));
}

TEST_F(IdeHostTest, ReloadReadsTheFileAgainAndDropsUnsavedText)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    typeKey(module, Qt::Key_Z, u"z"_qs);
    DelphiProject::write(p.plainUnit, "unit Utils; { new }\r\nend.\r\n");
    ASSERT_TRUE(services->ReloadFileByName(p.plainUnit));
    // Reading the file turns its CRLF breaks into "\n" in the module text and clears the modified
    // flag.
    EXPECT_EQ(module->text(), u"unit Utils; { new }\nend.\n");
    EXPECT_FALSE(module->isModified());
    QFile::remove(p.plainUnit);
    EXPECT_FALSE(services->ReloadFileByName(p.plainUnit)) << "a vanished file cannot be reloaded";
}

// Checks the add-in order from the header, and which module codes a designer-only change produces.
TEST_F(IdeHostTest, NotificationsArriveInOrderForProjectFormUnitAndClosing)
{
    DelphiProject p;
    RecordingNotifier notifier;
    ASSERT_TRUE(services->AttachNotifier(&notifier));
    std::vector<int> moduleLog;

    ASSERT_TRUE(services->OpenProjectFile(p.project));
    ASSERT_TRUE(services->OpenFileInEditor(p.formUnit));
    TIModuleInterface *module = services->ModuleOfFile(p.formUnit);
    ASSERT_NE(module, nullptr);
    TIFormInterface *form = module->ModuleFormView();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormViewFileName(), p.formFile);
    EXPECT_EQ(form->FormName(), u"FrmMain");
    form->Free();
    ASSERT_TRUE(module->AttachModuleNotifier(new RecordingModuleNotifier(module, moduleLog)));

    // The designer reports a change and its selection.
    HostModule *hostModule = host->moduleOf(p.formUnit);
    // The form text is loaded into the designer, and appending to its FormText editor counts as a
    // change to the form, not to the unit's text.
    hostModule->showDesigner();
    hostModule->designer()->showForm(u"object FrmMain: TFrmMain\nend\n"_qs, true);
    hostModule->designer()->findChild<QPlainTextEdit *>(u"FormText"_qs)->appendPlainText(u"x"_qs);
    // The changed form makes the project close ask about Main.pas. The answer is queued first, and
    // No discards the change without blocking the close.
    responder.answer(qgt::vcl::mrNo); // "Save changes to Main.pas?"
    ASSERT_TRUE(services->CloseCurrentProject());
    services->DetachNotifier(&notifier);

    // Exactly one fnFileClosing arrives while the project closes, after fnProjectClosing.
    EXPECT_EQ(notifier.codes(), (std::vector<int>{fnProjectOpening, fnProjectOpened, fnFileOpening, fnFileOpened,
                                                  fnProjectClosing, fnFileClosing}));
    // events[1] is fnProjectOpened and events[3] is fnFileOpened, each carrying the file that was
    // opened.
    EXPECT_EQ(notifier.events[1].second, p.project);
    EXPECT_EQ(notifier.events[3].second, p.formUnit);
    std::vector<int> interesting;
    for (int code : moduleLog)
        if (code == ncFormSelected || code == ncFormModified || code == ncModuleDeleted)
            interesting.push_back(code);
    EXPECT_EQ(interesting, (std::vector<int>{ncFormSelected, ncFormModified, ncModuleDeleted}));
    // A change made only in the designer must not report ncEditorModified.
    EXPECT_EQ(std::count(moduleLog.begin(), moduleLog.end(), int(ncEditorModified)), 0) << "the text was not changed";
}

TEST_F(IdeHostTest, UnitWithoutFormHasNoFormViewAndTheProjectModuleKnowsItIsOne)
{
    DelphiProject p;
    ASSERT_TRUE(host->openProject(p.project));
    ASSERT_TRUE(services->OpenFileInEditor(p.plainUnit));
    EXPECT_EQ(services->CurrentEditorFile(), p.plainUnit);
    EXPECT_TRUE(services->FileIsOpenInIde(p.plainUnit));
    EXPECT_FALSE(services->FileIsOpenInIde(p.formUnit));
    // Being listed in the open project is not enough: ModuleOfFile gives nullptr for any file
    // without an open module.
    EXPECT_EQ(services->ModuleOfFile(p.formUnit), nullptr);

    TIModuleInterface *unit = services->ModuleOfFile(p.plainUnit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->ModuleFormView(), nullptr);
    EXPECT_FALSE(unit->ModuleIsProject());
    unit->Free();
    TIModuleInterface *project = services->ModuleOfFile(p.project);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->ModuleIsProject());
    project->Free();
}

// The interfaces outlive the module they came from, and each call then returns a failure value
// instead of touching the closed module.
TEST_F(IdeHostTest, AModuleInterfaceKeptAfterTheFileClosedAnswersSafely)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    TIModuleInterface *intf = services->ModuleOfFile(p.plainUnit);
    TIEditorInterface *editor = intf->ModuleEditor();
    ASSERT_TRUE(host->closeFile(module, false));
    EXPECT_FALSE(intf->SaveModule(true));
    EXPECT_EQ(intf->ModuleEditor(), nullptr);
    EXPECT_EQ(editor->CreateReader(), nullptr);
    // With the only open file closed, there is no current editor left.
    EXPECT_TRUE(services->CurrentEditorFile().isEmpty());
    editor->Free();
    intf->Free();
}

// GetText returns at most the requested number of bytes from pos on. The loop stops at the first
// short read. Here the 20-byte text gives four full reads of 5 and then a read of 0.
TEST_F(IdeHostTest, TheEditorReaderReturnsTheUnsavedTextInPieces)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    module->setText(u"line one\nline two\n"_qs);
    TIModuleInterface *intf = services->ModuleOfFile(p.plainUnit);
    TIEditorInterface *editor = intf->ModuleEditor();
    TIEditReader *reader = editor->CreateReader();
    QByteArray all;
    char buffer[5];
    for (qint64 pos = 0;;) {
        const int n = reader->GetText(pos, buffer, sizeof buffer);
        all.append(buffer, n);
        pos += n;
        if (n < int(sizeof buffer))
            break;
    }
    // The reader returns CRLF line breaks even though the module text holds "\n".
    EXPECT_EQ(all, "line one\r\nline two\r\n");
    reader->Free();
    editor->Free();
    intf->Free();
}

TEST_F(IdeHostTest, TheEditorSelectionCanBeSavedHiddenAndPutBack)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    TIModuleInterface *intf = services->ModuleOfFile(p.plainUnit);
    TIEditorInterface *editor = intf->ModuleEditor();
    editor->SetBlockType(btNonInclusive);
    editor->SetBlockStart({1, 1});
    editor->SetBlockAfter({5, 1});
    editor->SetBlockVisible(true);
    EXPECT_TRUE(editor->GetBlockVisible());
    EXPECT_EQ(module->editWindow()->editControl()->textCursor().selectedText(), u"unit");
    const TCharPos start = editor->GetBlockStart(), after = editor->GetBlockAfter();
    // Hiding the block and then setting the saved ends again must select the same text as before.
    editor->SetBlockVisible(false);
    EXPECT_FALSE(editor->GetBlockVisible());
    editor->SetBlockStart(start);
    editor->SetBlockAfter(after);
    editor->SetBlockVisible(true);
    EXPECT_EQ(module->editWindow()->editControl()->textCursor().selectedText(), u"unit");
    editor->Free();
    intf->Free();
}

TEST_F(IdeHostTest, WithoutASelectionTheBlockIsEmptyAtTheCursorAndPuttingItBackKeepsTheCursor)
{
    DelphiProject p;
    HostModule *module = host->openFile(p.plainUnit);
    ASSERT_NE(module, nullptr);
    TEditControl *edit = module->editWindow()->editControl();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(7); // line 1, column 8
    edit->setTextCursor(cursor);
    TInterfacePtr<TIModuleInterface> intf(services->ModuleOfFile(p.plainUnit));
    TInterfacePtr<TIEditorInterface> editor(intf->ModuleEditor());
    // The block type reported with no selection is btNonInclusive, whatever type was set before.
    editor->SetBlockType(btInclusive); // left over from an earlier block
    const TCharPos start = editor->GetBlockStart(), after = editor->GetBlockAfter();
    const TBlockType kind = editor->GetBlockType();
    EXPECT_EQ(start, (TCharPos{8, 1}));
    EXPECT_EQ(after, start);
    EXPECT_EQ(kind, btNonInclusive);

    cursor.setPosition(0);
    edit->setTextCursor(cursor); // the text is read again: the cursor moves
    editor->SetBlockVisible(false);
    editor->SetBlockType(kind);
    // After is set before start, and with both ends equal the cursor goes back to position 7 with
    // no selection, even though it was moved to 0.
    editor->SetBlockAfter(after);
    editor->SetBlockStart(start);
    editor->SetBlockVisible(true);
    EXPECT_FALSE(edit->textCursor().hasSelection());
    EXPECT_EQ(edit->textCursor().position(), 7);
}

TEST_F(IdeHostTest, TheMainMenuHasTheNamedItemsAndTheLockItemToggles)
{
    TAppBuilder *main = host->mainWindow();
    ASSERT_NE(main->findItem(u"FileClosedFilesItem"_qs), nullptr);
    // Add-ins find the Reopen item by name and then insert items next to it in its parent, the
    // File menu.
    EXPECT_EQ(qgt::vcl::parentItem(main->findItem(u"FileClosedFilesItem"_qs))->objectName(), u"FileMenu");
    QAction *views = main->findItem(u"ViewsMenu"_qs);
    ASSERT_NE(views, nullptr);
    // buildMenus puts 19 items under View, separators included.
    EXPECT_GE(qgt::vcl::subItems(views).size(), 13);

    // Every item addItem creates has the main window as its QObject parent, which is why findChild
    // finds it.
    QAction *lock = main->findChild<QAction *>(u"EditLockControlsItem"_qs, Qt::FindDirectChildrenOnly);
    ASSERT_NE(lock, nullptr) << "a component of the main form";
    EXPECT_FALSE(lock->isChecked());
    qgt::vcl::clickItem(lock);
    EXPECT_TRUE(lock->isChecked());
    EXPECT_TRUE(host->controlsLocked());
    // Opening the Edit menu copies the host's lock state back into the check mark, so it stays
    // checked.
    qgt::vcl::clickItem(qgt::vcl::parentItem(lock)); // opening the Edit menu
    EXPECT_TRUE(lock->isChecked());
    qgt::vcl::clickItem(lock);
    EXPECT_FALSE(lock->isChecked());
}

TEST_F(IdeHostTest, MenuItemsInsertedThroughTheInterfaceLandWhereAsked)
{
    // Each returned interface is freed at the end of the test.
    TIMainMenuIntf *menu = services->IdeMainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->FindMenuItem(u"NoSuchItem"_qs), nullptr);
    TIMenuItemIntf *reopen = menu->FindMenuItem(u"FileClosedFilesItem"_qs);
    ASSERT_NE(reopen, nullptr);
    TIMenuItemIntf *file = reopen->ParentItem();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetName(), u"FileMenu");
    int clicks = 0;
    // The new item goes right after Reopen. The callback receives the item itself, so its name can
    // be checked.
    TIMenuItemIntf *added =
        file->InsertItem(reopen->ItemIndex() + 1, u"Open From SourceSafe..."_qs, u"QGTMnuOpenFromSS"_qs, QString(), 0,
                         0, 0, mfEnabled | mfVisible, [&clicks](TIMenuItemIntf *sender) {
                             EXPECT_EQ(sender->GetName(), u"QGTMnuOpenFromSS");
                             ++clicks;
                         });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ItemIndex(), reopen->ItemIndex() + 1);
    EXPECT_EQ(added->GetFlags() & (mfEnabled | mfVisible), mfEnabled | mfVisible);
    QAction *action = host->mainWindow()->findItem(u"QGTMnuOpenFromSS"_qs);
    ASSERT_NE(action, nullptr);
    qgt::vcl::clickItem(action);
    EXPECT_EQ(clicks, 1);
    TIMenuItemIntf *views = menu->FindMenuItem(u"ViewsMenu"_qs);
    // Inserting at index 12 of View puts the item exactly at that index.
    TIMenuItemIntf *toolbar =
        views->InsertItem(12, u"SourceSafe Tool Bar..."_qs, u"QGTMnuViewSSToolBar"_qs, QString(), 0, 0, 0, 6, {});
    EXPECT_EQ(toolbar->ItemIndex(), 12);
    for (TIMenuItemIntf *i : {reopen, file, added, views, toolbar})
        i->Free();
    menu->Free();
}

TEST_F(IdeHostTest, ACancelledOpeningLeavesTheFileClosed)
{
    DelphiProject p;
    RecordingNotifier notifier;
    // Cancelling fnFileOpening stops the open, and the file must not show up as open.
    notifier.codeToCancel = fnFileOpening;
    services->AttachNotifier(&notifier);
    EXPECT_FALSE(services->OpenFileInEditor(p.plainUnit));
    EXPECT_FALSE(services->FileIsOpenInIde(p.plainUnit));
    services->DetachNotifier(&notifier);
}

TEST_F(IdeHostTest, OpeningAMissingFileSaysSoAndOpensNothing)
{
    // The answer is queued before the call, because the missing file produces exactly one message
    // box.
    responder.answer(qgt::vcl::mrOk);
    EXPECT_FALSE(services->OpenFileInEditor(u"/nonexistent/Nothing.pas"_qs));
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_TRUE(responder.messageTexts()[0].contains(u"not found"_qs));
}

} // namespace

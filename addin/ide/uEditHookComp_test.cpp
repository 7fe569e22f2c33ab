// The editor integration in the IDE host with the real add-in and database:
// the status panel and its hint, the SourceSafe sub-menu of the editor's
// popup and the status menu, typing into a read-only file (the check-out
// offer and the key delivered again), both IDE variants, and windows that
// come and go with their hooks.
#include "NotifierTestSupport.h"

#include "EditWindow.h"
#include "HostModule.h"
#include "VersionControl.h"
#include "registry/Registry.h"
#include "vcl/HintDriver.h"
#include "vcl/HintWindow.h"
#include "vcl/MenuItems.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPointer>
#include <QScreen>
#include <QTextCursor>

namespace qgt::notifier::test {
namespace {

using qgt::ide::HostModule;
using qgt::ide::Personality;
using namespace qgt::vcl;

// The hook's own status panel is looked up by this identifier through indexOfId. The layout test
// also expects it at index 3, with a zero-width panel at index 4 after it.
constexpr int kStatusPanelId = 3; // after the IDE's panels 0, 1 and 2

// Fixture for the editor hook. It opens the Demo project, brings an editor window to the front so
// its EditorHookComp exists, and drives the window with key and mouse events sent straight to its
// controls, so no real input or focus is needed.
class EditHookTest : public FollowIdeTest {
protected:
    // The Demo project in SourceSafe and open in the IDE of `personality`.
    void startWithDemo(const Personality &personality = Personality::delphi3())
    {
        // SourceSafe holds the project before the IDE starts, so the first paint of an editor
        // already has a real state to show.
        putDemoInSourceSafe();
        // Only the C++Builder 3 run binds its project file, Demo.bpr, to $/Demo here. The Delphi
        // run opens Demo.dpr as it is.
        if (personality.kind() == Personality::CBuilder3)
            bind(work(u"Demo.bpr"_qs), u"$/Demo"_qs);
        startIde(personality);
        ASSERT_TRUE(
            host->openProject(work(personality.kind() == Personality::CBuilder3 ? u"Demo.bpr"_qs : u"Demo.dpr"_qs)));
    }
    // Opens the file in its editor window and brings that window to the front.
    TEditWindow *editor(const QString &file)
    {
        // openFile yields null when the file cannot be opened. The EXPECT records the file's name
        // and the helper returns null instead of dereferencing the module.
        HostModule *module = host->openFile(work(file));
        EXPECT_NE(module, nullptr) << file.toStdString();
        if (!module)
            return nullptr;
        TEditWindow *window = module->editWindow();
        // The window is activated through the host, which is where the hook component is attached
        // to an editor window.
        host->activateEditor(module);
        window->show();
        window->activateWindow();
        // Runs pending events so that showing, activating and whatever they trigger are done
        // before the test looks at the window.
        QApplication::processEvents();
        return window;
    }
    static QString panelText(TEditWindow *window, int id)
    {
        // Panels are addressed by identifier, not by position, so the index is looked up first.
        // For kStatusPanelId that gives index 3 in the layout checked below.
        return window->statusBar()->panelText(window->statusBar()->indexOfId(id));
    }
    // The panel's text after the editor has painted.
    static QString statusAfterPaint(TEditWindow *window)
    {
        // repaint() paints at once, and the hook sets its panel's text after every paint of the
        // editor. The text read next is therefore the state computed now, not one left from an
        // earlier paint.
        window->editControl()->viewport()->repaint();
        return panelText(window, kStatusPanelId);
    }
    static void press(TEditWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString &text = QString())
    {
        // Press and release are sent synchronously. Any question the key filter asks is answered
        // from ui's queued answer before press returns, so the test can check the outcome right
        // after it.
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(window->editControl(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window->editControl(), &up);
    }
    // Clicks the status panel; the menu that opened, or none.
    static QMenu *openStatusMenu(TEditWindow *window)
    {
        TStatusBar *bar = window->statusBar();
        // Press at the panel's centre. The event carries both the bar-local and the global
        // position, since the hook opens its menu in screen coordinates.
        const QPoint centre = bar->panelRect(bar->indexOfId(kStatusPanelId)).center();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(centre), QPointF(bar->mapToGlobal(centre)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &down);
        // The hook opens its menu as a popup during the press. The active popup widget is the only
        // handle on it, and the cast gives null when nothing opened.
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    static QAction *child(QMenu *menu, const QString &name)
    {
        // First action of the menu with this object name, or null when none has it.
        for (QAction *a : menu->actions())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
    static QAction *popupItem(TEditWindow *window, const QString &name)
    {
        // Same search over the top level of the editor's popup menu, where the hook appends
        // QGTPMenu and its separator.
        for (QAction *a : window->popupMenu()->actions())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
    // A session of another user of the database.
    std::shared_ptr<IVSSDatabase> sessionOf(const QString &user, const QString &password)
    {
        // Opens a separate session as `user` on the test's database. The caller's shared pointer
        // is its only holder, so checkOutAs closes it at the end of its statement.
        auto db = CreateVSSDatabaseObject();
        db->OpenDatabase(iniPath, user, password);
        return db;
    }
    void checkOutAs(const QString &user, const QString &password, const QString &file)
    {
        // Another user's working copy goes into a folder named after that user. It is created
        // first so the check-out has somewhere to write, and it stays apart from the IDE's work
        // folder.
        QDir().mkpath(dir.filePath(user));
        sessionOf(user, password)
            ->LookUpItem(u"$/Demo/"_qs + file)
            ->CheckOutFile(QString(), dir.filePath(user + u'/' + file), 0);
    }
    // Judges writability by the owner's write bit only, the same bit makeReadOnly clears.
    static bool writable(const QString &file) { return QFile::permissions(file) & QFile::WriteOwner; }
    // Gives a file the read-only attribute without changing its state in SourceSafe.
    static void makeReadOnly(const QString &file)
    {
        // Qt sets the owner's write bit for either flag.
        QFile::setPermissions(file, QFile::permissions(file) & ~QFile::WriteOwner & ~QFile::WriteUser);
    }
    // Asks the administrator's session, so the answer is the database's, whatever the editor
    // shows.
    int checkoutStatus(const QString &file) { return admin()->LookUpItem(u"$/Demo/"_qs + file)->CheckoutStatus(); }
};

// ---------------------------------------------------------------------------
// The status panel, its hint and the menus

TEST_F(EditHookTest, TheStatusPanelIsAddedRaisedAfterTheIdesPanelsWithAZeroWidthPanelAfterIt)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    TStatusBar *bar = window->statusBar();
    // Three IDE panels, the hook's panel and a trailing zero-width one. Any other count means the
    // panel is missing or doubled, so the remaining checks stop here.
    ASSERT_EQ(bar->panelCount(), 5);
    EXPECT_EQ(bar->panelId(3), kStatusPanelId);
    EXPECT_EQ(bar->panelWidth(3), 143);
    EXPECT_EQ(bar->panelBevel(3), TStatusBar::Bevel::Raised);
    EXPECT_EQ(bar->panelWidth(4), 0);
    EXPECT_EQ(bar->panelWidth(2), 100) << "the panel before it is 10 pixels wider";
    // The left edge is the sum of panels 0 to 2: 90 + 80 + 100 = 270. The width is
    // kStatusPanelWidth (143) and the panel spans the bar's full height.
    EXPECT_EQ(bar->panelRect(3), QRect(90 + 80 + 100, 0, 143, bar->height()));
}

TEST_F(EditHookTest, AFileNotInSourceSafeShowsSoWithADisabledSubMenuAndOnlyDisabledFileListItems)
{
    // The project is not bound and nothing is in SourceSafe.
    startIde(Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    TEditWindow *window = editor(u"Util.pas"_qs);
    // With nothing in SourceSafe the state text says so rather than failing or staying blank.
    EXPECT_EQ(statusAfterPaint(window), u"Not in SourceSafe");

    // doPopup runs the popup event the hook replaced, which adds and updates QGTPMenu before the
    // test inspects it.
    window->popupMenu()->doPopup();
    QAction *sourceSafe = popupItem(window, u"QGTPMenu"_qs);
    ASSERT_NE(sourceSafe, nullptr);
    EXPECT_EQ(sourceSafe->text(), u"S&ourceSafe");
    EXPECT_FALSE(sourceSafe->isEnabled());
    ASSERT_NE(popupItem(window, u"QGTPMenuSep"_qs), nullptr);
    QStringList names;
    // Sub-item order matters. A later test reaches Check Out and Undo Check Out by indexes 1 and
    // 3.
    for (QAction *a : subItems(sourceSafe))
        names << a->objectName();
    EXPECT_EQ(names,
              (QStringList{u"QGTPMenuGet"_qs, u"QGTPMenuCheckOut"_qs, u"QGTPMenuCheckIn"_qs, u"QGTPMenuUndoCheck"_qs}));

    QMenu *menu = openStatusMenu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), u"QGTSMenu");
    // The panel looks pressed exactly while its menu is up. The check after hide() confirms it
    // comes back raised.
    EXPECT_EQ(window->statusBar()->panelBevel(3), TStatusBar::Bevel::Lowered) << "pressed while the menu is up";
    const QList<QAction *> items = menu->actions();
    // The status menu has nine items. The first five are the file's own commands, hidden for a
    // file not in SourceSafe; the last four are file-list items, shown but disabled because the
    // project is unbound.
    ASSERT_EQ(items.size(), 9);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(items[i]->isVisible()) << items[i]->objectName().toStdString();
    for (int i = 5; i < 9; ++i) {
        EXPECT_TRUE(items[i]->isVisible()) << items[i]->objectName().toStdString();
        EXPECT_FALSE(items[i]->isEnabled()) << items[i]->objectName().toStdString() << " unbound";
    }
    // The panel's rectangle in screen coordinates, so it can be compared with the menu's geometry.
    const QRect panel(window->statusBar()->mapToGlobal(window->statusBar()->panelRect(3).topLeft()),
                      window->statusBar()->panelRect(3).size());
    EXPECT_FALSE(menu->geometry().intersects(panel)) << "the menu never covers the panel";
    menu->hide();
    EXPECT_EQ(window->statusBar()->panelBevel(3), TStatusBar::Bevel::Raised);
}

TEST_F(EditHookTest, AFileCheckedOutToTwoOthersNamesTheFirstAndTheHintListsBoth)
{
    // Multiple check-outs and a third user let the file have two holders besides the
    // administrator.
    admin()->SetAllowMultipleCheckouts(true);
    admin()->AddUser(u"Third"_qs, u"third-pw"_qs, false);
    startWithDemo();
    checkOutAs(u"Other"_qs, u"other-pw"_qs, u"Util.pas"_qs);
    checkOutAs(u"Third"_qs, u"third-pw"_qs, u"Util.pas"_qs);
    TEditWindow *window = editor(u"Util.pas"_qs);
    // With more than one holder the panel names only the first and ends in ",..", which keeps the
    // text within the panel's width.
    EXPECT_EQ(statusAfterPaint(window), u"Checked out to Other,..");

    TStatusBar *bar = window->statusBar();
    const QPoint centre = bar->panelRect(3).center();
    ASSERT_TRUE(HintDriver::ActivateHint(bar, bar->mapToGlobal(centre)));
    THintWindow *hint = HintDriver::ShownHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->ClassName(), u"TQGTHintWindow");
    // The hint separates spec and status with a CR, and its status lists every holder, not just
    // the first.
    EXPECT_EQ(hint->HintText(), u"Spec: $/Demo/Util.pas\rStatus: Checked out to Other, Third ");
    HintDriver::CancelHint();
    // ActivateHint on another panel must fail: the hint handler fills in a hint only for the
    // hook's panel.
    EXPECT_FALSE(HintDriver::ActivateHint(bar, bar->mapToGlobal(bar->panelRect(1).center())))
        << "the IDE's own panels have no hint";

    QMenu *menu = openStatusMenu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(child(menu, u"QGTSMenuCheckOut"_qs)->isVisible());
    EXPECT_FALSE(child(menu, u"QGTSMenuCheckIn"_qs)->isVisible());
    // The file-list items depend on the project's binding, not on the file's state.
    EXPECT_TRUE(child(menu, u"QGTSMenuGetFiles"_qs)->isEnabled()) << "the project is bound";
    menu->hide();
}

TEST_F(EditHookTest, AFileCheckedOutToTheUserShowsCheckedOutAndItsUndoFromTheStatusMenuUndoesIt)
{
    startWithDemo();
    admin()->LookUpItem(u"$/Demo/Util.pas"_qs)->CheckOutFile(QString(), work(u"Util.pas"_qs), 0);
    TEditWindow *window = editor(u"Util.pas"_qs);
    EXPECT_EQ(statusAfterPaint(window), u"Checked out");
    TStatusBar *bar = window->statusBar();
    ASSERT_TRUE(HintDriver::ActivateHint(bar, bar->mapToGlobal(bar->panelRect(3).center())));
    // For the user's own check-out, the hint names the working file the check-out went to.
    EXPECT_EQ(HintDriver::ShownHintWindow()->HintText(),
              u"Spec: $/Demo/Util.pas\rStatus: Checked out to "_qs + work(u"Util.pas"_qs));
    HintDriver::CancelHint();

    QMenu *menu = openStatusMenu(window);
    ASSERT_NE(menu, nullptr);
    QAction *undo = child(menu, u"QGTSMenuUndoCheckFiles"_qs);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), u"Un&do Check Out Files");
    // The dialog handler is registered before the command runs, because the undo goes through a
    // dialog that would otherwise block.
    onNextDialog([](QDialog *dialog) { click(dialog, u"btnOKToAll"_qs); });
    // The menu is closed first, as when a user picks an item. The chosen command reaches the
    // editor control as an event once the menu has closed.
    menu->hide();
    undo->trigger();
    // Delivers that event, which runs the undo.
    QApplication::processEvents(); // the menu's command reaches the editor control
    EXPECT_EQ(dialogClasses.size(), 1);
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_NOTCHECKEDOUT);
    EXPECT_EQ(statusAfterPaint(window), u"Checked in");
}

TEST_F(EditHookTest, ThePopupSubMenuFollowsTheStateAndChecksOutWithoutADialogUnlessPopupCommentIsOn)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    window->popupMenu()->doPopup();
    QAction *sourceSafe = popupItem(window, u"QGTPMenu"_qs);
    ASSERT_NE(sourceSafe, nullptr);
    EXPECT_TRUE(sourceSafe->isEnabled());
    QMap<QString, bool> visible;
    for (QAction *a : subItems(sourceSafe))
        visible[a->objectName()] = a->isVisible();
    EXPECT_EQ(visible, (QMap<QString, bool>{{u"QGTPMenuGet"_qs, true},
                                            {u"QGTPMenuCheckOut"_qs, true},
                                            {u"QGTPMenuCheckIn"_qs, false},
                                            {u"QGTPMenuUndoCheck"_qs, false}}));

    // Index 1 is Check Out, in the order checked in the unbound test. With PopupComment off no
    // dialog or question appears, and the file is checked out at once.
    clickItem(subItems(sourceSafe)[1]); // Check Out, "PopupComment" off: no dialog
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_CHECKEDOUT_ME);
    // Reopening the popup brings the items up to date: Check Out is hidden and Check In is shown.
    window->popupMenu()->doPopup();
    EXPECT_FALSE(subItems(sourceSafe)[1]->isVisible());
    EXPECT_TRUE(subItems(sourceSafe)[2]->isVisible());

    // With PopupComment on, the same kind of item goes through its dialog; Undo Check Out is at
    // index 3.
    setOption(u"PopupComment"_qs, 1);
    onNextDialog([](QDialog *dialog) { click(dialog, u"btnOKToAll"_qs); });
    clickItem(subItems(sourceSafe)[3]); // Undo Check Out, now through its dialog
    EXPECT_EQ(dialogClasses.size(), 1);
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_NOTCHECKEDOUT);
}

// ---------------------------------------------------------------------------
// Typing into a read-only file

TEST_F(EditHookTest, TypingALetterIntoACheckedInFileAsksAndAfterYesTheLetterIsInPlaceWithTheSelectionKept)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    ASSERT_TRUE(window->isReadOnly());
    // Mode panel 2 shows the IDE's read-only word, which the Delphi variant's IsReadOnlyEditor
    // compares with.
    ASSERT_EQ(panelText(window, 2), u"Read Only");
    QTextCursor cursor = window->editControl()->textCursor();
    // Position 5 is just after "unit ", so the typed letter lands before "Util".
    cursor.setPosition(5); // "unit |Util;"
    window->editControl()->setTextCursor(cursor);

    // The answer is queued before the key, because the question is asked while the key is being
    // handled.
    ui.answer(mrYes);
    press(window, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, work(u"Util.pas"_qs)
                                         + u"\rThe file is under source control and has read-only attributes."
                                           "\rWould you like to check it out?"_qs);
    EXPECT_EQ(ui.requests()[0].caption, u"Quillgate");
    EXPECT_EQ(ui.requests()[0].flags, 36);
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_CHECKEDOUT_ME);
    EXPECT_TRUE(writable(work(u"Util.pas"_qs)));
    EXPECT_FALSE(window->isReadOnly());
    // The key is handled once. Blocked in the read-only editor, it is delivered again after the
    // check-out, so exactly one "x" appears.
    EXPECT_TRUE(window->editControl()->toPlainText().startsWith(u"unit xUtil;")) << "the key was typed once";
    // 5 + 1: the cursor follows the inserted character.
    EXPECT_EQ(window->editControl()->textCursor().position(), 6);
    EXPECT_EQ(statusAfterPaint(window), u"Checked out");
}

TEST_F(EditHookTest, AKeyTypedOverASelectionReplacesTheSelectionThatWasPutBackAfterTheCheckOut)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    QTextCursor cursor = window->editControl()->textCursor();
    cursor.setPosition(5);
    // Selects "Util" (positions 5 to 9). The selection has to survive the check-out so the retyped
    // key replaces it, giving "unit m;".
    cursor.setPosition(9, QTextCursor::KeepAnchor); // "Util"
    window->editControl()->setTextCursor(cursor);
    ui.answer(mrYes);
    press(window, Qt::Key_M, Qt::NoModifier, u"m"_qs);
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_CHECKEDOUT_ME);
    EXPECT_TRUE(window->editControl()->toPlainText().startsWith(u"unit m;"))
        << window->editControl()->toPlainText().toStdString();
}

TEST_F(EditHookTest, AnsweringNoLeavesTheFileCheckedInAndTheTextAsItWas)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    const QString before = window->editControl()->toPlainText();
    // No check-out, so the key is not delivered again and the file stays read-only on disk.
    ui.answer(mrNo);
    press(window, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_NOTCHECKEDOUT);
    EXPECT_FALSE(writable(work(u"Util.pas"_qs)));
    EXPECT_EQ(window->editControl()->toPlainText(), before);
}

TEST_F(EditHookTest, EditingKeysAskAndKeysThatOnlyMoveOrCopyDoNot)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        bool asks;
    };
    const Case cases[] = {
        {"a letter", Qt::Key_Q, Qt::NoModifier, "q", true},
        {"a digit", Qt::Key_7, Qt::NoModifier, "7", true},
        {"a sign typed with Shift", Qt::Key_Exclam, Qt::ShiftModifier, "!", true},
        {"a national letter", Qt::Key_Adiaeresis, Qt::NoModifier, "\xc3\xa4", true},
        {"the keypad", Qt::Key_5, Qt::KeypadModifier, "5", true},
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", true},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", true},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "", true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "", true},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "", true},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "", true},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "", true},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, "", true},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "", false},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "", false},
        {"Left", Qt::Key_Left, Qt::NoModifier, "", false},
        {"Down", Qt::Key_Down, Qt::NoModifier, "", false},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, "", false},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", false},
        {"F5", Qt::Key_F5, Qt::NoModifier, "", false},
        {"Insert alone", Qt::Key_Insert, Qt::NoModifier, "", false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "", false},
        {"Alt+F (a menu key)", Qt::Key_F, Qt::AltModifier, "", false},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", false},
    };
    // Each case counts its own questions. Asking cases get a No, so nothing is checked out.
    for (const Case &c : cases) {
        const size_t before = ui.requests().size();
        if (c.asks)
            ui.answer(mrNo);
        press(window, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(ui.requests().size() - before, c.asks ? 1u : 0u) << c.name;
    }
    // No question was asked without a prepared answer, so no non-asking key asked.
    EXPECT_EQ(ui.unexpectedCount(), 0);
    // Every answer was No, so the file is untouched after the whole table.
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_NOTCHECKEDOUT);
}

TEST_F(EditHookTest, TheEditorClaimsCtrlVFromTheIdesShortCutsInAFileItWouldOfferToCheckOut)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    // ShortcutOverride comes before the key itself. It starts ignored, and the hook's acceptance
    // is what keeps Ctrl+V from an IDE shortcut.
    QKeyEvent paste(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
    paste.ignore();
    QCoreApplication::sendEvent(window->editControl(), &paste);
    EXPECT_TRUE(paste.isAccepted()) << "so that the key reaches the editor";
    // Deciding to claim the shortcut only checks whether a check-out would be offered. The
    // question waits for the real key press.
    EXPECT_TRUE(ui.requests().empty()) << "nothing is asked before the key itself comes";
}

TEST_F(EditHookTest, AfterCtrlQTheNextKeyIsTheCommandsSecondKeyAndTheKeyAfterThatAsksAgain)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    // Ctrl+Q sets QuickPrefix.
    press(window, Qt::Key_Q, Qt::ControlModifier);
    // A modifier alone does not end the prefix, so the following Shift+F is still its second key.
    press(window, Qt::Key_Shift, Qt::ShiftModifier); // a modifier alone is part of the next key
    press(window, Qt::Key_F, Qt::ShiftModifier, u"F"_qs);
    EXPECT_TRUE(ui.requests().empty()) << "Ctrl+Q F is a search, not typing";
    ui.answer(mrNo);
    // The prefix ended with F, so a plain letter asks again.
    press(window, Qt::Key_F, Qt::NoModifier, u"f"_qs);
    EXPECT_EQ(ui.requests().size(), 1u) << "the prefix ends with its second key";
    ui.answer(mrNo);
    press(window, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Y counts as an editing key even with the Ctrl+Q prefix pending.
    press(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ui.requests().size(), 2u) << "Ctrl+Y deletes a line, after Ctrl+Q as well";
}

TEST_F(EditHookTest, NothingAsksWhileTheStatusBarShowsASimpleText)
{
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    // While the status bar shows a simple text, as during an incremental search, no key counts as
    // an editing key.
    window->statusBar()->setSimpleText(u"Searching for: x"_qs);
    window->statusBar()->setSimplePanel(true);
    press(window, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_TRUE(ui.requests().empty());
    // Back to panels: the same key asks again.
    window->statusBar()->setSimplePanel(false);
    ui.answer(mrNo);
    press(window, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_EQ(ui.requests().size(), 1u);
}

TEST_F(EditHookTest, TypingIntoAFileCheckedOutToTheUserOrNotInSourceSafeDoesNotAsk)
{
    startWithDemo();
    // Checked out to the user yet read-only on disk. The hook asks only for a file SourceSafe
    // holds checked in, so nothing is offered here.
    admin()->LookUpItem(u"$/Demo/Util.pas"_qs)->CheckOutFile(QString(), work(u"Util.pas"_qs), 0);
    // Still read-only on disk, as a file can be after a copy: the IDE keeps
    // the editor read-only, and the add-in has nothing to offer.
    makeReadOnly(work(u"Util.pas"_qs));
    TEditWindow *util = editor(u"Util.pas"_qs);
    ASSERT_TRUE(util->isReadOnly());
    press(util, Qt::Key_X, Qt::NoModifier, u"x"_qs);

    // Loose.pas is read-only but not in SourceSafe, the other case in which no question comes.
    writeText(work(u"Loose.pas"_qs), "unit Loose;\n");
    makeReadOnly(work(u"Loose.pas"_qs));
    TEditWindow *loose = editor(u"Loose.pas"_qs);
    ASSERT_TRUE(loose->isReadOnly());
    press(loose, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_TRUE(ui.requests().empty());
}

TEST_F(EditHookTest, TheCBuilderVariantJudgesByTheFilesReadOnlyAttribute)
{
    // The C++Builder variant runs against the bound Demo.bpr project.
    startWithDemo(Personality::cbuilder3());
    TEditWindow *window = editor(u"Util.pas"_qs);
    QTextCursor cursor = window->editControl()->textCursor();
    cursor.setPosition(0);
    window->editControl()->setTextCursor(cursor);
    // The mode panel says nothing about read-only here; the file does.
    window->statusBar()->setPanelText(window->statusBar()->indexOfId(2), u"Insert"_qs);
    ui.answer(mrYes);
    press(window, Qt::Key_Z, Qt::NoModifier, u"z"_qs);
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_CHECKEDOUT_ME);
    // The cursor was at 0, so the retyped "z" precedes "unit".
    EXPECT_TRUE(window->editControl()->toPlainText().startsWith(u"zunit Util;"));
    EXPECT_EQ(statusAfterPaint(window), u"Checked out");
    // After the check-out the file is writable on disk, so this variant asks no more.
    press(window, Qt::Key_Z, Qt::NoModifier, u"z"_qs);
    EXPECT_EQ(ui.requests().size(), 1u) << "writable now";
}

TEST_F(EditHookTest, TheDelphiVariantFollowsTheReadOnlyWordOfTheIdesLanguage)
{
    // The guard restores the editor's read-only word even when an ASSERT returns early.
    struct WordGuard {
        WordGuard() { TEditWindow::setReadOnlyWord(u"Nur Lesen"_qs); }
        ~WordGuard() { TEditWindow::setReadOnlyWord(QString()); }
    } word;
    {
        // The registry names German as the IDE's language and gives its word for Read Only. With
        // the editor showing the same word, a question is expected, so the word compared with
        // follows these settings.
        qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
        ASSERT_TRUE(reg.openKey(u"Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Intl"_qs, true));
        reg.writeString(u"DelphiLang"_qs, u"German"_qs);
        ASSERT_TRUE(reg.openKey(u"Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Intl\\IDE\\German"_qs, true));
        reg.writeString(u"Read Only"_qs, u"Nur Lesen"_qs);
    }
    startWithDemo();
    TEditWindow *window = editor(u"Util.pas"_qs);
    ASSERT_EQ(panelText(window, 2), u"Nur Lesen");
    ui.answer(mrNo);
    press(window, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_EQ(ui.requests().size(), 1u);
}

// ---------------------------------------------------------------------------
// Windows and their hooks

TEST_F(EditHookTest, ASecondEditorWindowGetsItsOwnHookAndShowsItsOwnFile)
{
    admin()->SetAllowMultipleCheckouts(true);
    startWithDemo();
    checkOutAs(u"Other"_qs, u"other-pw"_qs, u"Main.pas"_qs);
    TEditWindow *util = editor(u"Util.pas"_qs);
    TEditWindow *main = editor(u"Main.pas"_qs);
    // Each window gets exactly one component named EditorHookComp.
    EXPECT_EQ(util->findChildren<QObject *>(u"EditorHookComp"_qs).size(), 1);
    EXPECT_EQ(main->findChildren<QObject *>(u"EditorHookComp"_qs).size(), 1);
    EXPECT_EQ(statusAfterPaint(main), u"Checked out to Other");
    EXPECT_EQ(statusAfterPaint(util), u"Checked in") << "painted behind the current window: left as it was";
    // Bringing Util.pas to the front again leaves its panel's state unchanged.
    editor(u"Util.pas"_qs);
    EXPECT_EQ(statusAfterPaint(util), u"Checked in");
    // Each hook adds a panel only to its own window's status bar.
    EXPECT_EQ(main->statusBar()->panelCount(), 5) << "one panel each";
}

TEST_F(EditHookTest, DestroyingAWindowWithAHookLeavesNothingBehindAndAHookGoneFirstPutsBackWhatItReplaced)
{
    startWithDemo();
    TEditWindow *util = editor(u"Util.pas"_qs);
    TEditWindow *main = editor(u"Main.pas"_qs);
    QPointer<QObject> utilHook = util->findChild<QObject *>(u"EditorHookComp"_qs);
    ASSERT_FALSE(utilHook.isNull());

    // The window goes first: the hook goes with it.
    ASSERT_TRUE(host->closeFile(host->moduleOf(work(u"Util.pas"_qs)), false));
    // Runs deferred deletions, so the window and its hook are really gone before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(utilHook.isNull());
    // The remaining window repaints and takes a key after another window's hook is gone; neither
    // may reach the destroyed one.
    main->editControl()->viewport()->repaint();
    press(main, Qt::Key_Left);

    // The hook goes first (the add-in is unloaded while the window stays):
    // the popup event, the filters and the status menu go with it.
    ASSERT_TRUE(bool(main->popupMenu()->onPopup()));
    // Deleting only the hook mirrors the add-in being unloaded while the window stays.
    delete main->findChild<QObject *>(u"EditorHookComp"_qs);
    EXPECT_FALSE(bool(main->popupMenu()->onPopup())) << "the IDE's own (empty) popup event is back";
    main->popupMenu()->doPopup();
    // A press on the panel no longer opens a menu, since the hook's filters went with it.
    EXPECT_EQ(openStatusMenu(main), nullptr);
    main->editControl()->viewport()->repaint();
    // No key filter remains, so typing in the read-only file asks nothing.
    press(main, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(main->statusBar()->panelCount(), 5) << "the panel stays until the window goes";
}

// ---------------------------------------------------------------------------
// The IDE host's script mode, as the demo drives it

TEST_F(EditHookTest, AScriptReadsThePanelAndItsHintTypesIntoACheckedInFileAndChecksItInFromTheStatusMenu)
{
    startWithDemo(); // installs the add-in into the registry
    // startWithDemo wrote the add-in's installation into the registry. The in-process host is shut
    // down so the child process is the only IDE using that registry and the database.
    host->shutdown();
    host.reset();
    const QString shot = dir.filePath(u"question.png"_qs);
    // The script opens the project and file, prints the panels and the hint, opens the status
    // menu, answers the check-out question and types, then checks the file in from the status
    // menu.
    const QString script = u"open-project "_qs + work(u"Demo.dpr"_qs) + u"\npoll\nopen "_qs + work(u"Util.pas"_qs)
                           + uR"(
poll
print-status
print-hint 3
status-menu 3
message-screenshot )"_qs + shot
                           + uR"(
answer yes
type "{x}"
print-status
print-editor
dialog-click btnOKToAll
status-menu 3 QGTSMenuCheckIn
print-status
)"_qs;
    const QString file = dir.filePath(u"script.txt"_qs);
    writeText(file, script.toUtf8());
    QProcess ide;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child run without a display.
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    // The child reads the test's registry, which holds the installation and the options.
    env.insert(u"QGT_REGISTRY_DIR"_qs, registry.path());
    env.insert(u"SSUSER"_qs, u"Admin"_qs);
    ide.setProcessEnvironment(env);
    ide.start(qgt::test::programPath(u"ide-host"_qs), {u"--script"_qs, file});
    // Waits up to 180 seconds. On failure the exit code check prints both output streams.
    ASSERT_TRUE(ide.waitForFinished(180000));
    const QString out = QString::fromUtf8(ide.readAllStandardOutput());
    const QString err = QString::fromUtf8(ide.readAllStandardError());
    ASSERT_EQ(ide.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_FALSE(err.contains(u"runtime error"_qs)) << err.toStdString();

    // Each fragment must appear somewhere in the output. "\\r" is written out because the script
    // prints a CR as backslash-r.
    const QStringList expected{
        u"panel 2: Read Only\npanel 3: Checked in\npanel 4: \n"_qs,
        u"hint: Spec: $/Demo/Util.pas\\rStatus: No changes\n"_qs,
        u"menu QGTSMenu:\n"_qs,
        u"  Check &Out [QGTSMenuCheckOut]\n"_qs,
        u"message: "_qs + work(u"Util.pas"_qs)
            + u"\\rThe file is under source control and has read-only attributes."
              "\\rWould you like to check it out?\n"_qs,
        u"screenshot message "_qs + shot + u"\n"_qs,
        u"panel 2: Insert\npanel 3: Checked out\n"_qs,
        u"{x}unit Util;"_qs,
        u"dialog: TFrmFileListCheckin\n"_qs,
    };
    for (const QString &line : expected)
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << " in:\n" << out.toStdString();
    // The last status, after the check-in, shows "Checked in" with the trailing panel 4 empty.
    EXPECT_TRUE(out.trimmed().endsWith(u"panel 3: Checked in\npanel 4:"_qs)) << out.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
    // The database confirms the check-in made through the status menu.
    EXPECT_EQ(checkoutStatus(u"Util.pas"_qs), VSSFILE_NOTCHECKEDOUT);
}

} // namespace
} // namespace qgt::notifier::test

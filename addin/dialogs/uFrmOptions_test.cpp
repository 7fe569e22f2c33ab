// The options dialog on real widgets (off screen) and the real registry:
// every control loads its setting, OK writes every page back, Cancel writes
// nothing, and the rules of each page hold.
#include "dialogs/uFrmOptions.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "dialogs/QGTHotKey.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmAssociate.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegIntl.h"
#include "settings/uRegOptions.h"
#include "vcl/Application.h"
#include "vcl/Font.h"
#include "vcl/Ui.h"
#include "vcl/VirtualKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using qgt::test::RecordingResponder;
using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

// Fixture for every dialog test. It derives from FreshSingletonsTest. Each modal question the
// dialog asks goes to the recording responder ui, which holds answers queued before the click and
// records the requests made.
class OptionsDialogTest : public FreshSingletonsTest {
protected:
    // Each call builds a new dialog, which loads its pages from the registry as it stands at that
    // moment. The tests keep the form in a block and read the settings back after the block ends.
    TQGTFormPtr<TFrmOptions> open() { return TQGTFormFactory::_Instance().CreateOptions(); }

    // The off-screen widgets never take real focus, so a synthetic FocusOut with Tab reason runs
    // their leave handling. That handling commits a hot key or validates the days box.
    static void leave(QWidget *widget)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
    }

    // Language tables as the installer writes them.
    static void addLanguages(const QString &kind, const QStringList &languages)
    {
        // Each language becomes a subkey under RegKey\Intl\<kind>. An ASSERT inside this void
        // helper records the failure and returns from the helper only.
        qgt::reg::Registry registry;
        for (const QString &language : languages)
            ASSERT_TRUE(registry.createKey(QGTGlobals().RegKey + QStringLiteral("\\Intl\\") + kind + u'\\' + language));
    }

    // Every value below the add-in's key except the window placements, as
    // "key|name=value" lines.
    static QStringList settingsSnapshot()
    {
        QStringList lines;
        qgt::reg::Registry registry;
        // A std::function is needed so the lambda can call itself for each subkey. String values
        // are recorded as text and every other type as an integer.
        std::function<void(const QString &)> walk = [&](const QString &path) {
            // A key that does not exist adds no lines, so an empty registry snapshots as an empty
            // list.
            if (!registry.openKeyReadOnly(path))
                return;
            for (const QString &name : registry.valueNames())
                lines << path + u'|' + name + u'='
                             + (registry.dataType(name) == qgt::reg::ValueType::String
                                    ? registry.readString(name)
                                    : QString::number(registry.readInteger(name)));
            // Subkeys named Window are skipped at every depth, case-insensitively, so values kept
            // there never count as a change to the settings.
            const QStringList keys = registry.keyNames();
            for (const QString &key : keys)
                if (key.compare(u"Window", Qt::CaseInsensitive) != 0)
                    walk(path + u'\\' + key);
        };
        walk(QGTGlobals().RegKey);
        return lines;
    }

    // Answers the next modal dialog (the associate editor) with `mask` typed
    // and OK or Cancel clicked.
    void typeInAssociate(const QString &mask, bool ok = true)
    {
        // The callback runs when the associate editor is shown. It types the mask and clicks a
        // button, and the answer takes the dialog's own result from that click. EXPECT is used
        // rather than ASSERT because the lambda returns a value.
        ui.answerWith([mask, ok](const UiRequest &request) {
            auto *editor = qobject_cast<TFrmAssociate *>(request.dialog);
            EXPECT_NE(editor, nullptr);
            if (editor) {
                editor->edAssoc->setText(mask);
                (ok ? editor->btnOK : editor->btnCancel)->click();
            }
            return UiAnswer{UiAnswer::kUseDialogResult, {}, {}};
        });
    }

    // Holds the answers queued with answerText, answerFiles, answer and answerWith, and records
    // each request with its kind, caption, text and flags.
    RecordingResponder ui;
};

// ---------------------------------------------------------------------------
// Loading and saving

TEST_F(OptionsDialogTest, EveryControlShowsItsStoredSetting)
{
    {
        // Settings are written through the same factory objects the dialog reads. The block ends
        // these writers before the dialog opens.
        auto options = QGTRegFactory().CreateOptionsSettings();
        options->WriteSyncOnOpen(true);
        options->WriteSyncOnClose(false);
        options->WriteTextViewer(QStringLiteral("/usr/bin/less"));
        options->WriteDiffViewer(QStringLiteral("/usr/bin/meld"));
        // Shortcuts are stored for operations 0 and 2 only. Operation 1 stays unset and is read
        // back as 0.
        options->WriteShortCut(0, qgt::vcl::scCtrl | 'G');
        options->WriteShortCut(2, qgt::vcl::scCtrl | qgt::vcl::scShift | 'K');
        options->WriteShowHints(false);
        options->WriteUseEI(false);
        options->WriteCheckEvery(7);
        options->WritePopupComment(true);
        options->WriteAutoCheckComment(true);
        // The never-check-in masks are stored as one text with CRLF between entries, and the
        // dialog lists them as two rows.
        options->WriteDontCheckIn(QStringLiteral("*.~*\r\n*.dcu"));
        // Each flag value is one the choice tables list: UnchangedFiles 0x3000000 is Undo Check
        // Out, CompareFiles 1536 is Checksum, ReplaceFiles 64 is Ask, SetTimeFiles 8 is
        // Modification. UseReadOnly 1 leaves the box unticked, because only 2 ticks it.
        TFlags flags;
        flags.UseReadOnly = 1;
        flags.UnchangedFiles = 0x3000000;
        flags.CompareFiles = 1536;
        flags.ReplaceFiles = 64;
        flags.SetTimeFiles = 8;
        options->WriteFlags(flags);
        auto assoc = QGTRegFactory().CreateAssocSettings();
        assoc->WriteAssoc(QStringLiteral(".pas"), {QStringLiteral("*.dfm")});
        // Two main types are stored. .pas is the selected one with its one mask, and index 1 is
        // .cpp with two masks, both as seen through MasksOf.
        assoc->WriteAssoc(QStringLiteral(".cpp"), {QStringLiteral("*.h"), QStringLiteral("*.dfm")});
        assoc->WriteDisableAssoc(true);
        auto view = QGTRegFactory().CreateDiffViewSettings();
        view->WriteSyntax(false);
        view->WriteIgnoreSpaces(true);
        view->WriteHighlightWords(false);
        // Colours are stored as plain integers and reach cboxEvents item data in event order:
        // Changed, Deleted, Inserted.
        view->WriteChangeColor(0x112233);
        view->WriteDeleteColor(0x445566);
        view->WriteInsertColor(0x778899);
    }
    addLanguages(QStringLiteral("IDE"), {QStringLiteral("English"), QStringLiteral("Deutsch")});
    addLanguages(QStringLiteral("SourceSafe"), {QStringLiteral("English"), QStringLiteral("Francais")});
    QGTRegFactory().CreateIntlSettings()->SetIdeLanguage(QStringLiteral("Deutsch"));
    // Klingon is not among the SourceSafe subkeys, so the list falls back to its first entry.
    QGTRegFactory().CreateIntlSettings()->SetSourceSafeLanguage(QStringLiteral("Klingon"));

    auto form = open();
    // General.
    EXPECT_TRUE(form->chkbSynchOnOpen->isChecked());
    EXPECT_FALSE(form->chkbSyncOnClose->isChecked());
    EXPECT_EQ(form->edAsciiViewer->text(), QStringLiteral("/usr/bin/less"));
    EXPECT_EQ(form->edDiffViewer->text(), QStringLiteral("/usr/bin/meld"));
    // A stored difference viewer path leaves the internal viewer box unticked.
    EXPECT_FALSE(form->chkbUseInternalDiff->isChecked()) << "a viewer is named";
    EXPECT_EQ(form->cboxOperation->currentIndex(), 0);
    EXPECT_EQ(form->hkeyOperation->HotKey(), qgt::vcl::scCtrl | 'G');
    EXPECT_EQ(form->cboxOperation->itemData(2).toInt(), qgt::vcl::scCtrl | qgt::vcl::scShift | 'K');
    EXPECT_EQ(form->cboxOperation->itemData(1).toInt(), 0);
    // Advanced.
    EXPECT_FALSE(form->chkbShowHints->isChecked());
    EXPECT_FALSE(form->chkbEnableEI->isChecked());
    EXPECT_TRUE(form->chkbAutoCheck->isChecked());
    EXPECT_EQ(form->edDays->text(), QStringLiteral("7"));
    EXPECT_TRUE(form->edDays->isEnabled());
    EXPECT_TRUE(form->chkbShowCommentFromPopup->isChecked());
    EXPECT_TRUE(form->chkbShowCommentFromAutoCheckout->isChecked());
    // Associations.
    ASSERT_EQ(form->cboxMainFiles->count(), 2);
    EXPECT_EQ(form->cboxMainFiles->currentText(), QStringLiteral(".pas"));
    EXPECT_EQ(form->lbAssoc->count(), 1);
    EXPECT_EQ(form->MasksOf(1), (QStringList{QStringLiteral("*.h"), QStringLiteral("*.dfm")}));
    // The example joins Form1 with the selected main extension.
    EXPECT_EQ(form->lblFormExample->text(), QStringLiteral("Form1.pas"));
    EXPECT_TRUE(form->chkbDisable->isChecked());
    // Files.
    ASSERT_EQ(form->lbCheckinFiles->count(), 2);
    EXPECT_EQ(form->lbCheckinFiles->item(1)->text(), QStringLiteral("*.dcu"));
    EXPECT_FALSE(form->chkbUseReadOnly->isChecked());
    EXPECT_EQ(form->cboxUnchanged->currentText(), QStringLiteral("Undo Check Out"));
    EXPECT_EQ(form->cboxCompare->currentText(), QStringLiteral("Checksum"));
    EXPECT_EQ(form->cboxReplace->currentText(), QStringLiteral("Ask"));
    EXPECT_EQ(form->cboxSetLocalFilesTime->currentText(), QStringLiteral("Modification"));
    // Difference viewer.
    EXPECT_FALSE(form->chkbUseSyntax->isChecked());
    EXPECT_TRUE(form->chkbIgnoreSpaces->isChecked());
    EXPECT_FALSE(form->chkbHighlightWords->isChecked());
    EXPECT_EQ(form->cboxEvents->itemData(0).toInt(), 0x112233) << "Changed Line";
    EXPECT_EQ(form->cboxEvents->itemData(1).toInt(), 0x445566) << "Deleted Line";
    EXPECT_EQ(form->cboxEvents->itemData(2).toInt(), 0x778899) << "Inserted Line";
    EXPECT_EQ(form->cboxEvents->currentIndex(), 0);
    // Event 0, Changed Line, is sample row 1, because row 0 is an unchanged line.
    EXPECT_EQ(form->vlbExample->ItemIndex(), 1);
    // International.
    EXPECT_EQ(form->cboxIDELang->count(), 2);
    EXPECT_EQ(form->cboxIDELang->currentText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(form->cboxSourceSafeLang->currentText(), QStringLiteral("English")) << "not listed: the first";
}

TEST_F(OptionsDialogTest, AFreshRegistryShowsTheDefaults)
{
    auto form = open();
    EXPECT_TRUE(form->chkbUseInternalDiff->isChecked()) << "no difference viewer stored";
    EXPECT_FALSE(form->edDiffViewer->isEnabled());
    EXPECT_EQ(form->edAsciiViewer->text(), QStringLiteral("Notepad.exe"));
    EXPECT_EQ(form->hkeyOperation->text(), QStringLiteral("None"));
    // With no flags stored, UseReadOnly defaults to 2, the one value that ticks the box.
    EXPECT_TRUE(form->chkbUseReadOnly->isChecked()) << "2 by default";
    EXPECT_FALSE(form->chkbAutoCheck->isChecked());
    // With nothing stored the interval reads as 0, which both unticks automatic checks and
    // replaces the text the box was built with.
    EXPECT_EQ(form->edDays->text(), QStringLiteral("0")) << "the stored interval replaces the design text";
    EXPECT_TRUE(form->chkbShowHints->isChecked());
    EXPECT_TRUE(form->chkbEnableEI->isChecked());
    EXPECT_TRUE(form->chkbUseSyntax->isChecked());
    EXPECT_TRUE(form->chkbHighlightWords->isChecked());
    EXPECT_EQ(form->cboxEvents->itemData(0).toInt(), 255);
    EXPECT_EQ(form->cboxEvents->itemData(1).toInt(), 16776960);
    EXPECT_EQ(form->cboxEvents->itemData(2).toInt(), 65280);
    EXPECT_EQ(form->cboxMainFiles->count(), 0);
    EXPECT_FALSE(form->btnAddAssoc->isEnabled()) << "no main type selected";
    // No Intl subkeys exist, so both language lists stay empty at index -1 and saving leaves the
    // language settings alone.
    EXPECT_EQ(form->cboxIDELang->currentIndex(), -1) << "no language table";
}

TEST_F(OptionsDialogTest, OkWritesEveryPageAndCancelWritesNothing)
{
    // The language lists need entries, or the setCurrentText calls inside change would have
    // nothing to select.
    addLanguages(QStringLiteral("IDE"), {QStringLiteral("English"), QStringLiteral("Deutsch")});
    addLanguages(QStringLiteral("SourceSafe"), {QStringLiteral("English"), QStringLiteral("Francais")});
    // The same edits are made in a dialog that is cancelled and then in one that is confirmed, so
    // any difference in the stored values comes from the button alone. Answers are queued right
    // before the click that asks for them.
    auto change = [this](TFrmOptions &form) {
        form.chkbSynchOnOpen->setChecked(true);
        form.chkbSyncOnClose->setChecked(true);
        form.edAsciiViewer->setText(QStringLiteral("/usr/bin/view"));
        form.chkbUseInternalDiff->setChecked(false);
        form.edDiffViewer->setText(QStringLiteral("  /usr/bin/kompare  "));
        form.cboxOperation->setCurrentIndex(2);
        // Ctrl+K is typed for operation 2 and committed by leaving the editor. Operation 0, shown
        // first, keeps no key and is read back as 0.
        QTest::keyClick(form.hkeyOperation, Qt::Key_K, Qt::ControlModifier);
        leave(form.hkeyOperation);
        form.chkbShowHints->setChecked(false);
        form.chkbEnableEI->setChecked(false);
        // The box is clicked rather than set, so the clicked handler runs. In a fresh registry it
        // goes from unticked to ticked and enables the days box.
        form.chkbAutoCheck->click();
        form.edDays->setText(QStringLiteral("10"));
        form.chkbShowCommentFromPopup->setChecked(true);
        form.chkbShowCommentFromAutoCheckout->setChecked(true);
        // "PAS" is stored as .pas, and ".DFM" typed into the associate editor is stored as *.dfm.
        ui.answerText(QStringLiteral("PAS"));
        form.btnAddMain->click();
        typeInAssociate(QStringLiteral(".DFM"));
        form.btnAddAssoc->click();
        form.chkbDisable->setChecked(true);
        ui.answerText(QStringLiteral(".tmp"));
        form.btnAdd->click();
        form.chkbUseReadOnly->setChecked(false);
        // The indices map to stored values as follows: Unchanged 1 gives 0x2000000, Compare 3
        // gives 1024, Replace 2 gives 192 and SetTime 3 gives 12. The unticked read-only box
        // stores 1.
        form.cboxUnchanged->setCurrentIndex(1);
        form.cboxCompare->setCurrentIndex(3);
        form.cboxReplace->setCurrentIndex(2);
        form.cboxSetLocalFilesTime->setCurrentIndex(3);
        form.chkbUseSyntax->setChecked(false);
        form.chkbIgnoreSpaces->setChecked(true);
        form.chkbHighlightWords->setChecked(false);
        // Event 1 is Deleted Line, so the colour chosen through the colour dialog, #102030,
        // becomes the delete colour. The change colour stays at its default of 255.
        form.cboxEvents->setCurrentIndex(1);
        ui.answerText(QStringLiteral("#102030"));
        form.btnBrowseColor->click();
        form.cboxIDELang->setCurrentText(QStringLiteral("Deutsch"));
        form.cboxSourceSafeLang->setCurrentText(QStringLiteral("Francais"));
    };

    // The Cancel case is checked against a full snapshot rather than single values, so a write to
    // any key would show.
    const QStringList before = settingsSnapshot();
    {
        auto form = open();
        change(*form);
        form->btnCancel->click();
        EXPECT_EQ(form->result(), qgt::vcl::mrCancel);
    }
    EXPECT_EQ(settingsSnapshot(), before) << "Cancel leaves every setting unchanged";

    {
        auto form = open();
        change(*form);
        form->btnOK->click();
        EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    }
    // A question with no queued answer would be counted here, so this checks that OK asked nothing
    // beyond the answers given.
    EXPECT_EQ(ui.unexpectedCount(), 0);
    auto options = QGTRegFactory().CreateOptionsSettings();
    EXPECT_TRUE(options->ReadSyncOnOpen());
    EXPECT_TRUE(options->ReadSyncOnClose());
    EXPECT_EQ(options->ReadTextViewer(), QStringLiteral("/usr/bin/view"));
    EXPECT_EQ(options->ReadDiffViewer(), QStringLiteral("/usr/bin/kompare")) << "trimmed";
    EXPECT_EQ(options->ReadShortCut(2), qgt::vcl::scCtrl | 'K');
    EXPECT_EQ(options->ReadShortCut(0), 0);
    EXPECT_FALSE(options->ReadShowHints());
    EXPECT_FALSE(options->ReadUseEI());
    EXPECT_EQ(options->ReadCheckEvery(), 10);
    EXPECT_TRUE(options->ReadPopupComment());
    EXPECT_TRUE(options->ReadAutoCheckComment());
    // The stored never-check-in text is split back into lines; only the added *.tmp is there.
    EXPECT_EQ(TRegAssoc::TextToLines(options->ReadDontCheckIn()), QStringList{QStringLiteral("*.tmp")});
    const TFlags flags = options->ReadFlags();
    EXPECT_EQ(flags.UseReadOnly, 1);
    EXPECT_EQ(flags.UnchangedFiles, 0x2000000);
    EXPECT_EQ(flags.CompareFiles, 1024);
    EXPECT_EQ(flags.ReplaceFiles, 192);
    EXPECT_EQ(flags.SetTimeFiles, 12);
    auto assoc = QGTRegFactory().CreateAssocSettings();
    QStringList masks;
    assoc->ReadAssoc(QStringLiteral(".pas"), masks);
    EXPECT_EQ(masks, QStringList{QStringLiteral("*.dfm")});
    EXPECT_TRUE(assoc->ReadDisableAssoc());
    auto view = QGTRegFactory().CreateDiffViewSettings();
    EXPECT_FALSE(view->ReadSyntax());
    EXPECT_TRUE(view->ReadIgnoreSpaces());
    EXPECT_FALSE(view->ReadHighlightWords());
    EXPECT_EQ(view->ReadDeleteColor(), int(qgt::vcl::rgbValueFromColor(QColor(0x10, 0x20, 0x30))));
    EXPECT_EQ(view->ReadChangeColor(), 255) << "untouched colours are written back as they were";
    auto intl = QGTRegFactory().CreateIntlSettings();
    EXPECT_EQ(intl->IdeLanguage(), QStringLiteral("Deutsch"));
    EXPECT_EQ(intl->SourceSafeLanguage(), QStringLiteral("Francais"));
}

TEST_F(OptionsDialogTest, SavingReplacesTheStoredAssociationsWithTheDialogsOnes)
{
    auto assoc = QGTRegFactory().CreateAssocSettings();
    assoc->WriteAssoc(QStringLiteral(".pas"), {QStringLiteral("*.dfm")});
    assoc->WriteAssoc(QStringLiteral(".dpr"), {QStringLiteral("*.res")});
    assoc->WriteAssoc(QStringLiteral(".cpp"), {QStringLiteral("*.h")});
    {
        auto form = open();
        // Removing the selected .dpr leaves .pas and .cpp, and the list then selects its first
        // entry.
        form->cboxMainFiles->setCurrentText(QStringLiteral(".dpr"));
        form->btnRemoveMain->click();
        EXPECT_EQ(form->cboxMainFiles->currentIndex(), 0) << "the first type is selected";
        form->btnOK->click();
    }
    QStringList names;
    assoc->AssocNames(names);
    // Only the dialog's two types remain after OK, so saving replaces the stored associations
    // rather than merging with them.
    EXPECT_EQ(names, (QStringList{QStringLiteral(".cpp"), QStringLiteral(".pas")})) << "written from last to first";
    QStringList masks;
    assoc->ReadAssoc(QStringLiteral(".cpp"), masks);
    EXPECT_EQ(masks, QStringList{QStringLiteral("*.h")});
}

TEST_F(OptionsDialogTest, StoredFlagValuesOutsideAChoicesTableShowDefaultAndSaveAsZero)
{
    auto options = QGTRegFactory().CreateOptionsSettings();
    // None of these values is in its table: UseReadOnly 3 is not 2, and 0x1000000, 1537, 1 and 16
    // are not listed. Each list shows Default, and OK stores 0 for it and 1 for the unticked box.
    TFlags odd;
    odd.UseReadOnly = 3;
    odd.UnchangedFiles = 0x1000000;
    odd.CompareFiles = 1537;
    odd.ReplaceFiles = 1;
    odd.SetTimeFiles = 16;
    options->WriteFlags(odd);
    {
        auto form = open();
        EXPECT_FALSE(form->chkbUseReadOnly->isChecked()) << "ticked only for 2";
        for (QComboBox *list : {form->cboxUnchanged, form->cboxCompare, form->cboxReplace, form->cboxSetLocalFilesTime})
            EXPECT_EQ(list->currentText(), QStringLiteral("Default")) << list->objectName().toStdString();
        form->btnOK->click();
    }
    const TFlags saved = options->ReadFlags();
    EXPECT_EQ(saved.UseReadOnly, 1);
    EXPECT_EQ(saved.UnchangedFiles, 0);
    EXPECT_EQ(saved.CompareFiles, 0);
    EXPECT_EQ(saved.ReplaceFiles, 0);
    EXPECT_EQ(saved.SetTimeFiles, 0);
}

// ---------------------------------------------------------------------------
// General and Advanced

TEST_F(OptionsDialogTest, TheHotKeyEditorTakesCtrlOrAltCombinationsOnlyAndEachOperationKeepsItsOwn)
{
    auto form = open();
    form->cboxOperation->setCurrentIndex(1);
    QTest::keyClick(form->hkeyOperation, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->hkeyOperation->HotKey(), qgt::vcl::scCtrl | qgt::vcl::scShift | 'I');
    // A plain X, Shift+X and Ctrl pressed alone are all ignored, so the value from the line before
    // stays.
    QTest::keyClick(form->hkeyOperation, Qt::Key_X);
    QTest::keyClick(form->hkeyOperation, Qt::Key_X, Qt::ShiftModifier);
    QTest::keyClick(form->hkeyOperation, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(form->hkeyOperation->HotKey(), qgt::vcl::scCtrl | qgt::vcl::scShift | 'I')
        << "a key alone, Shift alone and a lone modifier are refused";
    // Leaving commits the key to operation 1 before the selection moves to operation 3, which has
    // no key yet.
    leave(form->hkeyOperation);
    form->cboxOperation->setCurrentIndex(3);
    EXPECT_EQ(form->hkeyOperation->HotKey(), 0);
    QTest::keyClick(form->hkeyOperation, Qt::Key_F9, Qt::AltModifier);
    // The editor shows the combination in the platform's native key text.
    EXPECT_EQ(form->hkeyOperation->text(), QKeySequence(Qt::ALT | Qt::Key_F9).toString(QKeySequence::NativeText));
    // Confirmed with OK straight from the editor: the key counts all the same.
    form->btnOK->click();
    auto options = QGTRegFactory().CreateOptionsSettings();
    EXPECT_EQ(options->ReadShortCut(1), qgt::vcl::scCtrl | qgt::vcl::scShift | 'I');
    EXPECT_EQ(options->ReadShortCut(3), qgt::vcl::scAlt | 0x78) << "F9";

    auto again = open();
    again->cboxOperation->setCurrentIndex(1);
    // Backspace empties the key for operation 1 as shown in this second dialog.
    QTest::keyClick(again->hkeyOperation, Qt::Key_Backspace);
    EXPECT_EQ(again->hkeyOperation->HotKey(), 0) << "Backspace clears";
}

TEST_F(OptionsDialogTest, TheInternalViewerBoxGreysTheViewerPathAndBrowsingUnticksIt)
{
    auto form = open();
    ASSERT_TRUE(form->chkbUseInternalDiff->isChecked());
    EXPECT_FALSE(form->edDiffViewer->isEnabled());
    EXPECT_FALSE(form->lblDiffViewer->isEnabled());
    // While the internal viewer is used, the path box takes the form's button colour as its base,
    // so it looks greyed. Browse stays enabled.
    EXPECT_EQ(form->edDiffViewer->palette().color(QPalette::Base), form->palette().color(QPalette::Button));
    EXPECT_TRUE(form->btnBrowseDiff->isEnabled());

    // The file chosen in the browse dialog fills the path, unticks the internal viewer and gives
    // the box the default base colour back.
    ui.answerFiles({QStringLiteral("/opt/tools/bin/compare")});
    form->btnBrowseDiff->click();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].kind, UiRequest::OpenFiles);
    EXPECT_EQ(form->edDiffViewer->text(), QStringLiteral("/opt/tools/bin/compare"));
    EXPECT_FALSE(form->chkbUseInternalDiff->isChecked());
    EXPECT_TRUE(form->edDiffViewer->isEnabled());
    EXPECT_EQ(form->edDiffViewer->palette().color(QPalette::Base), QPalette().color(QPalette::Base));

    ui.answerFiles({QStringLiteral("/usr/bin/most")});
    form->btnBrowseAscii->click();
    EXPECT_EQ(form->edAsciiViewer->text(), QStringLiteral("/usr/bin/most"));
    // Ticking the box again before OK stores an empty viewer path, even though the path box still
    // holds text.
    form->chkbUseInternalDiff->setChecked(true);
    form->btnOK->click();
    EXPECT_TRUE(QGTRegFactory().CreateOptionsSettings()->ReadDiffViewer().isEmpty())
        << "the internal viewer stores no path whatever the box says";
}

TEST_F(OptionsDialogTest, UntickingAutomaticChecksDisablesAndGreysTheDaysAndStoresZero)
{
    // A stored interval of 30 ticks automatic checks when the dialog opens.
    QGTRegFactory().CreateOptionsSettings()->WriteCheckEvery(30);
    {
        auto form = open();
        ASSERT_TRUE(form->chkbAutoCheck->isChecked());
        form->chkbAutoCheck->click();
        EXPECT_FALSE(form->edDays->isEnabled());
        EXPECT_FALSE(form->lblEvery->isEnabled());
        EXPECT_FALSE(form->lblDays->isEnabled());
        EXPECT_EQ(form->edDays->palette().color(QPalette::Base), form->palette().color(QPalette::Button));
        // Text in the disabled days box is not validated: OK succeeds without a message and stores
        // 0.
        form->edDays->setText(QStringLiteral("not a number"));
        form->btnOK->click();
        EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    }
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadCheckEvery(), 0);
    EXPECT_TRUE(ui.messageTexts().isEmpty());

    // The interval is now 0. Ticking the box proposes 14.
    auto form = open();
    form->chkbAutoCheck->click();
    EXPECT_TRUE(form->edDays->isEnabled());
    EXPECT_EQ(form->edDays->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
    EXPECT_EQ(form->edDays->text(), QStringLiteral("14")) << "ticked with no interval, the usual one is proposed";
}

TEST_F(OptionsDialogTest, ADaysBoxThatHoldsNoWholeNumberIsReportedAndNothingIsSaved)
{
    std::vector<QString> reported;
    qgt::vcl::Application &application = qgt::vcl::Application::instance();
    // The previous handler is kept so it can be restored at the end. Validation failures reach
    // this handler as exceptions, and it records their message text.
    const auto previous = application.onException();
    application.setOnException(
        [&](QObject *, std::exception_ptr error) { reported.push_back(qgt::vcl::Application::messageOf(error)); });
    const QStringList before = settingsSnapshot();
    {
        auto form = open();
        form->chkbSynchOnOpen->setChecked(true);
        form->chkbAutoCheck->click();
        form->edDays->setText(QStringLiteral("2x"));
        // Leaving the box validates it and raises the first report.
        leave(form->edDays);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], QStringLiteral("'2x' is not a valid integer value"));
        // OK validates again and raises the second report. The dialog stays open, and not even the
        // ticked sync box is written.
        form->btnOK->click();
        EXPECT_EQ(reported.size(), 2u);
        EXPECT_EQ(form->result(), 0) << "the dialog stays open";
        EXPECT_EQ(settingsSnapshot(), before);
        // Surrounding spaces are trimmed when the box is left, so " 21 " is accepted as 21.
        form->edDays->setText(QStringLiteral(" 21 "));
        leave(form->edDays);
        EXPECT_EQ(form->edDays->text(), QStringLiteral("21"));
        form->btnOK->click();
        EXPECT_EQ(form->result(), qgt::vcl::mrOk);
    }
    application.setOnException(previous);
    EXPECT_EQ(QGTRegFactory().CreateOptionsSettings()->ReadCheckEvery(), 21);
    EXPECT_TRUE(QGTRegFactory().CreateOptionsSettings()->ReadSyncOnOpen());
}

TEST_F(OptionsDialogTest, TheActivePageIsRememberedAndRestored)
{
    {
        auto form = open();
        EXPECT_EQ(form->pgcOptions->currentIndex(), 0);
        // The page chosen here is remembered even though the dialog is cancelled.
        form->pgcOptions->setCurrentIndex(TFrmOptions::pgFiles);
        form->btnCancel->click();
    }
    {
        auto form = open();
        EXPECT_EQ(form->pgcOptions->currentIndex(), int(TFrmOptions::pgFiles));
        EXPECT_EQ(form->pgcOptions->tabText(TFrmOptions::pgFiles), QStringLiteral("Files"));
        // The six pages run from index 0 to 5, so a stored 6 is ignored and the remembered Files
        // page stays current.
        form->WriteWindowValue(QStringLiteral("ActivePage"), 6);
    }
    QStringList tabs;
    auto form = open();
    for (int index = 0; index < form->pgcOptions->count(); ++index)
        tabs << form->pgcOptions->tabText(index);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("General"), QStringLiteral("Advanced"), QStringLiteral("Associations"),
                                 QStringLiteral("Files"), QStringLiteral("Difference Viewer"),
                                 QStringLiteral("International")}));
    EXPECT_EQ(form->pgcOptions->currentIndex(), int(TFrmOptions::pgFiles))
        << "a stored page beyond the last is not applied";
}

TEST_F(OptionsDialogTest, TheViewersOptionsShowOnlyTheDifferenceViewerPage)
{
    auto form = open();
    // Every other tab is hidden and the shown page becomes current.
    form->ShowOnlyPage(TFrmOptions::pgDiffViewer);
    for (int index = 0; index < form->pgcOptions->count(); ++index)
        EXPECT_EQ(form->pgcOptions->isTabVisible(index), index == TFrmOptions::pgDiffViewer) << index;
    EXPECT_EQ(form->pgcOptions->currentIndex(), int(TFrmOptions::pgDiffViewer));
}

// ---------------------------------------------------------------------------
// Associations and Files

TEST_F(OptionsDialogTest, MainTypesAreAddedInTheirStoredFormAndSelectedWhenTheyExist)
{
    auto form = open();
    // The typed answer is trimmed, lowercased and given a leading dot, so "  PAS " becomes .pas.
    ui.answerText(QStringLiteral("  PAS "));
    form->btnAddMain->click();
    ASSERT_EQ(form->cboxMainFiles->count(), 1);
    EXPECT_EQ(form->cboxMainFiles->currentText(), QStringLiteral(".pas"));
    EXPECT_EQ(form->lblFormExample->text(), QStringLiteral("Form1.pas"));
    EXPECT_EQ(ui.requests()[0].caption, QStringLiteral("Quillgate"));
    EXPECT_EQ(ui.requests()[0].text, QStringLiteral("Enter the extension of the type you want to add:"));
    ui.answerText(QStringLiteral(".dpr"));
    form->btnAddMain->click();
    // ".Pas" matches .pas without regard to case, so it selects the existing type instead of
    // adding one.
    ui.answerText(QStringLiteral(".Pas"));
    form->btnAddMain->click();
    EXPECT_EQ(form->cboxMainFiles->count(), 2);
    EXPECT_EQ(form->cboxMainFiles->currentText(), QStringLiteral(".pas")) << "an existing type is selected";
    ui.answerText(QString());
    form->btnAddMain->click();
    ui.answer(qgt::vcl::mrCancel);
    form->btnAddMain->click();
    EXPECT_EQ(form->cboxMainFiles->count(), 2) << "an empty or cancelled answer adds nothing";
}

TEST_F(OptionsDialogTest, CompanionMasksAreNormalisedKeptUniqueAndEditedWithTheAssociateEditor)
{
    QGTRegFactory().CreateAssocSettings()->WriteAssoc(QStringLiteral(".pas"), {QStringLiteral("*.dfm")});
    auto form = open();
    EXPECT_FALSE(form->btnEditAssoc->isEnabled()) << "no mask selected";
    // ".dfm" is normalised to *.dfm, which is already listed, so nothing is added.
    typeInAssociate(QStringLiteral(".dfm"));
    form->btnAddAssoc->click();
    EXPECT_EQ(form->lbAssoc->count(), 1) << "*.dfm is listed already";
    // " .RES " becomes *.res. The next answer clicks Cancel, so .ddp is not added.
    typeInAssociate(QStringLiteral(" .RES "));
    form->btnAddAssoc->click();
    typeInAssociate(QStringLiteral(".ddp"), false);
    form->btnAddAssoc->click();
    EXPECT_EQ(form->MasksOf(0), (QStringList{QStringLiteral("*.dfm"), QStringLiteral("*.res")}));
    EXPECT_EQ(ui.requests()[0].dialogClass, QStringLiteral("TFrmAssociate"));

    form->lbAssoc->setCurrentRow(1);
    EXPECT_TRUE(form->btnEditAssoc->isEnabled());
    // Changing row 1 to *.DFM would repeat row 0. The queued mrOk answers the stop message that
    // follows, and both masks stay as they were.
    typeInAssociate(QStringLiteral("*.DFM"));
    ui.answer(qgt::vcl::mrOk);
    form->btnEditAssoc->click();
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Association already exists!")});
    EXPECT_EQ(ui.requests().back().flags, qgt::vcl::MB_ICONSTOP);
    EXPECT_EQ(form->MasksOf(0), (QStringList{QStringLiteral("*.dfm"), QStringLiteral("*.res")})) << "unchanged";
    // This edit replaces row 1 in place, and MasksOf follows the list.
    typeInAssociate(QStringLiteral(".ddp"));
    form->btnEditAssoc->click();
    EXPECT_EQ(form->MasksOf(0), (QStringList{QStringLiteral("*.dfm"), QStringLiteral("*.ddp")}));
    EXPECT_EQ(form->lbAssoc->item(1)->text(), QStringLiteral("*.ddp"));
    form->lbAssoc->setCurrentRow(0);
    form->btnRemoveAssoc->click();
    EXPECT_EQ(form->MasksOf(0), QStringList{QStringLiteral("*.ddp")});
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(OptionsDialogTest, DisablingAssociationsDisablesEveryAssociationControl)
{
    QGTRegFactory().CreateAssocSettings()->WriteAssoc(QStringLiteral(".pas"), {QStringLiteral("*.dfm")});
    auto form = open();
    form->lbAssoc->setCurrentRow(0);
    const QList<QWidget *> controls{form->cboxMainFiles, form->btnAddMain,   form->btnRemoveMain, form->lbAssoc,
                                    form->btnAddAssoc,   form->btnEditAssoc, form->btnRemoveAssoc};
    for (QWidget *control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // Ticking the box disables all seven association controls. Unticking it enables them again
    // while a main type remains.
    form->chkbDisable->setChecked(true);
    for (QWidget *control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    form->chkbDisable->setChecked(false);
    // Removing the only main type leaves no type, so the mask list and its Add button stay
    // disabled and the example is cleared.
    form->btnRemoveMain->click();
    EXPECT_TRUE(form->btnAddMain->isEnabled());
    EXPECT_FALSE(form->lbAssoc->isEnabled()) << "no main type left";
    EXPECT_FALSE(form->btnAddAssoc->isEnabled());
    EXPECT_TRUE(form->lblFormExample->text().isEmpty());
}

TEST_F(OptionsDialogTest, TheAssociateEditorShowsWhatTheRulesMakeOfTheMask)
{
    // The editor is built directly for main type .pas. It rewrites its example each time the mask
    // text changes, with or without the asterisk.
    auto editor = TQGTForm::Make<TFrmAssociate>(nullptr, QStringLiteral(".pas"), QString());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Associate"));
    EXPECT_EQ(editor->lblMain->text(), QStringLiteral(".pas"));
    editor->edAssoc->setText(QStringLiteral("*.dfm"));
    EXPECT_EQ(editor->lblAssocExample->text(), QStringLiteral("Form1.pas will be associated with Form1.dfm"));
    editor->edAssoc->setText(QStringLiteral(".res"));
    EXPECT_EQ(editor->lblAssocExample->text(), QStringLiteral("Form1.pas will be associated with Form1.res"));
}

TEST_F(OptionsDialogTest, NeverCheckInMasksAreAddedEditedRemovedAndExplained)
{
    auto form = open();
    // A mask that does not start with a dot is kept as typed, while ".tmp" becomes *.tmp. Each new
    // entry becomes the current row.
    ui.answerText(QStringLiteral("Form?.tmp"));
    form->btnAdd->click();
    ui.answerText(QStringLiteral(".tmp"));
    form->btnAdd->click();
    ui.answerText(QStringLiteral("*.~?"));
    form->btnAdd->click();
    ASSERT_EQ(form->lbCheckinFiles->count(), 3);
    EXPECT_EQ(form->lbCheckinFiles->item(0)->text(), QStringLiteral("Form?.tmp")) << "kept as typed";
    EXPECT_EQ(form->lbCheckinFiles->item(1)->text(), QStringLiteral("*.tmp"));
    EXPECT_EQ(form->lbCheckinFiles->currentRow(), 2);
    EXPECT_EQ(form->lblCheckInExample->text(), QStringLiteral("Form1.~p"));
    ui.answerText(QStringLiteral(".tmp"));
    form->btnAdd->click();
    EXPECT_EQ(form->lbCheckinFiles->count(), 3) << "an existing entry is selected, not added";
    EXPECT_EQ(form->lbCheckinFiles->currentRow(), 1);

    ui.answerText(QStringLiteral(".bak"));
    form->btnEdit->click();
    // The edit prompt asks the same question as Add, but without the trailing colon.
    EXPECT_EQ(ui.requests().back().text, QStringLiteral("Enter the extension of the type you want to add"));
    EXPECT_EQ(form->lbCheckinFiles->item(1)->text(), QStringLiteral("*.bak"));
    EXPECT_EQ(form->lblCheckInExample->text(), QStringLiteral("Form1.bak"));
    form->btnRemove->click();
    EXPECT_EQ(form->lbCheckinFiles->count(), 2);

    // A double click on an entry edits it; on no entry it adds.
    ui.answerText(QStringLiteral("*.old"));
    // The double click lands on the centre of row 0, so that row is edited.
    const QRect first = form->lbCheckinFiles->visualItemRect(form->lbCheckinFiles->item(0));
    QTest::mouseDClick(form->lbCheckinFiles->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(form->lbCheckinFiles->item(0)->text(), QStringLiteral("*.old"));
    form->lbCheckinFiles->clearSelection();
    ui.answerText(QStringLiteral(".dsk"));
    // This point is used as one below the two remaining rows. With nothing selected there, the
    // double click adds an entry at the end.
    QTest::mouseDClick(form->lbCheckinFiles->viewport(), Qt::LeftButton, {}, QPoint(5, 75));
    EXPECT_EQ(form->lbCheckinFiles->count(), 3);
    EXPECT_EQ(form->lbCheckinFiles->item(2)->text(), QStringLiteral("*.dsk"));
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

// ---------------------------------------------------------------------------
// Difference viewer

TEST_F(OptionsDialogTest, SampleLinesAndEventsSelectEachOtherAndTheColourDialogSetsTheEventsColour)
{
    auto form = open();
    // The sample has five rows, and kinds holds the kind SampleKind reports for each one.
    ASSERT_EQ(form->vlbExample->count(), 5);
    EXPECT_EQ(form->vlbExample->RowText(1), QStringLiteral("2      TForm1 = class(TForm) {Changed Line}"));
    const TDiffLineKind kinds[] = {dkUnchanged, dkChanged, dkDeleted, dkInserted, dkUnchanged};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(form->SampleKind(row), kinds[row]) << row;

    // Event 2, Inserted Line, selects sample row 3. Clicking row 2, a deleted line, selects event
    // 1.
    form->cboxEvents->setCurrentIndex(2);
    EXPECT_EQ(form->vlbExample->ItemIndex(), 3);
    QTest::mouseClick(form->vlbExample->viewport(), Qt::LeftButton, {}, form->vlbExample->ItemRect(2).center());
    EXPECT_EQ(form->cboxEvents->currentIndex(), 1) << "the deleted line";
    // Clicking an unchanged row leaves the selected event as it was.
    QTest::mouseClick(form->vlbExample->viewport(), Qt::LeftButton, {}, form->vlbExample->ItemRect(4).center());
    EXPECT_EQ(form->cboxEvents->currentIndex(), 1) << "an unchanged line selects no event";

    // The colour dialog's answer sets the background of the selected event, Deleted, and
    // cancelling leaves that colour unchanged.
    ui.answerText(QStringLiteral("#c0ffee"));
    form->btnBrowseColor->click();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].kind, UiRequest::ChooseColor);
    EXPECT_EQ(form->SampleBackground(dkDeleted), QColor(0xc0, 0xff, 0xee));
    ui.answer(qgt::vcl::mrCancel);
    form->btnBrowseColor->click();
    EXPECT_EQ(form->SampleBackground(dkDeleted), QColor(0xc0, 0xff, 0xee)) << "cancelled: unchanged";
}

TEST_F(OptionsDialogTest, SampleRowsAreDrawnOnTheirEventsColours)
{
    auto view = QGTRegFactory().CreateDiffViewSettings();
    view->WriteChangeColor(int(qgt::vcl::rgbValueFromColor(QColor(200, 10, 10))));
    view->WriteDeleteColor(int(qgt::vcl::rgbValueFromColor(QColor(10, 200, 10))));
    view->WriteInsertColor(int(qgt::vcl::rgbValueFromColor(QColor(10, 10, 200))));
    // Syntax is turned off and the rows are sampled near their right edge, so only the event's
    // background colour is read.
    view->WriteSyntax(false);
    auto form = open();
    form->pgcOptions->setCurrentIndex(TFrmOptions::pgDiffViewer);
    // The form is shown and events are processed so the viewport is laid out and painted before
    // grab takes its picture.
    form->show();
    QApplication::processEvents();
    const QImage picture = form->vlbExample->viewport()->grab().toImage();
    form->hide();
    // Far right on each row: no text, no selection frame.
    auto colourOfRow = [&](int row) {
        const QRect rect = form->vlbExample->ItemRect(row);
        return picture.pixelColor(rect.right() - 8, rect.center().y());
    };
    EXPECT_EQ(colourOfRow(1), QColor(200, 10, 10));
    EXPECT_EQ(colourOfRow(2), QColor(10, 200, 10));
    EXPECT_EQ(colourOfRow(3), QColor(10, 10, 200));
    EXPECT_EQ(colourOfRow(0), form->SampleBackground(dkUnchanged));
}

// What OK writes is in the hive files themselves: the registry tool, a
// program of its own, reads it back.
class OptionsInTheHive : public OptionsDialogTest {
protected:
    // Runs the reg tool as "query HKCU\<key> /v <value>", waits up to 30 seconds and expects exit
    // code 0. It returns the tool's output for the caller to search.
    static QString query(const QString &key, const QString &value)
    {
        QProcess reg;
        reg.start(qgt::test::programPath(QStringLiteral("reg")),
                  {QStringLiteral("query"), QStringLiteral("HKCU\\") + key, QStringLiteral("/v"), value});
        EXPECT_TRUE(reg.waitForFinished(30000));
        EXPECT_EQ(reg.exitCode(), 0) << value.toStdString();
        return QString::fromUtf8(reg.readAllStandardOutput());
    }
};

TEST_F(OptionsInTheHive, ValuesSavedWithOkAreReadBackByTheRegTool)
{
    {
        auto form = open();
        form->chkbEnableEI->setChecked(false);
        // Checksum is stored as 1536, which the reg tool prints as 0x600.
        form->cboxCompare->setCurrentIndex(2); // Checksum
        form->chkbUseSyntax->setChecked(false);
        form->btnOK->click();
    }
    const QString root = QGTGlobals().RegKey;
    // The checks look for the type and the hex value as the reg tool prints them, including the
    // spaces between.
    EXPECT_TRUE(query(root + QStringLiteral("\\Options"), QStringLiteral("UseEI"))
                    .contains(QStringLiteral("REG_DWORD    0x0")));
    EXPECT_TRUE(query(root + QStringLiteral("\\Options"), QStringLiteral("CompareFiles"))
                    .contains(QStringLiteral("REG_DWORD    0x600")));
    EXPECT_TRUE(query(root + QStringLiteral("\\DiffView"), QStringLiteral("Syntax"))
                    .contains(QStringLiteral("REG_DWORD    0x0")));
}

} // namespace

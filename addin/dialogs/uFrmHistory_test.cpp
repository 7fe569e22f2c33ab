// The history window, its details window and the label dialog on a real
// database: $/App/Main.pas checked in three times, its second version
// labelled "Beta" (a label is a version of its own: versions 1, 2, 3 = the
// label, 4), Util.pas never labelled, then the project labelled "Release 1".
// Getting, viewing and comparing go through the real view commands and the
// real SS program.
#include "dialogs/uFrmHistory.h"

#include "TestSupport.h"
#include "core/uQGTFactory.h"
#include "diffview/uFrmAnnotate.h"
#include "diffview/uFrmFileDiff.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmHistoryDetails.h"
#include "dialogs/uFrmLabel.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/ModelTestSupport.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QCheckBox>
#include <QSplitter>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using qgt::model::test::ModelTest;

// The three texts Main.pas is checked in with, oldest first. Index 0 is the added file and index v
// is what loop pass v of SetUp checks in; later tests compare fetched bytes and viewer rows
// against them.
const QByteArray kVersionTexts[3] = {"unit Main;\n", "unit Main;\n{ form }\n", "unit Main;\n{ form and menu }\n"};

// Each test gets a fresh database built by SetUp, a project object for work/App/App.dpr, and
// `files`, the list of Main.pas and Util.pas that every history window is given.
class HistoryWindow : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // SSUSER and SSDIR point the separately started SS program at this test's database as
        // Admin, the user the history rows are checked against; TMPDIR keeps temporary files under
        // the test's own folder.
        qputenv("SSUSER", "Admin");
        qputenv("SSDIR", QFile::encodeName(QFileInfo(iniPath).absolutePath()));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        QDir().mkpath(path("tmp"));
        db = openAsAdmin();
        auto root = db->LookUpItem("$/");
        // Setting the root's working folder to work is what puts App's files in work/App, where
        // the Get test later reads Main.pas back.
        root->SetWorkingFilePath(path("work"));
        auto app = root->CreateSubproject("App", QString());
        QDir().mkpath(path("work/App"));
        const QString main = writeFile("work/App/Main.pas", kVersionTexts[0]);
        app->AddWorkingFile(main, "First cut", 0);
        auto mainItem = db->LookUpItem("$/App/Main.pas");
        // Two passes, v = 1 and 2: each checks out, writes kVersionTexts[v] and checks in with
        // comment "Version v+1", so the comment of version 2 is "Version 2", which the details
        // test expects.
        for (int v = 1; v < 3; ++v) {
            mainItem->CheckOutFile(QString(), main, 0);
            writeFile("work/App/Main.pas", kVersionTexts[v]);
            mainItem->CheckInFile("Version " + QString::number(v + 1), main, 0);
            // Labelling right after the second check-in makes "Beta" an entry of its own on top of
            // version 2's text: it becomes version 3, and the final check-in of kVersionTexts[2]
            // becomes version 4.
            if (v == 1)
                mainItem->AttachLabel("Beta", "For the testers");
        }
        // Util.pas is added after the file label, with an empty comment, and is never labelled;
        // its history is its add plus the project's label, 2 rows.
        app->AddWorkingFile(writeFile("work/App/Util.pas", "unit Util;\n"), QString(), 0);
        // "Release 1" goes on the project, not a file, so it is the newest entry in both files'
        // histories: the row with an empty version caption.
        app->AttachLabel("Release 1", "Shipped");
        project = QGTFactory().CreateProjectByName(path("work/App/App.dpr"));
        files = QGTFactory().CreateItems();
        for (const char *item : {"$/App/Main.pas", "$/App/Util.pas"})
            files->TakeItem(QGTFactory().CreateItemFromItems(db->LookUpItem(item), db));
    }

    // SelectFile reads the history of `file` into lvHistory straight away, which is why the tests
    // read rows without any further call.
    TQGTFormPtr<TFrmHistory> open(const QString &file = "$/App/Main.pas")
    {
        auto form = TQGTFormFactory::_Instance().CreateHistory();
        form->SetFiles(files.get(), project.get());
        auto current = QGTFactory().CreateItems();
        current->TakeItem(QGTFactory().CreateItemFromItems(db->LookUpItem(file), db));
        form->SelectFile(current.get());
        return form;
    }

    // Column texts of every row, top to bottom. Columns as the tests use them: 0 version caption,
    // 1 user, 2 date, 3 action.
    static QStringList column(TFrmHistory &form, int c)
    {
        QStringList texts;
        for (int row = 0; row < form.lvHistory->topLevelItemCount(); ++row)
            texts << form.lvHistory->topLevelItem(row)->text(c);
        return texts;
    }
    // One flag per row, true where the first column carries an icon: the label image.
    static QList<bool> labelImages(TFrmHistory &form)
    {
        QList<bool> images;
        for (int row = 0; row < form.lvHistory->topLevelItemCount(); ++row)
            images << !form.lvHistory->topLevelItem(row)->icon(0).isNull();
        return images;
    }
    // Clears first, so `rows` becomes the whole selection; an empty list leaves nothing selected.
    static void select(TFrmHistory &form, const QList<int> &rows)
    {
        form.lvHistory->clearSelection();
        for (int row : rows)
            form.lvHistory->topLevelItem(row)->setSelected(true);
    }
    // Rows by version caption ("" for the project's label row).
    static int rowOf(TFrmHistory &form, const QString &caption) { return int(column(form, 0).indexOf(caption)); }
    // "<missing>" rather than empty bytes: a file never written fails the comparison with a
    // readable value.
    QByteArray read(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::shared_ptr<IVSSDatabase> db;
    std::unique_ptr<TQGTProject> project;
    std::unique_ptr<TQGTItems> files;
    // Records every dialog and message the code under test raises; answerWith sets what each
    // request returns.
    qgt::test::RecordingResponder ui;
};

TEST_F(HistoryWindow, ListsTheFilesWithTheirStatesAndTheVersionsNewestFirst)
{
    // Checked out by Admin, the user the window runs as, so Util.pas shows VSSFILE_CHECKEDOUT_ME,
    // while Main.pas stays VSSFILE_NOTCHECKEDOUT.
    db->LookUpItem("$/App/Util.pas")->CheckOutFile(QString(), QString(), 0);
    auto form = open();
    EXPECT_EQ(form->vlbFileList->RowTexts(), (QStringList{"Main.pas", "Util.pas"}));
    EXPECT_EQ(form->vlbFileList->ItemData(0), quint32(VSSFILE_NOTCHECKEDOUT));
    EXPECT_EQ(form->vlbFileList->ItemData(1), quint32(VSSFILE_CHECKEDOUT_ME));
    EXPECT_EQ(form->vlbFileList->ItemIndex(), 0);

    // The project's label comes first (newest), without a version number.
    const QStringList versions = column(*form, 0);
    // Stops here on a short list, before first() and last() below read from it.
    ASSERT_GE(versions.size(), 4);
    EXPECT_EQ(versions.first(), "");
    // Newest first: the project label, then 4 (the last check-in), 3 (the Beta label), 2 and 1.
    EXPECT_EQ(versions, (QStringList{"", "4", "3", "2", "1"}));
    for (const QString &user : column(*form, 1))
        EXPECT_EQ(user, "Admin");
    const QStringList actions = column(*form, 3);
    // Either word is accepted for the first version's action.
    EXPECT_TRUE(actions.last().startsWith("Created") || actions.last().startsWith("Added"))
        << actions.last().toStdString();
    EXPECT_FALSE(column(*form, 2).first().isEmpty()) << "a date and time";
    // The count in the caption is the number of rows, the project label included: 5 for Main.pas.
    EXPECT_EQ(form->lblHistory->text(), "History of: $/App/Main.pas " + QString::number(versions.size()) + " Items");
    EXPECT_TRUE(labelImages(*form).first()) << "the project's label has the label image";
    EXPECT_FALSE(labelImages(*form).last()) << "version 1 has no label";
}

TEST_F(HistoryWindow, EnterInTheFileListShowsTheHistoryOfTheSelectedFileAndKeepsTheWindowOpen)
{
    // Return and Enter are each tried on a fresh window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        auto form = open();
        form->show();
        QApplication::processEvents();
        // Moved to Util.pas without a click: only the key asks for its history.
        form->vlbFileList->setItemIndex(1);
        ASSERT_EQ(form->lblHistory->text(), "History of: $/App/Main.pas 5 Items");

        QTest::keyClick(form->vlbFileList, key);

        EXPECT_TRUE(form->isVisible()) << "Enter in the list does not close the window";
        // 2 items: the project label and version 1.
        EXPECT_EQ(form->lblHistory->text(), "History of: $/App/Util.pas 2 Items");
        EXPECT_EQ(column(*form, 0), (QStringList{"", "1"}));
    }
}

TEST_F(HistoryWindow, NoButtonIsTheDefaultAndEscapeStillCloses)
{
    auto form = open();
    form->show();
    QApplication::processEvents();
    // Every push button in the window is checked, so that no button takes Return or Enter away
    // from the list.
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
    // With no default button, Escape must still close: the Close button keeps its cancel role.
    QTest::keyClick(form->vlbFileList, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible()) << "Close keeps its cancel role";
}

TEST_F(HistoryWindow, LabelsOnlyKeepsTheProjectsLabelsAndLabelledVersionsAndCountsThem)
{
    auto form = open();
    form->chkbLabelsOnly->click();
    const QStringList versions = column(*form, 0);
    // Only the project label row and version 3, the Beta label, stay; both carry the label image.
    ASSERT_EQ(versions.size(), 2) << versions.join(',').toStdString();
    EXPECT_EQ(versions[0], "");
    EXPECT_EQ(versions[1], "3");
    EXPECT_EQ(labelImages(*form), (QList<bool>{true, true}));
    EXPECT_EQ(form->lblHistory->text(), "History of: $/App/Main.pas 2 Items");

    // A file never labelled: only its project's label.
    form->vlbFileList->setItemIndex(1);
    form->ShowHistory();
    EXPECT_EQ(column(*form, 0), QStringList{""});
    EXPECT_EQ(form->lblHistory->text(), "History of: $/App/Util.pas 1 Items");
}

TEST_F(HistoryWindow, ButtonsFollowTheNumberOfSelectedRows)
{
    auto form = open();
    struct Case {
        QList<int> rows;
        bool single, diff;
    };
    // View, Details and Get need exactly one row; Diff takes one row (compared with the file on
    // disk) or two (compared with each other); none and three rows disable all four.
    for (const Case &c :
         {Case{{}, false, false}, Case{{1}, true, true}, Case{{1, 2}, false, true}, Case{{1, 2, 3}, false, false}}) {
        select(*form, c.rows);
        EXPECT_EQ(form->btnView->isEnabled(), c.single) << c.rows.size();
        EXPECT_EQ(form->btnDetails->isEnabled(), c.single) << c.rows.size();
        EXPECT_EQ(form->btnGet->isEnabled(), c.single) << c.rows.size();
        EXPECT_EQ(form->btnDiff->isEnabled(), c.diff) << c.rows.size();
    }
}

TEST_F(HistoryWindow, AProjectLabelRowStandsForTheVersionListedBelowIt)
{
    auto form = open();
    // Row 0 is the project's label, and SelectedVersion answers with the version listed below it,
    // 4.
    select(*form, {0});
    ASSERT_TRUE(form->SelectedVersion());
    EXPECT_EQ(form->SelectedVersion()->VersionNumber(), 4);
}

TEST_F(HistoryWindow, ViewShowsTheSelectedVersionInTheTextViewer)
{
    // A text viewer that copies what it is shown beside the test's files.
    const QString shown = path("shown.txt");
    const QByteArray target = QFile::encodeName(shown);
    const QString viewer = writeFile("bin/viewer", "#!/bin/sh\ncat \"$1\" > '" + target + ".tmp' && mv '" + target
                                                       + ".tmp' '" + target + "'\n");
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QGTRegFactory().CreateOptionsSettings()->WriteTextViewer(viewer);
    auto form = open();
    select(*form, {rowOf(*form, "2")});
    form->btnView->click();
    // The command returns once the viewer has started, not when it is done.
    const QDeadlineTimer deadline(60 * 1000);
    while (!QFileInfo::exists(shown) && !deadline.hasExpired())
        QThread::msleep(20);
    // Row "2" holds the second text, kVersionTexts[1].
    EXPECT_EQ(read(shown), kVersionTexts[1]);
}

TEST_F(HistoryWindow, GetOfVersionOneWritesVersionOnesBytes)
{
    auto form = open();
    select(*form, {rowOf(*form, "1")});
    form->btnGet->click();
    // The working copy held kVersionTexts[2] from the last check-in; Get overwrites it with
    // version 1's bytes.
    EXPECT_EQ(read(path("work/App/Main.pas")), kVersionTexts[0]);
}

TEST_F(HistoryWindow, DiffOfTwoVersionsShowsTheOlderOnTheLeftInTheViewer)
{
    auto form = open();
    // The rows are selected newest first, yet version 1 must still end up on the left.
    select(*form, {rowOf(*form, "4"), rowOf(*form, "1")});
    QStringList captions, leftRows, rightRows;
    // The viewer is modal, so its panels and rows are read inside the answer while it exists;
    // every request is answered OK.
    ui.answerWith([&](const qgt::vcl::UiRequest &request) {
        auto *viewer = qobject_cast<TFrmFileDiff *>(request.dialog);
        if (viewer) {
            captions << viewer->stbarFileNames->panelText(0) << viewer->stbarFileNames->panelText(1);
            for (int row = 0; row < viewer->LeftRows().Count(); ++row)
                leftRows << viewer->LeftRows().At(row).Text;
            for (int row = 0; row < viewer->RightRows().Count(); ++row)
                rightRows << viewer->RightRows().At(row).Text;
        }
        return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}};
    });
    form->btnDiff->click();
    // Exactly one request, the viewer; on failure the collected message texts show what was raised
    // instead.
    ASSERT_EQ(ui.requests().size(), 1u) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.requests()[0].dialogClass, "TFrmFileDiff");
    EXPECT_EQ(captions, (QStringList{"$/App/Main.pas Version:1", "$/App/Main.pas Version:4"}));
    // Only version 4 contains "{ form and menu }", so it may appear on the right side only.
    EXPECT_FALSE(leftRows.join('\n').contains("{ form and menu }"));
    EXPECT_TRUE(rightRows.join('\n').contains("{ form and menu }"));
}

TEST_F(HistoryWindow, AnnotateOfAVersionShowsWhoLastChangedEachOfItsLines)
{
    auto form = open();
    select(*form, {rowOf(*form, "2")});
    ASSERT_TRUE(form->actAnnotate->isEnabled());
    std::vector<TAnnotateLine> lines;
    ui.answerWith([&](const qgt::vcl::UiRequest &request) {
        if (auto *window = qobject_cast<TFrmAnnotate *>(request.dialog))
            lines = window->Lines();
        return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}};
    });
    form->actAnnotate->trigger();
    ASSERT_EQ(ui.requests().size(), 1u) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.requests()[0].dialogClass, "TFrmAnnotate");
    // Version 2 is "unit Main;" from version 1 and "{ form }" from version 2.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, "unit Main;");
    EXPECT_EQ(lines[0].Version, 1);
    EXPECT_EQ(lines[1].Text, "{ form }");
    EXPECT_EQ(lines[1].Version, 2);
    EXPECT_EQ(lines[1].User, "Admin");

    // With two rows selected, Annotate is disabled.
    select(*form, {rowOf(*form, "4"), rowOf(*form, "1")});
    EXPECT_FALSE(form->actAnnotate->isEnabled());
}

TEST_F(HistoryWindow, DiffOfOneVersionComparesItWithTheFileOnDisk)
{
    auto form = open();
    select(*form, {rowOf(*form, "4")});
    form->btnDiff->click();
    // The working copy equals version 4, so the diff ends in a message and no viewer opens.
    EXPECT_EQ(ui.messageTexts(), QStringList{"The files are identical"});
}

TEST_F(HistoryWindow, DetailsStepThroughTheVersions)
{
    auto form = open();
    select(*form, {rowOf(*form, "2")});
    // The details window opens on the history's selected row, version 2.
    auto details = TQGTFormFactory::_Instance().CreateHistoryDetails(form.get());
    EXPECT_EQ(details->lblVersionNo->text(), "2");
    EXPECT_EQ(details->lblUser->text(), "Admin");
    EXPECT_EQ(details->memoComment->toPlainText(), "Version 2");
    EXPECT_TRUE(details->lblFileName->text().endsWith("Main.pas"));

    // Previous takes the older row below: version 1; a second click finds no row below and keeps
    // 1.
    details->btnPrevious->click();
    EXPECT_EQ(details->lblVersionNo->text(), "1");
    details->btnPrevious->click();
    EXPECT_EQ(details->lblVersionNo->text(), "1") << "nothing below the oldest";
    // Six clicks are more than enough: from version 1 the rows go 2, 3, 4, then the project label
    // at the top, where the two extra clicks do nothing.
    for (int i = 0; i < 6; ++i)
        details->btnNext->click();
    EXPECT_EQ(form->SelectedRows(), QList<int>{0}) << "stops at the top";
    EXPECT_EQ(details->lblVersionNo->text(), "4") << "the project label's row shows the version below it";
}

TEST_F(HistoryWindow, WindowSettingsAreStoredAndReadWithoutReadingTheHistory)
{
    {
        auto form = open();
        form->chkbLabelsOnly->setChecked(true);
        form->lvHistory->setColumnWidth(3, 222);
    }
    // SetFiles and SelectFile are never called here, so the settings are read but no history rows
    // are.
    auto form = TQGTFormFactory::_Instance().CreateHistory();
    EXPECT_TRUE(form->chkbLabelsOnly->isChecked());
    EXPECT_EQ(form->lvHistory->columnWidth(3), 222);
    EXPECT_EQ(form->lvHistory->topLevelItemCount(), 0);
    EXPECT_EQ(form->ReadWindowValue("ColumnWidth3", 0), 222);
    EXPECT_EQ(form->ReadWindowValue("LabelsOnly", 0), 1);
}

TEST_F(HistoryWindow, AFileRowTooLongForTheListShowsItsWholeTextAsAHint)
{
    auto form = open();
    form->show();
    struct Case {
        int listWidth;
        bool shows;
    };
    // In a 600-pixel split, at 400 "Main.pas" fits and the hint is declined with the tooltip text
    // untouched; at 40 it is cut off and the hint shows the whole row text.
    for (const Case &c : {Case{400, false}, Case{40, true}}) {
        form->Splitter->setSizes({c.listWidth, 600 - c.listWidth});
        QApplication::processEvents();
        qgt::vcl::HintInfo info;
        info.hintControl = form->vlbFileList->viewport();
        info.cursorPos = form->vlbFileList->ItemRect(0).center();
        QString text = form->vlbFileList->toolTip();
        bool canShow = true;
        // DoShowHint returns true in both cases; only canShow and the text carry the decision.
        EXPECT_TRUE(form->DoShowHint(text, canShow, info));
        EXPECT_EQ(canShow, c.shows) << c.listWidth;
        EXPECT_EQ(text, c.shows ? QString("Main.pas") : form->vlbFileList->toolTip()) << c.listWidth;
    }
}

TEST_F(HistoryWindow, AHistorySourceSafeCannotDeliverSaysSo)
{
    // The window is given Util.pas while it exists; the item is then destroyed, so the lookup in
    // SelectFile fails and surfaces as this message, with the list left empty.
    auto form = TQGTFormFactory::_Instance().CreateHistory();
    auto gone = QGTFactory().CreateItems();
    gone->TakeItem(QGTFactory().CreateItemFromItems(db->LookUpItem("$/App/Util.pas"), db));
    form->SetFiles(gone.get(), project.get());
    db->LookUpItem("$/App/Util.pas")->DestroyPermanently();
    try {
        form->SelectFile(gone.get());
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Can not show history for this file");
    }
    EXPECT_EQ(form->lvHistory->topLevelItemCount(), 0);
}

TEST_F(HistoryWindow, ALabelSetInTheLabelDialogShowsInSourceSafesHistory)
{
    auto item = db->LookUpItem("$/App/Util.pas");
    auto dialog = TQGTFormFactory::_Instance().CreateLabel(item, db);
    EXPECT_EQ(dialog->edItem->text(), "$/App/Util.pas");
    // The newest entry is the project's label, not Util's own, so the search runs on to version 1,
    // which is Util's own entry but has no label: the text stays empty.
    EXPECT_EQ(dialog->lblLastLabel->text(), "") << "no label of its own; the last entry examined is version 1";
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    dialog->edLabel->setText("Gamma");
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    // clear() emits textChanged as typing does, so OK is disabled again.
    dialog->edLabel->clear();
    EXPECT_FALSE(dialog->btnOK->isEnabled()) << "typing and deleting disables OK again";
    dialog->edLabel->setText("Gamma");
    dialog->memoComment->setPlainText("Third try");
    dialog->btnOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The label is checked through the separate SS program, which finds the database through SSDIR
    // and SSUSER from SetUp.
    QProcess ss;
    ss.start(qgt::test::programPath("SS"), {"History", "$/App/Util.pas"});
    ASSERT_TRUE(ss.waitForFinished(30000));
    const QString out = QString::fromUtf8(ss.readAllStandardOutput());
    EXPECT_EQ(ss.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("Gamma")) << out.toStdString();
}

TEST_F(HistoryWindow, TheLabelDialogShowsTheItemsOwnLastLabelAndItsComment)
{
    auto dialog = TQGTFormFactory::_Instance().CreateLabel(db->LookUpItem("$/App/Main.pas"), db);
    // The project label and version 4 are passed over; version 3 is Main's own entry with the
    // label "Beta", and the search stops there.
    EXPECT_EQ(dialog->lblLastLabel->text(), "Beta");
    EXPECT_EQ(dialog->LastLabelComment(), "For the testers");
}

} // namespace

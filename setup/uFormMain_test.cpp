/*
 * Google Test cases for TFormMain. Each test gets a fresh SetupPlaces, which builds temporary
 * distributions and folders, and a RecordingResponder, which records every message box and folder
 * dialog. A dialog's answer is queued with answer, answerText or answerWith before the call that
 * raises it. The cases cover the layout, title fitting, browsing, error paths that keep the dialog
 * open, a completed installation, and ProgramFilesFolder's handling of its registry value.
 */
#include "uFormMain.h"

#include "SetupTestSupport.h"
#include "uInstallFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qgt::setup {
namespace {

using namespace qgt::vcl;
using qgt::reg::Hive;

class FormMain : public ::testing::Test {
protected:
    // Provides distribution folders, program-files and Windows paths for the form.
    test::SetupPlaces places;
    // Records every UI request; an answer must be queued before the request happens.
    qgt::test::RecordingResponder ui;
};

TEST_F(FormMain, HasTheLayoutTextsAndTabOrderOfTheInstaller)
{
    // A VssD3.so library makes the distribution a Delphi 3 one.
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    TFormMain form(places.placesFor(dist));
    EXPECT_EQ(form.size(), QSize(444, 346));
    // Equal minimum and maximum sizes prove the size is fixed.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(form.lblTitle->text(), u"Quillgate 1.4 for Delphi 3"_qs);
    EXPECT_EQ(form.windowTitle(), u"Quillgate 1.4 for Delphi 3 Installation"_qs);
    EXPECT_EQ(form.lblTitle->font().family(), u"Times New Roman"_qs);
    EXPECT_TRUE(form.lblTitle->font().bold());
    EXPECT_EQ(form.lblTitle->font().pixelSize(), 27);
    EXPECT_EQ(form.MemoLicense->size(), QSize(413, 185));
    EXPECT_TRUE(form.MemoLicense->isReadOnly());
    EXPECT_EQ(form.MemoLicense->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.MemoLicense->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The expected text is what the fixture's distribution writes into License.txt.
    EXPECT_EQ(form.MemoLicense->toPlainText(), u"License.txt "_qs);
    EXPECT_EQ(form.Label2->text(), u"Install Directory"_qs);
    EXPECT_EQ(form.edDirectory->width(), 205);
    EXPECT_EQ(form.edDirectory->text(), places.programFiles() + u"/Quillgate Delphi 3"_qs);
    EXPECT_EQ(form.BtnBrowse->text(), u"&Browse"_qs);
    EXPECT_EQ(form.btnOk->text(), u"&OK"_qs);
    EXPECT_TRUE(form.btnOk->isDefault());
    EXPECT_EQ(form.BtnCancel->text(), u"Cancel"_qs);
    EXPECT_GT(form.btnOk->x(), form.BtnCancel->x());
    // Browse must start right of the edit's last pixel column: 112 + 205 − 1 = 316, and Browse is
    // at 325.
    EXPECT_GT(form.BtnBrowse->x(), form.edDirectory->x() + form.edDirectory->width() - 1);

    const QList<QWidget *> controls{form.btnOk, form.BtnCancel, form.edDirectory, form.BtnBrowse, form.MemoLicense};
    QList<QWidget *> chain;
    QWidget *w = form.btnOk;
    // Walks the focus chain from OK, keeping only the listed controls. The 100-step cap ends the
    // loop even if some control never appears.
    for (int step = 0; step < 100 && chain.size() < controls.size(); ++step, w = w->nextInFocusChain())
        if (controls.contains(w))
            chain.append(w);
    EXPECT_EQ(chain, controls);
    // Building the form must raise no message box.
    EXPECT_EQ(ui.requests().size(), 0u);
}

TEST_F(FormMain, NamesTheCBuilderKind)
{
    TFormMain form(places.placesFor(places.makeDistribution(u"dist"_qs, u"VssB3.so"_qs)));
    EXPECT_EQ(form.windowTitle(), u"Quillgate 1.4 for C++ Builder 3 Installation"_qs);
    // KindCode 23 gives Family 23 / 10 = 2 in TInstall, which selects the C++ Builder
    // associations.
    EXPECT_EQ(form.Kind().KindCode, 23);
    // A folder of its own, apart from Delphi's.
    EXPECT_EQ(form.edDirectory->text(), places.programFiles() + u"/Quillgate C++ Builder 3"_qs);
    // The whole title shows, whatever serif font stands in for Times New Roman.
    EXPECT_LE(QFontMetrics(form.lblTitle->font()).horizontalAdvance(form.lblTitle->text()), form.lblTitle->width());
    // Shrinking to fit must not push the title below 20 pixels.
    EXPECT_GE(form.lblTitle->font().pixelSize(), 20);
}

TEST_F(FormMain, ProgramFilesFolderIsTrimmedAndEndsInASeparator)
{
    struct Case {
        const char *stored;
        const char *folder;
    };
    for (const Case &c :
         {Case{" /opt/Program Files ", "/opt/Program Files/"}, Case{"/opt/pf/", "/opt/pf/"}, Case{"", "/"}}) {
        test::writeValue(Hive::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion"_qs, u"ProgramFilesDir"_qs,
                         QLatin1String(c.stored));
        EXPECT_EQ(ProgramFilesFolder(), QLatin1String(c.folder)) << c.stored;
    }
    // With the whole key gone, the result is still "/".
    qgt::reg::Registry(Hive::LocalMachine).deleteKey(u"Software\\Microsoft\\Windows\\CurrentVersion"_qs);
    EXPECT_EQ(ProgramFilesFolder(), u"/"_qs);
}

TEST_F(FormMain, AMissingLicenceIsShownAndLeavesTheDirectoryEmpty)
{
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    QFile::remove(dist + u"/License.txt"_qs);
    // Queued before construction, because Prepare shows the licence error while the form is being
    // built.
    ui.answer(mrOk);
    TFormMain form(places.placesFor(dist));
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_TRUE(ui.requests()[0].text.contains(u"License.txt"_qs));
    // MB_OK | MB_ICONSTOP is the style the exception display uses.
    EXPECT_EQ(ui.requests()[0].flags, MB_OK | MB_ICONSTOP);
    // The caption is set before the licence is read, so it survives the failure.
    EXPECT_EQ(form.windowTitle(), u"Quillgate 1.4 for Delphi 3 Installation"_qs);
    EXPECT_TRUE(form.edDirectory->text().isEmpty());
}

TEST_F(FormMain, BrowseStartsAtTheTypedFolderAndRestoresTheCurrentDirectory)
{
    TFormMain form(places.placesFor(places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs)));
    const QString current = QDir::currentPath();
    QString started;
    // Records where the folder dialog starts, and changes the current directory as a real dialog
    // might.
    ui.answerWith([&](const UiRequest &r) {
        started = r.value;
        QDir::setCurrent(places.root()); // as a folder dialog may do
        return UiAnswer{mrOk, places.programFiles(), {}};
    });
    form.edDirectory->setText(places.windowsDir());
    form.BtnBrowseClick();
    // An existing typed folder is used as the starting point.
    EXPECT_EQ(started, places.windowsDir());
    EXPECT_EQ(form.edDirectory->text(), places.programFiles());
    EXPECT_EQ(QDir::currentPath(), current);

    // A folder that does not exist: start in the program-files folder;
    // cancelling changes nothing.
    form.edDirectory->setText(places.path(u"nowhere"_qs));
    ui.answerWith([&](const UiRequest &r) {
        started = r.value;
        QDir::setCurrent(places.root());
        return UiAnswer{mrCancel, {}, {}};
    });
    form.BtnBrowseClick();
    // A missing folder falls back to the program-files folder, with its trailing separator.
    EXPECT_EQ(started, places.programFiles() + u'/');
    // Cancelling leaves the typed text unchanged.
    EXPECT_EQ(form.edDirectory->text(), places.path(u"nowhere"_qs));
    EXPECT_EQ(QDir::currentPath(), current);
}

TEST_F(FormMain, BrowseToANewFolderAsksBeforeMakingIt)
{
    TFormMain form(places.placesFor(places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs)));
    const QString fresh = places.path(u"new/Quillgate"_qs);
    // The first queued answer feeds the folder dialog; the second answers the "create it?"
    // question.
    ui.answerText(fresh);
    ui.answer(mrNo);
    form.BtnBrowseClick();
    // Answering No creates nothing and keeps the default directory.
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(form.edDirectory->text(), places.programFiles() + u"/Quillgate Delphi 3"_qs);

    ui.answerText(fresh);
    ui.answer(mrYes);
    form.BtnBrowseClick();
    // Answering Yes creates the nested folder, including its missing parent.
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(form.edDirectory->text(), fresh);
    EXPECT_EQ(ui.messageTexts(), (QStringList{u"The specified directory does not exist. Create it?"_qs,
                                              u"The specified directory does not exist. Create it?"_qs}));
}

TEST_F(FormMain, AnErrorLeavesTheDialogOpenForAnotherTry)
{
    TFormMain form(places.placesFor(places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs)));
    // Shown, so that visibility shows whether OK closed the dialog.
    form.show();
    form.edDirectory->clear();
    ui.answer(mrOk);
    // An empty directory fails with "Unable to create directory." and the dialog stays.
    form.btnOk->click();
    EXPECT_EQ(ui.messageTexts(), (QStringList{u"Unable to create directory."_qs}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Installed());

    form.edDirectory->setText(places.path(u"inst"_qs));
    ui.answer(mrOk);
    form.btnOk->click();
    // Index 1, because the first failure's message is still in the record.
    ASSERT_EQ(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[1].text, u"Installation Completed"_qs);
    EXPECT_EQ(ui.requests()[1].caption, u"Setup"_qs);
    EXPECT_EQ(ui.requests()[1].flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(form.Installed());
    EXPECT_FALSE(form.isVisible());
    // accept() hides the dialog and records Accepted as its result.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The add-in library was copied into the chosen folder.
    EXPECT_TRUE(QFileInfo::exists(places.path(u"inst/VssD3.so"_qs)));
}

TEST_F(FormMain, AFailedCopyIsShownTheDialogStaysOpenAndTheFieldShowsTheAbsoluteFolder)
{
    TFormMain form(places.placesFor(places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs)));
    form.show();
    const QString target = places.programFiles() + u"/Quillgate Here"_qs;
    // A folder sitting where the installed add-in goes makes its replacement fail.
    QDir().mkpath(target + u"/QGTD3.so/in the way"_qs);
    // A relative name, which TInstall resolves under the program-files folder.
    form.edDirectory->setText(u"Quillgate Here"_qs);
    ui.answer(mrOk);
    form.btnOk->click();
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].startsWith(u"Setup could not install these files into "_qs + target))
        << ui.messageTexts()[0].toStdString();
    EXPECT_TRUE(ui.messageTexts()[0].contains(u"\nQGTD3.so: "_qs));
    EXPECT_EQ(ui.requests()[0].flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Installed());
    EXPECT_EQ(form.edDirectory->text(), target);
    // Because a copy failed, the IDE's settings key was never written.
    EXPECT_FALSE(test::keyExists(Hive::CurrentUser, u"Software\\Tessaline\\Quillgate\\Delphi\\3.0"_qs));
}

TEST_F(FormMain, AFolderWithoutAnAddinLibraryInstallsNothing)
{
    const QString dist = places.makeDistribution(u"dist"_qs, u"VssD3.so"_qs);
    QFile::remove(dist + u"/VssD3.so"_qs);
    TFormMain form(places.placesFor(dist));
    // With the library gone, the kind has code 10 and an empty LibraryName.
    EXPECT_EQ(form.Kind().KindCode, 10);
    form.edDirectory->setText(places.path(u"inst"_qs));
    ui.answer(mrOk);
    // Called directly; the form is never shown in this test.
    form.BtnOkClick();
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].startsWith(u"There is no add-in library (Vss*.so)"_qs));
    EXPECT_FALSE(form.Installed());
    // The check runs before TInstall, so the target folder is never made.
    EXPECT_FALSE(QFileInfo::exists(places.path(u"inst"_qs)));
}

} // namespace
} // namespace qgt::setup

// Sharing from the SourceSafe menu in the IDE host with the real add-in and
// database: "S&hare From SourceSafe..." opens the share window for the bound
// project, a file of another SourceSafe project is shared into it, and a
// check-in by another user through the bound project shows in the other.
#include "NotifierTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

namespace qgt::notifier::test {
namespace {

class ShareInIde : public FollowIdeTest {
protected:
    void SetUp() override
    {
        FollowIdeTest::SetUp();
        putDemoInSourceSafe();
        const QString lib = dir.filePath(u"lib/Strings.pas"_qs);
        QDir().mkpath(dir.filePath(u"lib"_qs));
        writeText(lib, "unit Strings;\n");
        addToDatabase(u"$/Lib"_qs, lib);
        startIde(qgt::ide::Personality::delphi3());
        ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
        poll();
    }

    static QTreeWidgetItem *child(QTreeWidgetItem *node, const QString &text)
    {
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == text)
                return node->child(i);
        return nullptr;
    }
};

TEST_F(ShareInIde, ShareFromSourceSafeSharesAFileOfAnotherProjectIntoTheBoundOne)
{
    QString withLine;
    QString shareLine;
    onNextDialog([&](QDialog *dialog) {
        withLine = dialog->findChild<QLabel *>(u"lblWithSpec"_qs)->text();
        auto *tree = dialog->findChild<QTreeWidget *>(u"tvProjects"_qs);
        QTreeWidgetItem *lib = child(tree->topLevelItem(0), u"Lib"_qs);
        ASSERT_NE(lib, nullptr);
        tree->setCurrentItem(lib);
        auto *files = dialog->findChild<QListWidget *>(u"lbFileList"_qs);
        ASSERT_EQ(files->count(), 1);
        files->item(0)->setSelected(true);
        shareLine = dialog->findChild<QLabel *>(u"lblShareSpec"_qs)->text();
        click(dialog, u"btnShare"_qs);
        click(dialog, u"btnCancel"_qs);
    });
    QString question;
    bool recurseEnabled = true;
    ui.answerWith([&](const qgt::vcl::UiRequest &request) {
        qgt::vcl::UiAnswer answer;
        EXPECT_EQ(request.kind, qgt::vcl::UiRequest::ShowModal);
        if (!request.dialog)
            return answer;
        question = request.dialog->findChild<QLabel *>(u"lblMsg"_qs)->text();
        recurseEnabled = request.dialog->findChild<QCheckBox *>(u"ChkBoxRecurse"_qs)->isEnabled();
        click(request.dialog, u"BtnYes"_qs);
        answer.result = qgt::vcl::UiAnswer::kUseDialogResult;
        return answer;
    });
    QAction *share = item(u"QGTMnuShare"_qs);
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(share->isEnabled()) << "the project is bound";
    share->trigger();
    QApplication::processEvents();

    EXPECT_EQ(dialogClasses, QStringList{u"TFrmShare"_qs}) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(withLine, u"$/Demo"_qs);
    EXPECT_EQ(shareLine, u"/Lib/Strings.pas"_qs);
    EXPECT_EQ(question, u"Do you want to share /Lib/Strings.pas with $/Demo ?"_qs);
    EXPECT_FALSE(recurseEnabled);
    EXPECT_EQ(ui.pendingAnswers(), 0u);

    // Another user changes the file through the bound project with SS; the
    // other project has the change.
    QDir().mkpath(otherFile(QString()));
    otherSs({u"Checkout"_qs, u"$/Demo/Strings.pas"_qs, u"-GL"_qs + otherFile(QString())});
    QFile::setPermissions(otherFile(u"Strings.pas"_qs), QFile::ReadOwner | QFile::WriteOwner);
    writeText(otherFile(u"Strings.pas"_qs), "unit Strings;\n{ changed through Demo }\n");
    otherSs({u"Checkin"_qs, u"$/Demo/Strings.pas"_qs, u"-GL"_qs + otherFile(QString()), u"-CThrough Demo"_qs});
    EXPECT_EQ(admin()->LookUpItem(u"$/Lib/Strings.pas"_qs)->LatestVersion(), 2);
    EXPECT_TRUE(otherSs({u"History"_qs, u"$/Lib/Strings.pas"_qs}).contains(u"Through Demo"_qs));
}

} // namespace
} // namespace qgt::notifier::test

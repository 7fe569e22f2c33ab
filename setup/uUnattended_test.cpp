#include "uUnattended.h"

#include "SetupTestSupport.h"
#include "vcl/Exception.h"

#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qgt::setup {
namespace {

using namespace qgt::vcl;

// A dialog with one field and a button that accepts it when the field says so.
class SmallDialog : public QDialog {
public:
    SmallDialog()
    {
        edit = new QLineEdit(this);
        edit->setObjectName(u"edName"_qs);
        auto *button = new QPushButton(u"Go"_qs, this);
        button->setObjectName(u"btnGo"_qs);
        hidden = new QPushButton(u"Hidden"_qs, this);
        hidden->setObjectName(u"btnHidden"_qs);
        hidden->hide();
        connect(button, &QPushButton::clicked, this, [this] {
            if (edit->text() == u"yes")
                accept();
        });
        resize(200, 80);
    }
    QLineEdit *edit;
    QPushButton *hidden;
};

TEST(UnattendedAnswers, AnswersMessagesInOrderAndPrintsThem)
{
    QString printed;
    QTextStream out(&printed);
    UnattendedAnswers answers(out);
    answers.Parse(u"# a comment\n\nanswer yes no\nanswer 7\n"_qs);
    EXPECT_EQ(messageBox(u"First?"_qs, u"Uninstall"_qs, MB_YESNO | MB_ICONQUESTION), mrYes);
    EXPECT_EQ(messageBox(u"Second?"_qs, u"Uninstall"_qs, MB_YESNO), mrNo);
    EXPECT_EQ(messageBox(u"Third?"_qs, u"Uninstall"_qs, MB_YESNO), 7);
    // Nobody foresaw these: No for a question, OK for a plain box.
    EXPECT_EQ(messageBox(u"Fourth?"_qs, u"Uninstall"_qs, MB_YESNO), mrNo);
    EXPECT_EQ(messageBox(u"Done\r\nreally"_qs, u"Setup"_qs, MB_OK | MB_ICONINFORMATION), mrOk);
    EXPECT_EQ(printed, u"message: Uninstall: First?\nmessage: Uninstall: Second?\nmessage: Uninstall: Third?\n"
                       u"message: Uninstall: Fourth?\nunanswered, taking no\nmessage: Setup: Done\\r\\nreally\n"_qs);
}

TEST(UnattendedAnswers, AnswersTheFolderChooser)
{
    QString printed;
    QTextStream out(&printed);
    UnattendedAnswers answers(out);
    answers.Parse(u"folder \"/tmp/Program Files/Q\"\n"_qs);
    EXPECT_EQ(selectFolder(u"Install Directory"_qs, u"/start"_qs), u"/tmp/Program Files/Q"_qs);
    EXPECT_EQ(selectFolder(u"Install Directory"_qs, u"/start"_qs), QString());
    EXPECT_TRUE(printed.contains(u"folder: Install Directory: /start\nunanswered, taking cancel\n"_qs));
}

TEST(UnattendedAnswers, WorksTheDialogsControlsInOrder)
{
    qgt::test::TempRegistry registry;
    const QString picture = registry.path() + u"/dialog.png"_qs;
    QString printed;
    QTextStream out(&printed);
    UnattendedAnswers answers(out);
    answers.Parse(u"dialog-text edName no\ndialog-click btnGo\ndialog-text edName yes\n"
                  u"dialog-screenshot "_qs
                  + picture + u"\ndialog-click btnGo\n"_qs);
    SmallDialog dialog;
    EXPECT_EQ(showModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.edit->text(), u"yes"_qs);
    EXPECT_EQ(QImage(picture).size(), dialog.size());
    EXPECT_TRUE(answers.failure().isEmpty());
    EXPECT_EQ(printed, u"dialog: QDialog\nscreenshot QDialog "_qs + picture + u'\n');
}

TEST(UnattendedAnswers, AnActionAUserCouldNotDoCancelsTheDialogAndIsReported)
{
    QString printed;
    QTextStream out(&printed);
    UnattendedAnswers answers(out);
    answers.Parse(u"dialog-text edName yes\ndialog-click btnHidden\ndialog-click btnGo\n"_qs);
    SmallDialog dialog;
    EXPECT_EQ(showModal(&dialog), QDialog::Rejected);
    EXPECT_EQ(answers.failure(), u"line 2: button btnHidden of dialog QDialog is hidden"_qs);
}

TEST(UnattendedAnswers, WrongLinesAreErrorsNamingTheLine)
{
    QString printed;
    QTextStream out(&printed);
    for (const char *text : {"answer maybe", "dialog-click", "folder a b", "jump now", "answer"}) {
        UnattendedAnswers answers(out);
        try {
            answers.Parse(u"# first\n"_qs + QLatin1String(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const vcl::Exception &e) {
            EXPECT_TRUE(e.message().startsWith(u"line 2: "_qs)) << e.message().toStdString();
        }
    }
}

TEST(UnattendedAnswers, SplitsQuotedArguments)
{
    EXPECT_EQ(vcl::splitScriptLine(u"dialog-text edDirectory \"/tmp/a b/\"  x"_qs),
              (QStringList{u"dialog-text"_qs, u"edDirectory"_qs, u"/tmp/a b/"_qs, u"x"_qs}));
    EXPECT_EQ(vcl::splitScriptLine(u"dialog-text edDirectory \"\""_qs),
              (QStringList{u"dialog-text"_qs, u"edDirectory"_qs, QString()}));
}

} // namespace
} // namespace qgt::setup

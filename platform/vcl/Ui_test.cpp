#include "TestSupport.h"
#include "vcl/Application.h"
#include "vcl/Hourglass.h"
#include "vcl/Ui.h"

#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace qgt::vcl;
using qgt::test::RecordingResponder;

TEST(UiSeam, MessageBoxesReachTheResponderWithTextCaptionAndFlags)
{
    RecordingResponder responder;
    responder.answer(mrYes);
    EXPECT_EQ(messageBox(QStringLiteral("Check out?"), QStringLiteral("Quillgate"), MB_YESNO | MB_ICONQUESTION), mrYes);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].caption, QStringLiteral("Quillgate"));
    EXPECT_EQ(responder.requests()[0].flags, 36);
    EXPECT_EQ(responder.messageTexts(), QStringList{QStringLiteral("Check out?")});
    EXPECT_EQ(responder.unexpectedCount(), 0);
}

TEST(UiSeam, AnUnforeseenQuestionIsCancelledAndCounted)
{
    RecordingResponder responder;
    EXPECT_EQ(messageBox(QStringLiteral("?"), QStringLiteral("Quillgate"), MB_YESNO), mrCancel);
    EXPECT_EQ(responder.unexpectedCount(), 1);
}

TEST(UiSeam, AModalDialogCanBeWorkedThroughItsOwnButtons)
{
    RecordingResponder responder;
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrOk); });
    responder.answerWith([](const UiRequest &request) {
        request.dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        UiAnswer answer;
        answer.result = UiAnswer::kUseDialogResult;
        return answer;
    });
    EXPECT_EQ(showModal(&dialog), mrOk);
    EXPECT_EQ(responder.requests().at(0).dialogClass, QStringLiteral("QDialog"));
}

TEST(UiSeam, InputAndFileQuestionsCarryTheirAnswers)
{
    RecordingResponder responder;
    responder.answerText(QStringLiteral("/db/new"));
    responder.answerFiles({QStringLiteral("/p/a.pas"), QStringLiteral("/p/b.pas")});
    responder.answer(mrCancel);
    QString value = QStringLiteral("initial");
    EXPECT_TRUE(inputQuery(QStringLiteral("New Database"), QStringLiteral("Path"), value));
    EXPECT_EQ(value, QStringLiteral("/db/new"));
    EXPECT_EQ(openFiles(QStringLiteral("Add"), QStringLiteral("/p"), QStringLiteral("Units|*.pas"), true).size(), 2);
    EXPECT_TRUE(selectFolder(QStringLiteral("Folder"), QStringLiteral("/")).isEmpty());
}

TEST(UiSeam, TheColourChooserHandsOverTheStartColourAndTakesTheChosenOne)
{
    RecordingResponder responder;
    responder.answerText(QStringLiteral("#00ff80"));
    responder.answer(mrCancel);
    responder.answerText(QStringLiteral("not a colour"));
    QColor color(255, 0, 0);
    EXPECT_TRUE(chooseColor(QStringLiteral("Color"), color));
    EXPECT_EQ(color, QColor(0, 255, 128));
    EXPECT_FALSE(chooseColor(QStringLiteral("Color"), color));
    EXPECT_FALSE(chooseColor(QStringLiteral("Color"), color)) << "an answer that names no colour changes nothing";
    EXPECT_EQ(color, QColor(0, 255, 128));
    ASSERT_EQ(responder.requests().size(), 3u);
    EXPECT_EQ(responder.requests()[0].kind, UiRequest::ChooseColor);
}

TEST(UiSeam, VclFiltersBecomeQtFilters)
{
    EXPECT_EQ(toQtFilter(QStringLiteral("Delphi Files|*.pas;*.dfm;*.dpr|All Files|*.*")),
              QStringLiteral("Delphi Files (*.pas *.dfm *.dpr);;All Files (*)"));
}

TEST(Hourglass, IsRestoredHoweverTheScopeEnds)
{
    EXPECT_FALSE(HourglassGuard::active());
    try {
        HourglassGuard outer;
        HourglassGuard inner;
        EXPECT_TRUE(HourglassGuard::active());
        throw std::runtime_error("failure");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(HourglassGuard::active());
}

TEST(ApplicationObject, ExceptionsGoToTheEventOrElseToAStopBox)
{
    Application &app = Application::instance();
    app.setTitle(QStringLiteral("IDE"));
    RecordingResponder responder;
    responder.answer(mrOk);
    app.handleException(nullptr, std::make_exception_ptr(std::runtime_error("Disk full")));
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text, QStringLiteral("Disk full."));
    EXPECT_EQ(responder.requests()[0].flags, MB_ICONSTOP);

    QString seen;
    app.setOnException([&seen](QObject *, std::exception_ptr error) { seen = Application::messageOf(error); });
    app.handleException(nullptr, std::make_exception_ptr(std::runtime_error("Other")));
    app.setOnException({});
    EXPECT_EQ(seen, QStringLiteral("Other"));
    EXPECT_EQ(responder.requests().size(), 1u);
}

#include "dialogs/uQGTHintManager.h"

#include "core/SingletonTestSupport.h"
#include "dialogs/uQGTForm.h"
#include "dialogs/uQGTHintWindow.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "vcl/HintDriver.h"
#include "vcl/HintWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using qgt::vcl::Application;
using qgt::vcl::HintDriver;
using qgt::vcl::HintInfo;

// The IDE's own hint handler: records what reached it.
struct HostHandler {
    QStringList texts;
    Application::ShowHintEvent event()
    {
        return [this](QString &text, bool &, HintInfo &) { texts << text; };
    }
};

class TFrmHintProbe : public TQGTForm {
public:
    explicit TFrmHintProbe(QWidget *owner = nullptr) : TQGTForm(owner)
    {
        button = new QPushButton(QStringLiteral("O&K"), this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(button);
    }
    QPushButton *button;
};

class HintRouting : public FreshSingletonsTest {
protected:
    void SetUp() override
    {
        FreshSingletonsTest::SetUp();
        Application::instance().setOnShowHint(host.event());
    }
    void TearDown() override
    {
        FinalizeSingletons();
        HintDriver::CancelHint();
        Application::instance().setOnShowHint(nullptr);
        FreshSingletonsTest::TearDown();
    }
    // Asks for the hint of `control` as a resting mouse would.
    bool hover(QWidget *control)
    {
        return HintDriver::ActivateHint(control, control->mapToGlobal(control->rect().center()));
    }

    HostHandler host;
};

TEST_F(HintRouting, aControlOfAnAddInFormShowsItsHintInTheBalloon)
{
    TQGTHintManager::_Instance();
    auto form = TQGTForm::Make<TFrmHintProbe>();
    form->button->setToolTip(QStringLiteral("Perform the operation and close this window"));
    form->show();
    ASSERT_TRUE(hover(form->button));
    qgt::vcl::THintWindow *window = HintDriver::ShownHintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClassName(), QStringLiteral("TQGTHelpHintWindow"));
    EXPECT_EQ(window->HintText(), QStringLiteral("Perform the operation and close this window"));
    EXPECT_TRUE(host.texts.isEmpty()) << "the form took charge";
}

TEST_F(HintRouting, numberHintsOtherThanZeroShowNothing)
{
    TQGTHintManager::_Instance();
    auto form = TQGTForm::Make<TFrmHintProbe>();
    form->show();
    struct Case {
        QString hint;
        bool shown;
    };
    for (const Case &c :
         {Case{QStringLiteral("42"), false}, Case{QStringLiteral("-7"), false}, Case{QStringLiteral("0"), true},
          Case{QStringLiteral("Select/Clear all checkboxes"), true}, Case{QStringLiteral("42 files"), true}}) {
        HintDriver::CancelHint();
        form->button->setToolTip(c.hint);
        EXPECT_EQ(hover(form->button), c.shown) << c.hint.toStdString();
        const qgt::vcl::THintWindow *window = HintDriver::ShownHintWindow();
        EXPECT_EQ(window ? window->HintText() : QString(), c.shown ? c.hint : QString());
    }
}

TEST_F(HintRouting, withShowHintsOffAddInFormsShowNoHintsButHostControlsStillDo)
{
    QGTRegFactory().CreateOptionsSettings()->WriteShowHints(false);
    TQGTHintManager::_Instance();
    auto form = TQGTForm::Make<TFrmHintProbe>();
    form->button->setToolTip(QStringLiteral("Perform the operation and close this window"));
    form->show();
    EXPECT_FALSE(hover(form->button));
    EXPECT_EQ(HintDriver::ShownHintWindow(), nullptr);
    EXPECT_TRUE(host.texts.isEmpty());

    QWidget ideWindow;
    auto *ideButton = new QPushButton(&ideWindow);
    ideButton->setToolTip(QStringLiteral("Run|Compiles and runs the project"));
    ideWindow.show();
    EXPECT_TRUE(hover(ideButton));
    EXPECT_EQ(host.texts, QStringList{QStringLiteral("Run")});
    EXPECT_EQ(HintDriver::ShownHintWindow()->ClassName(), QStringLiteral("qgt::vcl::THintWindow"));
}

// An IDE editor window, found by its class name, with the editor hook.
class TEditWindow : public QWidget {
    Q_OBJECT
public:
    TEditWindow()
    {
        statusBar = new QWidget(this);
        statusBar->setToolTip(QStringLiteral("status"));
    }
    QWidget *statusBar;
};

class EditorHookDouble : public QObject, public IEditorHintHandler {
public:
    explicit EditorHookDouble(QObject *owner, bool takes) : QObject(owner), m_takes(takes)
    {
        setObjectName(QStringLiteral("EditorHookComp"));
    }
    bool EditorShowHint(QString &text, bool &, HintInfo &info) override
    {
        asked << info.hintControl.data();
        if (m_takes) {
            text = QStringLiteral("Spec: $/Quill/Main.pas");
            info.hintWindowClass = QStringLiteral("TQGTHintWindow");
        }
        return m_takes;
    }
    QList<QWidget *> asked;

private:
    bool m_takes;
};

TEST_F(HintRouting, editorWindowHintsGoToTheEditorHookFirst)
{
    TQGTHintManager::_Instance();
    struct Case {
        bool takes;
        QStringList hostTexts;
        QString windowClass;
        QString text;
    };
    const Case cases[] = {
        {true, {}, QStringLiteral("TQGTHintWindow"), QStringLiteral("Spec: $/Quill/Main.pas")},
        {false, {QStringLiteral("status")}, QStringLiteral("qgt::vcl::THintWindow"), QStringLiteral("status")},
    };
    for (const Case &c : cases) {
        host.texts.clear();
        TEditWindow editor;
        auto *hook = new EditorHookDouble(&editor, c.takes);
        editor.show();
        EXPECT_TRUE(hover(editor.statusBar));
        ASSERT_EQ(hook->asked.size(), 1);
        EXPECT_EQ(hook->asked[0], editor.statusBar);
        EXPECT_EQ(host.texts, c.hostTexts);
        ASSERT_NE(HintDriver::ShownHintWindow(), nullptr);
        EXPECT_EQ(HintDriver::ShownHintWindow()->ClassName(), c.windowClass);
        EXPECT_EQ(HintDriver::ShownHintWindow()->HintText(), c.text);
    }
}

TEST_F(HintRouting, shutDownRestoresTheHandlerThatWasThereBefore)
{
    TQGTHintManager::_Instance();
    EXPECT_TRUE(qgt::vcl::IsHintWindowClassRegistered(QStringLiteral("TQGTHelpHintWindow")));
    FinalizeSingletons();
    EXPECT_FALSE(qgt::vcl::IsHintWindowClassRegistered(QStringLiteral("TQGTHelpHintWindow")));

    // The form's controls now reach the host's handler directly.
    auto form = TQGTForm::Make<TFrmHintProbe>();
    form->button->setToolTip(QStringLiteral("plain"));
    form->show();
    EXPECT_TRUE(hover(form->button));
    EXPECT_EQ(host.texts, QStringList{QStringLiteral("plain")});
    EXPECT_EQ(HintDriver::ShownHintWindow()->ClassName(), QStringLiteral("qgt::vcl::THintWindow"));
}

TEST_F(HintRouting, theOwnerIsTheNearestFormNotTheOutermostWindow)
{
    auto outer = TQGTForm::Make<TFrmHintProbe>();
    auto *panel = new TFrmHintProbe(outer.get());
    panel->setWindowFlags(Qt::Widget);
    EXPECT_EQ(TQGTHintManager::OwnerOf(panel->button), panel);
    EXPECT_EQ(TQGTHintManager::OwnerOf(outer->button), outer.get());
    EXPECT_EQ(TQGTHintManager::OwnerOf(outer.get()), nullptr);
}

TEST_F(HintRouting, aScrollAreaViewportAsksForTheHintOfTheWholeControl)
{
    std::vector<QWidget *> controls;
    Application::instance().setOnShowHint(
        [&](QString &, bool &, HintInfo &info) { controls.push_back(info.hintControl); });
    QListWidget list;
    list.setToolTip(QStringLiteral("files"));
    list.show();
    HintDriver::ActivateHint(list.viewport(), list.viewport()->mapToGlobal(QPoint(5, 5)));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0], &list);
}

} // namespace

#include "uQGTHintManager_test.moc"

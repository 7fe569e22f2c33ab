/*
 * Exercises TQGTForm's placement handling against the settings store, using a probe form that
 * keeps one extra value, "Splitter". Each test starts from fresh singletons. The fixture reads and
 * writes the "TQGTForm" subkey of the "Window" section directly, and that is where the probe's
 * placement lands in these tests. The cases cover reopening where a form was closed, the maximised
 * state together with its normal size, negative positions, plain deletion, owned forms, the house
 * look, modal showing and hint handling.
 */
#include "dialogs/uQGTForm.h"

#include "core/SingletonTestSupport.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uQGTRegistry.h"
#include "settings/uRegOptions.h"
#include "settings/uRegWindow.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A dialog with one extra stored value, as dialogs with splitters have.
class TFrmPlacementProbe : public TQGTForm {
public:
    // This resize gives the designed 320x200 size, which stays when nothing is stored.
    explicit TFrmPlacementProbe(QWidget *owner = nullptr) : TQGTForm(owner) { resize(320, 200); }
    int splitter = 50;
    int loads = 0;

    void LoadWindowSettings() override
    {
        // The base placement loads first and the extra value after it, the order the header asks
        // of overrides.
        TQGTForm::LoadWindowSettings();
        splitter = ReadWindowValue(QStringLiteral("Splitter"), splitter);
        ++loads;
    }
    void SaveWindowSettings() override
    {
        // The extra value is written before the base stores the placement; BeforeDestruction calls
        // this most derived override.
        WriteWindowValue(QStringLiteral("Splitter"), splitter);
        TQGTForm::SaveWindowSettings();
    }
};

class FormPlacement : public FreshSingletonsTest {
protected:
    // A stored value of the probe's section, read without making a form
    // (whose destruction would store its own placement).
    int stored(const QString &name, int fallback = -12345)
    {
        // The default fallback of -12345 lets a test tell a value that was never stored from a
        // stored one.
        std::unique_ptr<TQGTRegistry> registry = QGTRegFactory().CreateRegistry(QStringLiteral("Window"));
        registry->SetSubKey(QStringLiteral("TQGTForm"));
        return registry->ReadInteger(name, fallback);
    }
    void store(const QString &name, int value)
    {
        std::unique_ptr<TQGTRegistry> registry = QGTRegFactory().CreateRegistry(QStringLiteral("Window"));
        registry->SetSubKey(QStringLiteral("TQGTForm"));
        registry->WriteInteger(name, value);
    }
};

TEST_F(FormPlacement, aFormReopensWhereTheLastOneWasClosed)
{
    {
        // The form dies at the end of the inner block, so its pointer's deleter saves the geometry
        // and the splitter before the next form is made.
        auto form = TQGTForm::Make<TFrmPlacementProbe>();
        form->setGeometry(140, 90, 410, 260);
        form->splitter = 77;
    }
    EXPECT_EQ(stored(QStringLiteral("Width")), 410);
    // State 0 stands for a normal window; the maximised case below expects 2.
    EXPECT_EQ(stored(QStringLiteral("State")), 0);

    auto again = TQGTForm::Make<TFrmPlacementProbe>();
    EXPECT_EQ(again->size(), QSize(410, 260));
    EXPECT_EQ(again->pos(), QPoint(140, 90));
    EXPECT_EQ(again->splitter, 77) << "the subclass's own value came back too";
    // Make runs LoadWindowSettings exactly once.
    EXPECT_EQ(again->loads, 1);
}

TEST_F(FormPlacement, aFormClosedMaximisedReopensMaximisedWithItsEarlierNormalSize)
{
    {
        auto form = TQGTForm::Make<TFrmPlacementProbe>();
        // This first form leaves the normal geometry of 430x280 at (60, 70) in the store.
        form->setGeometry(60, 70, 430, 280);
    }
    {
        auto form = TQGTForm::Make<TFrmPlacementProbe>();
        // The form is shown and the events processed so that the maximised state is in effect when
        // the deleter saves.
        form->show();
        form->setWindowState(Qt::WindowMaximized);
        QApplication::processEvents();
    }
    EXPECT_EQ(stored(QStringLiteral("State")), 2);
    EXPECT_EQ(stored(QStringLiteral("Width")), 430) << "the normal size survives";
    EXPECT_EQ(stored(QStringLiteral("Height")), 280);

    // LoadWindowSettings sees State 2 and applies the stored normal geometry before the placement,
    // so un-maximising gives back 430x280.
    auto again = TQGTForm::Make<TFrmPlacementProbe>();
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    again->show();
    QApplication::processEvents();
    again->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_EQ(again->size(), QSize(430, 280));
}

TEST_F(FormPlacement, aNegativeStoredLeftOrTopOpensAtZeroOnThatAxis)
{
    struct Case {
        int left, top;
        QPoint expected;
    };
    // Each case stores a full placement with State 0, and only the negative coordinate should
    // become 0; for example (-50, 40) opens at (0, 40).
    for (const Case &c : {Case{-50, 40, QPoint(0, 40)}, Case{30, -8, QPoint(30, 0)}, Case{-1, -1, QPoint(0, 0)}}) {
        store(QStringLiteral("State"), 0);
        store(QStringLiteral("Left"), c.left);
        store(QStringLiteral("Top"), c.top);
        store(QStringLiteral("Width"), 300);
        store(QStringLiteral("Height"), 200);
        // The temporary form is destroyed at the end of this statement and saves its own
        // placement, which is why every iteration stores all five values again first.
        EXPECT_EQ(TQGTForm::Make<TFrmPlacementProbe>()->pos(), c.expected) << c.left << "," << c.top;
    }
}

TEST_F(FormPlacement, missingValuesKeepTheDesignedSize)
{
    // With nothing stored, the constructor's size and the splitter's initial value remain.
    auto form = TQGTForm::Make<TFrmPlacementProbe>();
    EXPECT_EQ(form->size(), QSize(320, 200));
    EXPECT_EQ(form->splitter, 50);
}

TEST_F(FormPlacement, aFormDeletedPlainlyStillSavesItsPlacement)
{
    // The form is made with new and deleted plainly, so AfterConstruction is called by hand and
    // only ~TQGTForm saves, storing the base placement.
    auto *form = new TFrmPlacementProbe();
    form->AfterConstruction();
    form->setGeometry(10, 20, 333, 222);
    delete form;
    EXPECT_EQ(stored(QStringLiteral("Width")), 333);
}

TEST_F(FormPlacement, ownedFormsSaveTheirSettingsWithTheirOwner)
{
    class TFrmInner : public TQGTForm {
    public:
        using TQGTForm::TQGTForm;
        bool saved = false;
        void SaveWindowSettings() override { saved = true; }
    };
    auto outer = TQGTForm::Make<TFrmPlacementProbe>();
    // The inner form is parented to the outer one, so BeforeDestruction finds it among the outer
    // form's children.
    auto *inner = new TFrmInner(outer.get());
    // When the deleter later calls BeforeDestruction again, nothing is saved twice, because each
    // form has its saved flag set.
    outer->BeforeDestruction();
    EXPECT_TRUE(inner->saved);
}

TEST_F(FormPlacement, formsUseTheHouseLook)
{
    auto form = TQGTForm::Make<TFrmPlacementProbe>();
    // 11 pixels is the house font's height.
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowSystemMenuHint);
    // The flags set in the constructor name only the title, the system menu and the close button,
    // so no maximise button appears.
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(FormPlacement, showModalGoesThroughTheUiSeam)
{
    // The responder records each UI request and answers mrOk instead of showing a window.
    qgt::test::RecordingResponder responder;
    responder.answer(qgt::vcl::mrOk);
    auto form = TQGTForm::Make<TFrmPlacementProbe>();
    form->setWindowTitle(QStringLiteral("Probe"));
    EXPECT_EQ(form->ShowModal(), qgt::vcl::mrOk);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].kind, qgt::vcl::UiRequest::ShowModal);
    EXPECT_EQ(responder.requests()[0].caption, QStringLiteral("Probe"));
}

TEST_F(FormPlacement, showHintsIsReadOnceWhenTheFormIsMade)
{
    // The option is written before the form is made, because the constructor reads it.
    QGTRegFactory().CreateOptionsSettings()->WriteShowHints(false);
    auto form = TQGTForm::Make<TFrmPlacementProbe>();
    EXPECT_FALSE(form->ShowHints());
    QGTRegFactory().CreateOptionsSettings()->WriteShowHints(true);
    // A later change does not reach a form that already exists.
    EXPECT_FALSE(form->ShowHints());
    EXPECT_TRUE(TQGTForm::Make<TFrmPlacementProbe>()->ShowHints());
}

TEST_F(FormPlacement, doShowHintShowsTheStatusTextInASimpleStatusBar)
{
    auto form = TQGTForm::Make<TFrmPlacementProbe>();
    auto *button = new QPushButton(form.get());
    auto *bar = new TStatusBar(form.get());
    // DoShowHint looks the bar up by this name and writes to it only when the bar is a simple
    // panel and the text is not empty.
    bar->setObjectName(QStringLiteral("sbarStatus"));
    bar->setSimplePanel(true);
    // A text that is not a whole number is kept as it is and not cleared.
    QString text = QStringLiteral("Perform the operation and close this window");
    bool canShow = true;
    qgt::vcl::HintInfo info;
    info.hintControl = button;
    EXPECT_TRUE(form->DoShowHint(text, canShow, info));
    EXPECT_EQ(bar->simpleText(), text);
    EXPECT_EQ(info.hintWindowClass, QStringLiteral("TQGTHelpHintWindow"));
    EXPECT_EQ(info.hintMaxWidth, 300);
    EXPECT_EQ(info.hideTimeout, qgt::vcl::Application::instance().hintHidePause() + 1000);

    // A control of another window is not this form's business.
    QWidget other;
    auto *foreign = new QPushButton(&other);
    info.hintControl = foreign;
    // DoShowHint returns false before it touches the text, canShow or info.
    EXPECT_FALSE(form->DoShowHint(text, canShow, info));
}

} // namespace

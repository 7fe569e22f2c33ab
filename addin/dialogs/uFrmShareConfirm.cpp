/*
 * Builds and lays out the yes/no share question. The constructor creates the picture, the question
 * label, the two buttons and the recurse check box, enables the box as the caller asks, then sizes
 * every widget around the measured question. buildControls must run before the enable call and
 * arrange, because both use the widgets it creates. ShowConfirm runs the modal loop and only then
 * reads the check box, so the tick is reported whichever way the window closed; reject answers No.
 * Each showing recentres the window on its screen.
 */
#include "uFrmShareConfirm.h"
#include "vcl/Named.h"

#include "dialogs/uQGTFormFactory.h"
#include "vcl/Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// The design: client 350 x 98, picture at the top left, the question beside
// it, the buttons below it and the check box at the bottom left.
constexpr int kDesignHeight = 98;
constexpr int kMargin = 8;
constexpr int kMessageLeft = 54;
constexpr int kMessageTop = 12;
constexpr int kDesignMessageHeight = 26;
constexpr int kButtonsTop = 44;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kCheckBoxTop = 76;
constexpr int kCheckBoxHeight = 17;

using qgt::vcl::named;

} // namespace

// The dialog is created with the application owner as its parent; the caller holds the returned
// pointer.
TQGTFormPtr<TFrmShareConfirm> TQGTFormFactory::CreateShareConfirm(bool recurseAllowed, const QString &text)
{
    return CreateForm<TFrmShareConfirm>(ApplicationOwner(), recurseAllowed, text);
}

TFrmShareConfirm::TFrmShareConfirm(QWidget *owner, bool recurseAllowed, const QString &text) : TQGTForm(owner)
{
    setObjectName(QStringLiteral("FrmShareConfirm"));
    setWindowTitle(QStringLiteral("Source Safe"));
    buildControls();
    // This must follow buildControls, which creates the check box.
    ChkBoxRecurse->setEnabled(recurseAllowed);
    arrange(text);
}

TFrmShareConfirm::~TFrmShareConfirm() = default;

void TFrmShareConfirm::buildControls()
{
    ImageQuestion = named(new QLabel(this), "ImageQuestion");
    ImageQuestion->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    ImageQuestion->setGeometry(kMargin + 2, kMargin + 2, 32, 32);
    lblMsg = named(new QLabel(this), "lblMsg");
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BtnYes = named(new QPushButton(QStringLiteral("&Yes"), this), "BtnYes");
    // Yes is the default button, so Enter answers Yes; with No's autoDefault off, focusing No does
    // not take Enter from Yes.
    BtnYes->setDefault(true);
    BtnNo = named(new QPushButton(QStringLiteral("&No"), this), "BtnNo");
    BtnNo->setAutoDefault(false);
    ChkBoxRecurse = named(new QCheckBox(QStringLiteral("Recurse Directories"), this), "ChkBoxRecurse");
    ChkBoxRecurse->setToolTip(QStringLiteral("Share this project and all sub projects"));
    ChkBoxRecurse->setChecked(false);

    connect(BtnYes, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrYes); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrNo); });
}

void TFrmShareConfirm::arrange(const QString &text)
{
    const int textWidth = lblMsg->fontMetrics().horizontalAdvance(text);
    // Example: a 200 px question gives a 205 px label; an 800 px question is capped at 500 and
    // wraps.
    const int labelWidth = std::min(textWidth + 5, kMaxMessageWidth);
    lblMsg->setText(text);
    // The text is set first because heightForWidth measures the current text; the font height
    // keeps at least one line's height when the wrapped height is smaller.
    const int labelHeight = std::max(lblMsg->heightForWidth(labelWidth), lblMsg->fontMetrics().height());
    lblMsg->setGeometry(kMessageLeft, kMessageTop, labelWidth, labelHeight);

    // A question of more lines than the design has room for pushes the rest
    // down instead of running under the buttons.
    const int shift = std::max(0, labelHeight - kDesignMessageHeight);
    // Example: a 205 px label gives a 305 px window, Yes at 152 - 75 - 7 = 70 and No at 70 + 75 +
    // 5 = 150, since right() is x + width - 1.
    const int windowWidth = labelWidth + 100;
    BtnYes->setGeometry(windowWidth / 2 - kButtonWidth - 7, kButtonsTop + shift, kButtonWidth, kButtonHeight);
    BtnNo->setGeometry(BtnYes->geometry().right() + 1 + 5, kButtonsTop + shift, kButtonWidth, kButtonHeight);
    // The box is never narrower than 130 px, even when its own size hint is smaller.
    const int checkWidth = std::max(ChkBoxRecurse->sizeHint().width(), 130);
    ChkBoxRecurse->setGeometry(kMargin, kCheckBoxTop + shift, checkWidth, kCheckBoxHeight);
    // A dialog border: the user cannot resize it.
    setFixedSize(windowWidth, kDesignHeight + shift);
}

int TFrmShareConfirm::ShowConfirm(bool &recurse)
{
    const int result = ShowModal();
    // This is read after the modal loop ends, whichever button or key closed it.
    recurse = ChkBoxRecurse->isChecked();
    return result;
}

void TFrmShareConfirm::reject() { done(qgt::vcl::mrNo); }

void TFrmShareConfirm::showEvent(QShowEvent *event)
{
    TQGTForm::showEvent(event);
    // Centred on the screen, wherever the last question stood.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The frame geometry includes the title bar, so the whole window is centred and not just
        // its client area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

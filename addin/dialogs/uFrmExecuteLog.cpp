#include "uFrmExecuteLog.h"

#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTFormFactory.h"

#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

TQGTFormPtr<TFrmExecuteLog> TQGTFormFactory::CreateExecuteLog()
{
    return CreateForm<TFrmExecuteLog>(ApplicationOwner());
}

namespace {

// Rows are drawn this far right of their rectangle's left edge.
constexpr int kTextIndent = 2;
// The hint of a long row sits this far above the row, so its text lies
// exactly over the row's own text.
constexpr int kHintLift = 2;

} // namespace

TFrmExecuteLog::TFrmExecuteLog(QWidget *owner) : TQGTForm(owner)
{
    // A sizeable tool window: it sits beside the IDE while files go by.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("FrmExecuteLog"));
    setWindowTitle(QStringLiteral("Log"));
    resize(443, 113);

    lbLog = new TQGTListBox(this);
    lbLog->setObjectName(QStringLiteral("lbLog"));
    lbLog->setCheckBoxes(false);
    lbLog->setHScrollBar(true);
    lbLog->setItemHeight(16);
    lbLog->setListStyle(lbOwnerDrawFixed);
    lbLog->setToolTip(QStringLiteral("The last operation results - Red means an error has occoured"));
    lbLog->setOnDrawItem([this](TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state) {
        drawRow(control, index, canvas, rect, state);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbLog);
}

TFrmExecuteLog::~TFrmExecuteLog() = default;

void TFrmExecuteLog::BeginRun()
{
    ClearLog();
    show();
}

void TFrmExecuteLog::AddOutcome(const QString &line, bool failed)
{
    AddLine(line, failed ? kFailureRow : kSuccessRow);
    ShowLastLine();
}

void TFrmExecuteLog::BringToFront() { raise(); }

void TFrmExecuteLog::EndRun(bool anyFailed)
{
    if (!anyFailed)
        return;
    hide();
    ShowResults(true);
}

void TFrmExecuteLog::ClearLog() { lbLog->clear(); }

int TFrmExecuteLog::AddLine(const QString &text, quint32 marker) { return lbLog->AddRow(text, marker); }

void TFrmExecuteLog::ShowLastLine()
{
    if (lbLog->count() > 0)
        lbLog->scrollToItem(lbLog->item(lbLog->count() - 1));
    lbLog->viewport()->repaint();
    repaint();
}

void TFrmExecuteLog::ShowResults(bool onlyFailures)
{
    if (onlyFailures)
        DropSuccessRows();
    ShowModal();
}

void TFrmExecuteLog::DropSuccessRows()
{
    for (int row = lbLog->count() - 1; row >= 0; --row) {
        if (lbLog->ItemData(row) == kSuccessRow)
            lbLog->DeleteRow(row);
    }
}

QStringList TFrmExecuteLog::LineTexts() const { return lbLog->RowTexts(); }

quint32 TFrmExecuteLog::LineMarker(int row) const { return lbLog->ItemData(row); }

int TFrmExecuteLog::LineCount() const { return lbLog->count(); }

void TFrmExecuteLog::drawRow(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int /*state*/)
{
    // The log has no selection to show: every row sits on the window colour.
    canvas.save();
    canvas.fillRect(rect, control->palette().color(QPalette::Base));
    const QColor text =
        control->ItemData(index) == kFailureRow ? QColor(Qt::red) : control->palette().color(QPalette::Text);
    canvas.setPen(text);
    canvas.setFont(control->font());
    const QRect textRect = rect.adjusted(kTextIndent, 0, 0, 0);
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, control->RowText(index));
    canvas.restore();
}

bool TFrmExecuteLog::DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info)
{
    if (info.hintControl != lbLog)
        return TQGTForm::DoShowHint(hintText, canShow, info);
    const int row = lbLog->ItemAtPos(info.cursorPos);
    if (row < 0) {
        canShow = false;
        return true;
    }
    const QString text = lbLog->RowText(row);
    const int textWidth = lbLog->fontMetrics().horizontalAdvance(text) + kTextIndent;
    // Only rows the list cuts off need a hint; a row that fits says it all.
    if (textWidth <= lbLog->viewport()->width()) {
        canShow = false;
        return true;
    }
    const QRect rowRect = lbLog->ItemRect(row);
    hintText = text;
    canShow = true;
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    info.hintPos = lbLog->mapToGlobal(rowRect.topLeft()) - QPoint(0, kHintLift);
    info.cursorRect = rowRect;
    info.reshowTimeout = info.hideTimeout;
    return true;
}

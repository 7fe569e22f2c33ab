/*
 * Shows two text files side by side as aligned rows coloured by kind of difference. The
 * constructor reads colour and font settings and loads both files into numbered row lists. It
 * applies the difference listing file to those lists, gives each pane one blank entry per row, and
 * builds syntax colouring for both sides; from then on drawRow paints every row from the lists.
 * Changed words of a changed row pair are worked out on first paint and cached per row. An
 * overview strip on the right shows the difference blocks and the visible rows, and clicks on it
 * scroll both panes.
 */
#include "uFrmFileDiff.h"

#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "dialogs/uFrmOptions.h"
#include "dialogs/uQGTFormFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegIDE.h"
#include "vcl/Font.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <future>
#include <tuple>

TQGTFormPtr<TFrmFileDiff> TQGTFormFactory::CreateFileDiff(const QString &leftFile, const QString &rightFile,
                                                          const QString &listingFile, const QString &leftCaption,
                                                          const QString &rightCaption)
{
    // The window gets the application's owner as parent; its constructor does all loading and
    // comparing before this returns.
    return CreateForm<TFrmFileDiff>(ApplicationOwner(), leftFile, rightFile, listingFile, leftCaption, rightCaption);
}

namespace {

constexpr int kLegendPanelWidth = 80;
// Width of both the arrow column and the arrow image.
constexpr int kArrowWidth = 10;
constexpr int kNumberIndent = 2;
constexpr int kLegendIndent = 3;

// The bottom status bar: its panels' texts are written in colours the window
// chooses, so the bar explains the row colours.
class TDiffLegendBar : public TStatusBar {
public:
    using ColorOf = std::function<QColor(int index)>;
    TDiffLegendBar(QWidget *parent, ColorOf colorOf) : TStatusBar(parent), m_colorOf(std::move(colorOf)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Each panel is drawn here instead of by the base bar: a sunken frame, then the panel text
        // in the colour the window gives for that index. Panels with no width are skipped.
        QPainter painter(this);
        for (int i = 0; i < panelCount(); ++i) {
            const QRect r = panelRect(i);
            if (r.width() <= 0)
                continue;
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.rect = r.adjusted(0, 1, -2, -1);
            frame.lineWidth = 1;
            frame.state |= QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
            painter.setPen(m_colorOf(i));
            painter.drawText(r.adjusted(kLegendIndent, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             panelText(i));
        }
    }

private:
    ColorOf m_colorOf;
};

QPixmap arrowImage(int height)
{
    // Height is at least 5 so the triangle fits, and half is capped at 4, so tall rows get an
    // arrow at most 9 pixels high. For height 19: mid 9, giving points (2,5), (8,9), (2,13).
    QPixmap pixmap(kArrowWidth, std::max(height, 5));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::darkBlue));
    const int mid = pixmap.height() / 2;
    const int half = std::min(4, mid);
    painter.drawPolygon(QPolygon({QPoint(2, mid - half), QPoint(kArrowWidth - 2, mid), QPoint(2, mid + half)}));
    return pixmap;
}

// A magnifier, and the same with an arrow, for the search buttons.
QIcon searchIcon(bool again)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::black), 1.6));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.drawLine(QPointF(9, 9), QPointF(14, 14));
    if (again) {
        painter.setPen(QPen(QColor(Qt::darkGreen), 1.6));
        painter.drawLine(QPointF(11, 2), QPointF(15, 5));
        painter.drawLine(QPointF(15, 5), QPointF(11, 8));
    }
    return QIcon(pixmap);
}

} // namespace

TFrmFileDiff::TFrmFileDiff(QWidget *owner, const QString &leftFile, const QString &rightFile,
                           const QString &listingFile, const QString &leftCaption, const QString &rightCaption)
    : TFrmCustomDiff(owner), m_leftFile(leftFile), m_rightFile(rightFile)
{
    setObjectName(QStringLiteral("FrmFileDiff"));
    // The search buttons come first on the bar, the options after the
    // difference buttons.
    btnFind = AddToolButton(QStringLiteral("btnFind"), QStringLiteral("Find (CTRL-F)"), searchIcon(false), 0);
    btnFindNext = AddToolButton(QStringLiteral("btnFindNext"), QStringLiteral("Find Next (F3)"), searchIcon(true), 1);
    btnOptions = AddToolButton(QStringLiteral("btnOptions"), QStringLiteral("Options"),
                               style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(btnFind, &QToolButton::clicked, this, [this] {
        // The tool buttons take no focus, so a click leaves the focus on the pane the user was in.
        // With no pane focused, the click does nothing.
        if (TDiffPane *pane = focusedPane())
            Find(pane);
    });
    connect(btnFindNext, &QToolButton::clicked, this, [this] {
        if (TDiffPane *pane = focusedPane())
            FindNext(pane);
    });
    connect(btnOptions, &QToolButton::clicked, this, [this] { ShowOptions(); });

    // The legend reads its colours through LegendColor at paint time, so new settings show on the
    // next repaint.
    SetStatusBar(new TDiffLegendBar(this, [this](int index) { return LegendColor(index); }));
    // Panel order must match LegendColor: deleted, changed, inserted, then one blank panel.
    for (const char *text : {"Deleted Lines", "Changed Lines", "Inserted Lines", ""})
        StatusBar->setPanelText(StatusBar->addPanel(kLegendPanelWidth), QString::fromLatin1(text));

    for (TDiffPane *pane : {lbLeftPane, lbRightPane})
        pane->setOnDrawItem([this](TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state) {
            // Owner draw: the pane entries are blank and every row is painted from the row lists.
            drawRow(control, index, canvas, rect, state);
        });

    // The strip takes its block colours from KindColor. A click on a block centres that block; a
    // click elsewhere centres the clicked row.
    OverviewBar = new TDiffOverviewBar(this, [this](TDiffLineKind kind) { return KindColor(kind); });
    SetRightStrip(OverviewBar);
    connect(OverviewBar, &TDiffOverviewBar::blockClicked, this, &TFrmFileDiff::CentreBlock);
    connect(OverviewBar, &TDiffOverviewBar::rowClicked, this, &TFrmFileDiff::CentreRowAt);
    // The frame follows scrolling and resizing (which changes the range).
    for (TDiffPane *pane : {lbLeftPane, lbRightPane})
        connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleRows(); });
    // The range changes when a pane is resized or refilled. The left pane stands for both, since
    // they hold the same number of rows.
    connect(lbLeftPane->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showVisibleRows(); });

    // Runs before loading: it sets the pane font, arrow image and m_markers that equalizeExtents
    // and ApplyDifferenceListing use.
    ApplySettings();
    loadRows(leftFile, rightFile);
    stbarFileNames->setPanelText(0, leftCaption);
    stbarFileNames->setPanelText(1, rightCaption);
    equalizeExtents();
    LayoutPanes();
    // Errors reported through the callback go to the add-in's exception handler with this window
    // as parent.
    ApplyDifferenceListing(listingFile, m_leftRows, m_rightRows, m_markers, m_differenceCount,
                           [this](std::exception_ptr error) { QGTExceptionHandler().HandleException(this, error); });

    // The panes hold one entry per aligned row; the rows themselves stay
    // here and are drawn from here.
    fillPane(lbLeftPane, m_leftRows);
    fillPane(lbRightPane, m_rightRows);
    // Both sides at once: the rows they share are tokenised once.
    const QString syntaxIni = TSyntaxLines::DefaultSyntaxIni();
    TTextStyle comment, reserved, identifier;
    TSyntaxLines::ReadIdeStyles(comment, reserved, identifier);
    std::tie(m_leftSyntax, m_rightSyntax) =
        TSyntaxLines::MakePair(leftFile, m_leftRows, rightFile, m_rightRows, syntaxIni, comment, reserved, identifier);
    // Blocks and total row count come from the left list.
    OverviewBar->SetBlocks(DiffBlocks(m_leftRows), m_leftRows.Count());

    // The window is not shown yet, so GoToRow only selects the first difference and showEvent
    // centres it. Without any difference, row 0 is selected.
    NextDifference();
    if (SelectedRow() < 0 && m_leftRows.Count() > 0)
        SelectRow(0);
}

TFrmFileDiff::~TFrmFileDiff() = default;

void TFrmFileDiff::loadRows(const QString &leftFile, const QString &rightFile)
{
    // Both files are read at once, the left on a worker thread. When both
    // fail, the left file's error is the one raised, as if read in turn.
    std::future<void> left = std::async(std::launch::async, [&] { LoadNumberedRows(leftFile, m_leftRows); });
    // The right file is read on this thread while the worker reads the left.
    std::exception_ptr rightError;
    try {
        LoadNumberedRows(rightFile, m_rightRows);
    } catch (...) {
        rightError = std::current_exception();
    }
    // Waits for the worker before the rows are used, and rethrows the left file's error first, so
    // it wins when both fail. A lone right-side error is raised after the left finishes.
    left.get();
    if (rightError)
        std::rethrow_exception(rightError);
}

void TFrmFileDiff::ApplySettings()
{
    const std::unique_ptr<TRegDiffView> view = QGTRegFactory().CreateDiffViewSettings();
    m_syntax = view->ReadSyntax();
    m_highlightWords = view->ReadHighlightWords();
    // The stored colour values are converted to QColor.
    m_changeColor = qgt::vcl::colorFromRgbValue(quint32(view->ReadChangeColor()));
    m_insertColor = qgt::vcl::colorFromRgbValue(quint32(view->ReadInsertColor()));
    m_deleteColor = qgt::vcl::colorFromRgbValue(quint32(view->ReadDeleteColor()));
    // The labels come with their colon; the markers are them in lower case.
    m_markers =
        TDiffMarkers{view->ChangeLabel().toLower(), view->DeleteLabel().toLower(), view->InsertLabel().toLower()};

    const std::unique_ptr<TRegIDE> ide = QGTRegFactory().CreateIdeSettings();
    m_identifierBackground = ide->IdentifierBackground();
    m_identifierForeground = ide->IdentifierForeground();
    QFont font(ide->EditorFontName());
    // A size below 1 is raised to 1.
    font.setPointSize(std::max(1, ide->EditorFontSize()));
    // Where the editor's face is missing, another fixed-pitch face stands in.
    font.setStyleHint(QFont::TypeWriter);
    // Rows are 3 pixels taller than the font: a 16-pixel font gives 19-pixel rows.
    const int rowHeight = QFontMetrics(font).height() + 3;
    for (TDiffPane *pane : {lbRightPane, lbLeftPane}) {
        QPalette palette = pane->palette();
        palette.setColor(QPalette::Base, m_identifierBackground);
        pane->setPalette(palette);
        pane->setFont(font);
        pane->setItemHeight(rowHeight);
    }
    // Rebuilt here so the arrow follows a changed row height.
    imgArrow = arrowImage(rowHeight);

    // The text written on changed words: the identifier colour, and with
    // syntax colouring the comment and reserved-word colours too.
    std::vector<QColor> written{m_identifierForeground};
    if (m_syntax) {
        TTextStyle comment, reserved, identifier;
        TSyntaxLines::ReadIdeStyles(comment, reserved, identifier);
        written.insert(written.end(), {comment.Color, reserved.Color, identifier.Color});
    }
    // The result either shades the changed-word boxes or frames them; drawRow chooses by Framed.
    m_wordsLook = ChooseChangedWordsLook(m_changeColor, m_identifierBackground, written);
}

void TFrmFileDiff::SettingsChanged()
{
    ApplySettings();
    // ApplySettings has reset fonts and row heights, so each view that shows settings is
    // repainted.
    lbLeftPane->viewport()->update();
    lbRightPane->viewport()->update();
    StatusBar->update();
    OverviewBar->update();
}

void TFrmFileDiff::fillPane(TDiffPane *pane, const TDiffSideList &rows)
{
    // Updates are held off while refilling, so the pane does not repaint once per added entry.
    pane->setUpdatesEnabled(false);
    pane->clear();
    pane->AddBlankRows(rows.Count());
    pane->setUpdatesEnabled(true);
}

int TFrmFileDiff::widestText(const TDiffSideList &rows) const
{
    // Measuring every row of a long file would take longer than everything
    // else the window does. A row can be no wider than its length times the
    // widest character it may hold (the widest printable ASCII character for
    // a row of those only, the font's widest otherwise), so the longest row
    // is measured first and then only rows that could still beat it.
    const QFontMetrics metrics(lbLeftPane->font());
    int widestAscii = 1;
    for (char16_t c = 32; c < 127; ++c)
        widestAscii = std::max(widestAscii, metrics.horizontalAdvance(QChar(c)));
    const int widestAny = std::max(widestAscii, metrics.maxWidth());
    auto bound = [&](const QString &text) {
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
        return qint64(text.size()) * (ascii ? widestAscii : widestAny);
    };
    // Picks the first row of greatest length; the index stays -1 only for an empty list, giving
    // width 0.
    int longest = -1;
    for (int i = 0; i < rows.Count(); ++i)
        if (longest < 0 || rows.At(i).Text.size() > rows.At(longest).Text.size())
            longest = i;
    int widest = longest >= 0 ? metrics.horizontalAdvance(rows.At(longest).Text) : 0;
    for (int i = 0; i < rows.Count(); ++i) {
        const QString &text = rows.At(i).Text;
        // The cheap test comes first. For example, with widest 800 and widestAny 10, a
        // 70-character row (700) is skipped without scanning it. A 90-character ASCII row with
        // widestAscii 8 has bound 720 and is also skipped.
        if (qint64(text.size()) * widestAny > widest && bound(text) > widest)
            widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

void TFrmFileDiff::equalizeExtents()
{
    const QFontMetrics metrics(lbLeftPane->font());
    // The number column, five digits wide, plus the arrow column, as drawRow lays them out.
    const int columns = metrics.horizontalAdvance(QStringLiteral("12345")) + imgArrow.width();
    const int left = columns + widestText(m_leftRows);
    const int right = columns + widestText(m_rightRows);
    // Both panes scroll over the same width: the narrower takes the wider's.
    const int extent = std::max(left, right);
    lbLeftPane->setHorizontalExtent(extent);
    lbRightPane->setHorizontalExtent(extent);
}

const TDiffSideList &TFrmFileDiff::rowsOf(const TQGTListBox *pane) const
{
    // Any pane other than the right one maps to the left side.
    return pane == lbRightPane ? m_rightRows : m_leftRows;
}

const TSyntaxLines *TFrmFileDiff::syntaxOf(const TQGTListBox *pane) const
{
    return pane == lbRightPane ? m_rightSyntax.get() : m_leftSyntax.get();
}

QColor TFrmFileDiff::KindColor(TDiffLineKind kind) const
{
    switch (kind) {
    case dkDeleted:
        return m_deleteColor;
    case dkChanged:
        return m_changeColor;
    case dkInserted:
        return m_insertColor;
    case dkUnchanged:
        break;
    }
    // Unchanged rows take the editor background.
    return m_identifierBackground;
}

QColor TFrmFileDiff::LegendColor(int index) const
{
    switch (index) {
    case 0:
        return m_deleteColor;
    case 1:
        return m_changeColor;
    case 2:
        return m_insertColor;
    default:
        // The fourth, blank panel and any other index draw in black.
        return QColor(Qt::black);
    }
}

void TFrmFileDiff::drawRow(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state)
{
    const TDiffSideList &rows = rowsOf(control);
    // Pane entries beyond the row list are left unpainted.
    if (index < 0 || index >= rows.Count())
        return;
    const TDiffRow &row = rows.At(index);
    const QFontMetrics metrics(control->font());
    const int numberWidth = metrics.horizontalAdvance(QStringLiteral("12345"));
    const QRect numberColumn(rect.left(), rect.top(), numberWidth, rect.height());
    const QRect arrowColumn(numberColumn.right() + 1, rect.top(), imgArrow.width(), rect.height());
    const QRect textArea(arrowColumn.right() + 1, rect.top(), std::max(0, rect.right() - arrowColumn.right()),
                         rect.height());

    canvas.save();
    canvas.setFont(control->font());
    canvas.setPen(m_identifierForeground);
    canvas.fillRect(numberColumn, m_identifierBackground);
    // Filler rows, which stand opposite lines the other side lacks, show no number.
    if (!row.IsFiller())
        canvas.drawText(numberColumn.adjusted(kNumberIndent, 0, 0, 0),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::number(row.Number));
    canvas.fillRect(arrowColumn, m_identifierBackground);
    const bool selected = state & odSelected;
    if (selected)
        canvas.drawPixmap(arrowColumn.left(), arrowColumn.top(), imgArrow);

    // Painting order: kind background, word shading under the text, text, frames over it, search
    // matches, then the selection frame.
    canvas.fillRect(textArea, KindColor(row.Kind));
    const std::vector<QRect> wordBoxes = changedWordBoxes(control, index, row, textArea);
    if (!m_wordsLook.Framed)
        for (const QRect &box : wordBoxes)
            canvas.fillRect(box, m_wordsLook.Shade);
    const TSyntaxLines *syntax = syntaxOf(control);
    // Syntax painting is used only when the setting is on and the side has a painter; otherwise
    // the text is drawn plainly, clipped to the text area.
    if (m_syntax && syntax) {
        syntax->PaintLine(canvas, textArea, index);
    } else {
        canvas.save();
        canvas.setClipRect(textArea, Qt::IntersectClip);
        canvas.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, row.Text);
        canvas.restore();
    }

    // The frames go on top of the text, so that no glyph breaks them.
    if (m_wordsLook.Framed) {
        canvas.setPen(m_wordsLook.FrameColor);
        canvas.setBrush(Qt::NoBrush);
        for (const QRect &box : wordBoxes)
            canvas.drawRect(box.adjusted(0, 0, -1, -1));
    }

    if (!m_searchText.isEmpty()) {
        const QPalette palette = control->palette();
        // The search text is kept in upper case. Each match is measured from the row's prefix and
        // redrawn in the palette's highlight colours over everything drawn before.
        for (const auto &[start, length] : SearchMatches(row.Text, m_searchText)) {
            const QString match = row.Text.mid(start, length);
            const QRect box(textArea.left() + metrics.horizontalAdvance(row.Text.left(start)), textArea.top(),
                            metrics.horizontalAdvance(match), textArea.height());
            canvas.save();
            canvas.setClipRect(box, Qt::IntersectClip);
            canvas.fillRect(box, palette.color(QPalette::Active, QPalette::Highlight));
            canvas.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
            canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, match);
            canvas.restore();
        }
    }

    if (selected) {
        // A navy rectangle around the text area marks the selected row, alongside the arrow.
        canvas.setPen(QColor(0, 0, 0x80)); // navy
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(textArea.adjusted(0, 0, -1, -1));
    }
    canvas.restore();
}

const std::vector<TTextRun> &TFrmFileDiff::ChangedRuns(const TQGTListBox *pane, int row) const
{
    static const std::vector<TTextRun> none;
    // Word runs exist only with highlighting on and when both sides' row is changed; otherwise the
    // shared empty list is returned.
    if (!m_highlightWords || row < 0 || row >= m_leftRows.Count() || row >= m_rightRows.Count()
        || m_leftRows.At(row).Kind != dkChanged || m_rightRows.At(row).Kind != dkChanged)
        return none;
    auto found = m_wordRuns.find(row);
    if (found == m_wordRuns.end())
        found = m_wordRuns.emplace(row, WordDifference(m_leftRows.At(row).Text, m_rightRows.At(row).Text)).first;
    return pane == lbRightPane ? found->second.Right : found->second.Left;
}

std::vector<QRect> TFrmFileDiff::changedWordBoxes(const TQGTListBox *control, int index, const TDiffRow &row,
                                                  const QRect &textArea) const
{
    std::vector<QRect> boxes;
    const std::vector<TTextRun> &runs = ChangedRuns(control, index);
    if (runs.empty())
        return boxes;
    const QFontMetrics metrics(control->font());
    for (const TTextRun &run : runs) {
        const int left = textArea.left() + metrics.horizontalAdvance(row.Text.left(run.Start));
        const QRect box(left, textArea.top(), metrics.horizontalAdvance(row.Text.mid(run.Start, run.Length)),
                        textArea.height());
        // Parts of a box outside the text area are cut off, and boxes left empty are dropped.
        const QRect shown = box.intersected(textArea);
        if (!shown.isEmpty())
            boxes.push_back(shown);
    }
    return boxes;
}

void TFrmFileDiff::showVisibleRows()
{
    const int rowHeight = std::max(1, lbLeftPane->ItemHeight());
    // Counts only fully shown rows: a 400-pixel viewport with 19-pixel rows gives 21. The max
    // guards against a zero row height.
    OverviewBar->SetVisibleRows(lbLeftPane->TopIndex(), lbLeftPane->viewport()->height() / rowHeight);
}

void TFrmFileDiff::CentreBlock(int start, int count)
{
    const int rowHeight = std::max(1, lbLeftPane->ItemHeight());
    const int visible = std::max(1, lbLeftPane->viewport()->height() / rowHeight);
    // A block longer than the panes starts at their top.
    const int top =
        count >= visible ? start : CentredTopRow(start + count / 2, lbLeftPane->viewport()->height(), rowHeight);
    lbLeftPane->setTopIndex(top);
    lbRightPane->setTopIndex(top);
    SelectRow(start);
    showVisibleRows();
}

void TFrmFileDiff::CentreRowAt(int row)
{
    // Scrolls both panes without changing the selection.
    const int top = CentredTopRow(row, lbLeftPane->viewport()->height(), std::max(1, lbLeftPane->ItemHeight()));
    lbLeftPane->setTopIndex(top);
    lbRightPane->setTopIndex(top);
    showVisibleRows();
}

void TFrmFileDiff::NextDifference()
{
    const int target = NextDifferenceRow(m_leftRows, SelectedRow());
    // A negative target means no later difference; the selection stays.
    if (target >= 0)
        GoToRow(target);
}

void TFrmFileDiff::PreviousDifference()
{
    const TPreviousDifference target = PreviousDifferenceRow(m_leftRows, SelectedRow());
    if (target.Row < 0)
        return;
    // The Centre flag chooses between centring the row and only selecting it.
    if (target.Centre)
        GoToRow(target.Row);
    else
        SelectRow(target.Row);
}

void TFrmFileDiff::Find(TDiffPane *pane)
{
    QString text = m_searchText;
    // The previous search text is offered again; cancelling leaves everything as it was.
    if (!qgt::vcl::inputQuery(QGTGlobals().ProductName, QStringLiteral("Text to find:"), text))
        return;
    m_searchText = text.toUpper();
    // Both panes are repainted so the new matches show, then the search starts from the pane's
    // current row.
    lbLeftPane->viewport()->update();
    lbRightPane->viewport()->update();
    FindNext(pane);
}

void TFrmFileDiff::FindNext(TDiffPane *pane)
{
    // Only the given pane's side is searched; a negative result leaves the panes where they are.
    const int row = FindRowContaining(rowsOf(pane), pane->currentRow(), m_searchText);
    if (row >= 0)
        GoToRow(row);
}

void TFrmFileDiff::ShowOptions()
{
    TQGTFormPtr<TFrmOptions> options = TQGTFormFactory::_Instance().CreateOptions();
    // Only the difference viewer's page is offered, and the settings are re-applied only when it
    // is accepted with OK.
    options->ShowOnlyPage(TFrmOptions::pgDiffViewer);
    if (options->ShowModal() == qgt::vcl::mrOk)
        SettingsChanged();
}

void TFrmFileDiff::KeyAction(TDiffKeyAction action, TDiffPane *pane)
{
    switch (action) {
    case TDiffKeyAction::Find:
        // Find keys act only when a pane has the focus; other actions go to the base class.
        if (pane)
            Find(pane);
        return;
    case TDiffKeyAction::FindNext:
        if (pane)
            FindNext(pane);
        return;
    default:
        TFrmCustomDiff::KeyAction(action, pane);
    }
}

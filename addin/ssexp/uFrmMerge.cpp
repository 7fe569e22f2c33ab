/*
 * A three-way merge dialog. Three owner-drawn panes show the base, theirs and yours rows of a
 * TMergeModel, above an editable result pane; the dialog owns the model. Each Take button or key
 * changes the model and then refreshes the dialog in a fixed order: showResult rewrites the editor
 * text, updateState sets the buttons, the label and the conflict marks, and showCurrent scrolls to
 * the current conflict. Typing in the result flows back through resultEdited, and the m_showing
 * flag keeps programmatic text and cursor changes from being treated as edits. Saving passes the
 * result bytes and a comment to the OnSave callback.
 */
#include "uFrmMerge.h"

#include "core/uQGTException.h"
#include "diffview/uFrmCustomDiff.h"
#include "diffview/uSyntaxLines.h"
#include "vcl/Ui.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

const QColor kChangedColor(255, 255, 190);
const QColor kConflictColor(255, 214, 214);
const QColor kCurrentColor(255, 160, 160);
const QColor kFillerColor(236, 236, 236);
const QColor kNumberColor(224, 224, 224);
// The number of rows kept visible above a conflict when the panes scroll to it.
constexpr int kRowsAboveConflict = 3;

// Syntax.ini of the installed add-in, else the one beside this program.
QString syntaxIni()
{
    // The installed add-in's Syntax.ini is preferred, and the copy beside the executable is used
    // only when that file does not exist.
    const QString installed = TSyntaxLines::DefaultSyntaxIni();
    if (QFileInfo::exists(installed))
        return installed;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Syntax.ini");
}

QFont paneFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

QTextCharFormat formatOf(const TTextStyle &style)
{
    QTextCharFormat format;
    format.setForeground(style.Color);
    format.setFontWeight(style.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.Italic);
    format.setFontUnderline(style.Underline);
    return format;
}

} // namespace

// The result pane's colours: the same tokens and styles as the panes above,
// found line by line as the user edits.
class TMergeResultHighlighter : public QSyntaxHighlighter {
public:
    // The result pane uses the same Syntax.ini and IDE styles as the TSyntaxLines of the three
    // panes, so its colours match theirs.
    TMergeResultHighlighter(QTextDocument *document, const QString &fileName) : QSyntaxHighlighter(document)
    {
        m_syntax = TSyntaxDescription::Load(syntaxIni(), fileName);
        TTextStyle comment, reserved, identifier;
        TSyntaxLines::ReadIdeStyles(comment, reserved, identifier);
        m_comment = formatOf(comment);
        m_reserved = formatOf(reserved);
        m_identifier = formatOf(identifier);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // A file type without a known syntax stays uncoloured.
        if (!m_syntax.Known)
            return;
        std::vector<TSyntaxToken> tokens = SplitSyntaxTokens(text, m_syntax);
        // Qt gives -1 when there is no previous state. The state after classifying is stored so
        // that the next line starts from it, and Qt re-highlights the following lines whenever a
        // line's stored state changes.
        int open = std::max(-1, previousBlockState());
        ClassifySyntaxTokens(text, tokens, m_syntax, open);
        setCurrentBlockState(open);
        // Any token that is neither a comment nor a reserved word gets the identifier format.
        for (const TSyntaxToken &token : tokens)
            setFormat(token.Start, token.Length,
                      token.Kind == tkComment    ? m_comment
                      : token.Kind == tkReserved ? m_reserved
                                                 : m_identifier);
    }

private:
    TSyntaxDescription m_syntax;
    QTextCharFormat m_comment, m_reserved, m_identifier;
};

// m_model is set in the initializer list because buildPanes reads its rows. The highlighter is
// attached before showResult, so the first text is already coloured, and that text must exist
// before updateState and showCurrent look up lines by block number.
TFrmMerge::TFrmMerge(std::unique_ptr<TMergeModel> model, const QString &fileName, const QStringList &captions)
    : m_model(std::move(model))
{
    setObjectName(QStringLiteral("FrmMerge"));
    resize(1000, 700);
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    // Creates one toolbar button, assigns it to the given member and adds it to the toolbar.
    auto button = [this, tools](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Return in a pane must decide nothing.
        b->setAutoDefault(false);
        tools->addWidget(b);
    };
    button(btnTakeTheirs, "btnTakeTheirs", tr("Take Theirs"), tr("Take SourceSafe's lines for this conflict (Alt+T)"));
    button(btnTakeYours, "btnTakeYours", tr("Take Yours"), tr("Take your lines for this conflict (Alt+Y)"));
    button(btnTakeBoth, "btnTakeBoth", tr("Take Both"), tr("Take SourceSafe's lines, then yours (Alt+B)"));
    button(btnPrevConflict, "btnPrevConflict", tr("Previous Conflict"), tr("Previous conflict (Shift+F7)"));
    button(btnNextConflict, "btnNextConflict", tr("Next Conflict"), tr("Next conflict (F7)"));
    tools->addStretch();
    layout->addLayout(tools);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *paneArea = new QWidget(splitter);
    buildPanes(captions, paneArea);
    auto *resultArea = new QWidget(splitter);
    auto *resultLayout = new QVBoxLayout(resultArea);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    // Captions 0 to 2 label the panes and caption 3 labels the result; QStringList::value gives an
    // empty label when a caption is missing.
    resultLayout->addWidget(new QLabel(captions.value(3), resultArea));
    edResult = new QPlainTextEdit(resultArea);
    edResult->setObjectName(QStringLiteral("edResult"));
    edResult->setFont(paneFont());
    edResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    resultLayout->addWidget(edResult);
    splitter->addWidget(paneArea);
    splitter->addWidget(resultArea);
    layout->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    lblConflicts = new QLabel(this);
    lblConflicts->setObjectName(QStringLiteral("lblConflicts"));
    bottom->addWidget(lblConflicts);
    bottom->addStretch();
    btnSaveCheckIn = new QPushButton(tr("Save && Check In"), this);
    btnSaveCheckIn->setObjectName(QStringLiteral("btnSaveCheckIn"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSaveCheckIn->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    bottom->addWidget(btnSaveCheckIn);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    connect(btnTakeTheirs, &QPushButton::clicked, this, &TFrmMerge::TakeTheirs);
    connect(btnTakeYours, &QPushButton::clicked, this, &TFrmMerge::TakeYours);
    connect(btnTakeBoth, &QPushButton::clicked, this, &TFrmMerge::TakeBoth);
    connect(btnPrevConflict, &QPushButton::clicked, this, &TFrmMerge::PreviousConflict);
    connect(btnNextConflict, &QPushButton::clicked, this, &TFrmMerge::NextConflict);
    // A lambda is needed because SaveAndCheckIn returns a bool, which the clicked signal does not
    // use.
    connect(btnSaveCheckIn, &QPushButton::clicked, this, [this] { SaveAndCheckIn(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The difference viewer's keys for the next and previous difference;
    // Alt and the first letter of what is taken. Shortcuts of the window, not
    // mnemonics, so that they work however the platform shows mnemonics.
    auto key = [this](QKeyCombination combination, auto slot) {
        connect(new QShortcut(QKeySequence(combination), this), &QShortcut::activated, this, slot);
    };
    key(Qt::Key_F7, &TFrmMerge::NextConflict);
    key(Qt::SHIFT | Qt::Key_F7, &TFrmMerge::PreviousConflict);
    key(Qt::ALT | Qt::Key_T, &TFrmMerge::TakeTheirs);
    key(Qt::ALT | Qt::Key_Y, &TFrmMerge::TakeYours);
    key(Qt::ALT | Qt::Key_B, &TFrmMerge::TakeBoth);
    // Alt+S clicks the button rather than calling the slot directly, so it does nothing while the
    // button is disabled because the result cannot be saved yet.
    key(Qt::ALT | Qt::Key_S, [this] { btnSaveCheckIn->click(); });
    connect(edResult, &QPlainTextEdit::textChanged, this, &TFrmMerge::resultEdited);

    m_highlighter = new TMergeResultHighlighter(edResult->document(), fileName);
    TTextStyle comment, reserved, identifier;
    TSyntaxLines::ReadIdeStyles(comment, reserved, identifier);
    const QString ini = syntaxIni();
    // Each side gets its own TSyntaxLines over its own rows, so every pane is coloured from its
    // own text.
    m_baseSyntax = std::make_unique<TSyntaxLines>(fileName, m_model->BaseRows(), ini, comment, reserved, identifier);
    m_theirsSyntax =
        std::make_unique<TSyntaxLines>(fileName, m_model->TheirsRows(), ini, comment, reserved, identifier);
    m_yoursSyntax = std::make_unique<TSyntaxLines>(fileName, m_model->YoursRows(), ini, comment, reserved, identifier);

    showResult();
    updateState();
    showCurrent();
    lbTheirsPane->setFocus();
}

TFrmMerge::~TFrmMerge() = default;

void TFrmMerge::buildPanes(const QStringList &captions, QWidget *area)
{
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont font = paneFont();
    // The four arrays are index-aligned: entry i gives the rows, the member to fill and the object
    // name for pane i, and the loop reads caption i as its label.
    const TDiffSideList *sides[] = {&m_model->BaseRows(), &m_model->TheirsRows(), &m_model->YoursRows()};
    TDiffPane **panes[] = {&lbBasePane, &lbTheirsPane, &lbYoursPane};
    const char *names[] = {"lbBasePane", "lbTheirsPane", "lbYoursPane"};
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(captions.value(i), area));
        TDiffPane *pane = new TDiffPane(area);
        pane->setObjectName(QString::fromLatin1(names[i]));
        pane->setListStyle(lbOwnerDrawFixed);
        pane->setHScrollBar(true);
        pane->setFont(font);
        pane->setItemHeight(QFontMetrics(font).height() + 1);
        // The panes hold only blank rows, one per model row; drawRow paints each row's content
        // from the model by index.
        pane->AddBlankRows(sides[i]->Count());
        pane->setOnDrawItem([this, pane](TQGTListBox *, int index, QPainter &canvas, const QRect &rect, int) {
            drawRow(pane, index, canvas, rect);
        });
        column->addWidget(pane);
        row->addLayout(column);
        *panes[i] = pane;
    }
    // The three panes scroll together, as the viewer's two do.
    for (TDiffPane *from : {lbBasePane, lbTheirsPane, lbYoursPane})
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, from](int value) {
            for (TDiffPane *to : {lbBasePane, lbTheirsPane, lbYoursPane})
                if (to != from)
                    to->verticalScrollBar()->setValue(value);
        });
}

void TFrmMerge::drawRow(TDiffPane *pane, int index, QPainter &canvas, const QRect &rect)
{
    // Which pane is being painted decides which side's rows and syntax are used.
    const bool base = pane == lbBasePane, theirs = pane == lbTheirsPane;
    const TDiffSideList &rows = base ? m_model->BaseRows() : theirs ? m_model->TheirsRows() : m_model->YoursRows();
    const TSyntaxLines *syntax = base ? m_baseSyntax.get() : theirs ? m_theirsSyntax.get() : m_yoursSyntax.get();
    if (index < 0 || index >= rows.Count())
        return;
    const TDiffRow &row = rows.At(index);
    const QFontMetrics metrics(pane->font());
    // The number column is as wide as "12345 " in the pane's font, and the text takes the rest of
    // the row.
    const QRect numbers(rect.left(), rect.top(), metrics.horizontalAdvance(QStringLiteral("12345 ")), rect.height());
    const QRect text(numbers.right() + 1, rect.top(), std::max(0, rect.right() - numbers.right()), rect.height());

    const int conflict = m_model->ConflictOfRow(index);
    QColor background = Qt::white;
    // A decided conflict looks like any other change.
    if (conflict >= 0 && m_model->ConflictOpen(conflict))
        background = conflict == m_model->CurrentOriginal() ? kCurrentColor : kConflictColor;
    else if (row.Kind != dkUnchanged)
        background = kChangedColor;
    else if (row.IsFiller())
        background = kFillerColor;

    // Saving and restoring the painter keeps this row's font, pen and clip from carrying over to
    // the next row.
    canvas.save();
    canvas.setFont(pane->font());
    canvas.fillRect(numbers, kNumberColor);
    canvas.setPen(Qt::black);
    // Filler rows get a grey number cell with no number.
    if (!row.IsFiller())
        canvas.drawText(numbers, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::number(row.Number));
    canvas.fillRect(text, background);
    // Without syntax the text is clipped to its own cell, so a long line cannot paint over the
    // next row.
    if (syntax && syntax->HasSyntax()) {
        syntax->PaintLine(canvas, text, index);
    } else {
        canvas.setClipRect(text, Qt::IntersectClip);
        canvas.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, row.Text);
    }
    canvas.restore();
}

void TFrmMerge::TakeTheirs()
{
    m_model->TakeTheirs();
    showResult();
    updateState();
    showCurrent();
}

void TFrmMerge::TakeYours()
{
    m_model->TakeYours();
    showResult();
    updateState();
    showCurrent();
}

void TFrmMerge::TakeBoth()
{
    m_model->TakeBoth();
    showResult();
    updateState();
    showCurrent();
}

void TFrmMerge::NextConflict()
{
    // The result text is unchanged, so there is no showResult call, only new marks and a new
    // scroll position.
    m_model->Next();
    updateState();
    showCurrent();
}

void TFrmMerge::PreviousConflict()
{
    m_model->Previous();
    updateState();
    showCurrent();
}

QString TFrmMerge::ConflictsText() const
{
    const int left = m_model->ConflictsLeft();
    if (left == 0)
        return tr("No conflicts left");
    return tr("Conflicts left: %1").arg(left);
}

bool TFrmMerge::SaveAndCheckIn()
{
    // Returns false, and leaves the dialog open, when the model cannot save, when the comment
    // prompt is cancelled, or when OnSave throws a qgt::vcl::Exception, which is shown in a
    // message box. If OnSave is empty, the dialog is still accepted.
    if (!m_model->CanSave())
        return false;
    QString comment;
    if (!qgt::vcl::inputQuery(tr("Check In"), tr("Comment:"), comment))
        return false;
    try {
        if (OnSave)
            OnSave(m_model->ResultBytes(), comment);
    } catch (const qgt::vcl::Exception &e) {
        qgt::vcl::messageBox(e.message(), windowTitle(), qgt::vcl::MB_ICONSTOP);
        return false;
    }
    accept();
    return true;
}

void TFrmMerge::resultEdited()
{
    // The editor text was set by showResult, not typed by the user, so the model already has it.
    if (m_showing)
        return;
    m_model->SetResultText(edResult->toPlainText());
    updateState();
}

void TFrmMerge::showResult()
{
    m_showing = true;
    edResult->setPlainText(m_model->EditorText());
    m_showing = false;
}

void TFrmMerge::showCurrent()
{
    // CurrentOriginal indexes all conflicts, including decided ones, and locates the rows in the
    // panes; Current indexes only the blocks left and locates the lines in the result. With
    // FirstRow 10 the panes scroll to top row 7, and with FirstRow 1 to row 0.
    const int original = m_model->CurrentOriginal();
    if (original >= 0) {
        const int row = m_model->Conflicts()[size_t(original)].FirstRow;
        for (TDiffPane *pane : {lbBasePane, lbTheirsPane, lbYoursPane}) {
            pane->setTopIndex(std::max(0, row - kRowsAboveConflict));
            pane->setItemIndex(row);
        }
    }
    if (m_model->Current() >= 0) {
        const TMergeModel::Block &block = m_model->BlocksLeft()[size_t(m_model->Current())];
        QTextCursor cursor(edResult->document()->findBlockByNumber(block.FirstLine));
        m_showing = true; // moving the cursor is no edit
        edResult->setTextCursor(cursor);
        m_showing = false;
        edResult->centerCursor();
    }
}

void TFrmMerge::updateState()
{
    const bool current = m_model->Current() >= 0;
    for (QPushButton *b : {btnTakeTheirs, btnTakeYours, btnTakeBoth})
        b->setEnabled(current);
    // Previous needs a block before the current one. Next needs one after it: with 3 conflicts
    // left and Current 2, Next is disabled.
    btnPrevConflict->setEnabled(m_model->Current() > 0);
    btnNextConflict->setEnabled(current && m_model->Current() + 1 < m_model->ConflictsLeft());
    btnSaveCheckIn->setEnabled(m_model->CanSave());
    lblConflicts->setText(ConflictsText());

    // Every block left is marked in the result, the current one most.
    QList<QTextEdit::ExtraSelection> marks;
    const std::vector<TMergeModel::Block> &blocks = m_model->BlocksLeft();
    for (size_t i = 0; i < blocks.size(); ++i)
        for (int line = blocks[i].FirstLine; line < blocks[i].FirstLine + blocks[i].LineCount; ++line) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(edResult->document()->findBlockByNumber(line));
            mark.format.setBackground(int(i) == m_model->Current() ? kCurrentColor : kConflictColor);
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks << mark;
        }
    edResult->setExtraSelections(marks);
    // The panes are repainted because drawRow's colours depend on which conflicts are open and
    // which one is current.
    for (TDiffPane *pane : {lbBasePane, lbTheirsPane, lbYoursPane})
        pane->viewport()->update();
}

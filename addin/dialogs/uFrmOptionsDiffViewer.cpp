// The Difference Viewer page of the options dialog: syntax highlighting,
// spaces, changed words, and the colours of changed, deleted and inserted
// lines, shown on sample lines drawn as the viewer draws its rows.
#include "uFrmOptions.h"

#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmOptionsControls.h"
#include "diffview/uSyntaxLines.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegIDE.h"
#include "vcl/Font.h"
#include "vcl/Named.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The events of the colour list, in the order of their sample lines.
const QStringList EventChoices{QStringLiteral("Changed Line"), QStringLiteral("Deleted Line"),
                               QStringLiteral("Inserted Line")};

// The sample lines and their kinds; a line's text starts at its sixth
// character, after the line number.
const QStringList SampleLines{
    QStringLiteral("1    type"), QStringLiteral("2      TForm1 = class(TForm) {Changed Line}"),
    QStringLiteral("3        Button1: TButton; {Deleted Line}"),
    QStringLiteral("4        procedure Click; //Inserted Line"), QStringLiteral("5      end;")};
// One kind per SampleLines entry in the same order; SampleKind and LoadDiffViewer index both
// tables by the same row.
constexpr TDiffLineKind SampleKinds[] = {dkUnchanged, dkChanged, dkDeleted, dkInserted, dkUnchanged};
// Five characters: the line number and the spaces after it, as in "1    ".
constexpr int kSampleTextStart = 5;
// Minimum row height in pixels; a taller font raises it.
constexpr int kSampleRowHeight = 16;

} // namespace

using namespace qgt::options;
using qgt::vcl::named;

// Builds the General and Colours groups into the dialog's members and connects them. The example
// list is owner-drawn, so every row is painted by drawSample.
QWidget *TFrmOptions::buildDiffViewerPage()
{
    auto *page = named(new QWidget, "tsDiffViewer");
    gbDiffGeneral = named(new QGroupBox(QStringLiteral("&General :")), "gbDiffGeneral");
    chkbUseSyntax = checkBox("chkbUseSyntax", QStringLiteral("Use &Syntax Highlighting in difference viewer"),
                             QStringLiteral("Add syntax highlighting to files in the difference viewer"));
    chkbIgnoreSpaces = checkBox("chkbIgnoreSpaces", QStringLiteral("&Ignore Spaces\\Tabs when showing difference "),
                                QStringLiteral("Ignore small changed when comparing files"));
    chkbHighlightWords = checkBox("chkbHighlightWords", QStringLiteral("Highlight changed &words"),
                                  QStringLiteral("Mark the words that changed inside a changed line"));
    auto *general = new QVBoxLayout(gbDiffGeneral);
    general->addWidget(chkbUseSyntax);
    general->addWidget(chkbIgnoreSpaces);
    general->addWidget(chkbHighlightWords);

    gbColors = named(new QGroupBox(QStringLiteral("Col&ors: ")), "gbColors");
    cboxEvents = choiceList("cboxEvents", EventChoices,
                            QStringLiteral("What color to use for changed lines/Deleted Lines/Inserted Lines"));
    lblEvents = labelFor("lblEvents", QStringLiteral("E&vent:"), cboxEvents);
    btnBrowseColor = button("btnBrowseColor", QStringLiteral("&Color.."));
    vlbExample = named(new TQGTListBox, "vlbExample");
    vlbExample->setCheckBoxes(false);
    lblExample = labelFor("lblExample", QStringLiteral("&Example:"), vlbExample);
    vlbExample->setListStyle(lbOwnerDrawFixed);
    auto *colors = new QGridLayout(gbColors);
    colors->addWidget(lblEvents, 0, 0);
    colors->addWidget(cboxEvents, 0, 1);
    colors->addWidget(btnBrowseColor, 0, 2);
    colors->addWidget(lblExample, 1, 0, 1, 3);
    colors->addWidget(vlbExample, 2, 0, 1, 3);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(gbDiffGeneral);
    layout->addWidget(gbColors, 1);

    // Every sample row is painted through drawSample with its row index and draw state.
    vlbExample->setOnDrawItem([this](TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state) {
        drawSample(control, index, canvas, rect, state);
    });
    connect(cboxEvents, &QComboBox::currentIndexChanged, this, [this] { cboxEventsChange(); });
    connect(vlbExample, &TQGTListBox::click, this, [this] { vlbExampleClick(); });
    // A double-click on a sample opens the colour dialog for the event the combo currently shows.
    connect(vlbExample, &TQGTListBox::dblClick, this, [this] { btnBrowseColorClick(); });
    connect(btnBrowseColor, &QPushButton::clicked, this, [this] { btnBrowseColorClick(); });
    // Only a repaint is needed: drawSample checks the box each time it paints.
    connect(chkbUseSyntax, &QCheckBox::toggled, this, [this] { vlbExample->viewport()->update(); });
    return page;
}

void TFrmOptions::LoadDiffViewer()
{
    chkbUseSyntax->setChecked(m_diffView->ReadSyntax());
    chkbIgnoreSpaces->setChecked(m_diffView->ReadIgnoreSpaces());
    chkbHighlightWords->setChecked(m_diffView->ReadHighlightWords());
    // The three colours live as int item data on the event combo: slot 0 is changed, 1 is deleted
    // and 2 is inserted, matching EventChoices. SampleBackground, btnBrowseColorClick and
    // SaveDiffViewer all use these slots.
    cboxEvents->setItemData(0, m_diffView->ReadChangeColor());
    cboxEvents->setItemData(1, m_diffView->ReadDeleteColor());
    cboxEvents->setItemData(2, m_diffView->ReadInsertColor());

    // The samples in the IDE editor's font, as the viewer shows its rows.
    const std::unique_ptr<TRegIDE> ide = QGTRegFactory().CreateIdeSettings();
    QFont font(ide->EditorFontName());
    // std::max keeps the point size at least 1 when the stored size is zero or negative.
    font.setPointSize(std::max(1, ide->EditorFontSize()));
    font.setStyleHint(QFont::TypeWriter);
    vlbExample->setFont(font);
    // Font height plus 3 pixels, but never below 16. A 13-pixel font gives 16; a 20-pixel font
    // gives 23.
    vlbExample->setItemHeight(std::max(kSampleRowHeight, QFontMetrics(font).height() + 3));
    m_sampleRows.Clear();
    vlbExample->clear();
    for (int row = 0; row < SampleLines.size(); ++row) {
        vlbExample->AddRow(SampleLines.at(row));
        // Row numbers are 1-based and the text drops the first five characters. "2      TForm1 =
        // ..." becomes "  TForm1 = ...", keeping the indentation.
        m_sampleRows.Append(TDiffRow{row + 1, SampleLines.at(row).mid(kSampleTextStart), SampleKinds[row]});
    }
    // Built after the rows are filled, under a Pascal unit name, to syntax-colour the sample rows.
    m_sampleSyntax = std::make_unique<TSyntaxLines>(QStringLiteral("unit1.pas"), m_sampleRows);
    cboxEvents->setCurrentIndex(0);
    // setCurrentIndex(0) emits nothing if 0 was already current, so the selection and repaint are
    // done explicitly.
    cboxEventsChange();
}

void TFrmOptions::SaveDiffViewer()
{
    m_diffView->WriteSyntax(chkbUseSyntax->isChecked());
    m_diffView->WriteIgnoreSpaces(chkbIgnoreSpaces->isChecked());
    m_diffView->WriteHighlightWords(chkbHighlightWords->isChecked());
    m_diffView->WriteChangeColor(cboxEvents->itemData(0).toInt());
    m_diffView->WriteDeleteColor(cboxEvents->itemData(1).toInt());
    m_diffView->WriteInsertColor(cboxEvents->itemData(2).toInt());
}

TDiffLineKind TFrmOptions::SampleKind(int row) const
{
    // Any row outside the table is drawn as unchanged.
    return row >= 0 && row < int(std::size(SampleKinds)) ? SampleKinds[row] : dkUnchanged;
}

QColor TFrmOptions::SampleBackground(TDiffLineKind kind) const
{
    auto colorOf = [this](int event) {
        return qgt::vcl::colorFromRgbValue(quint32(cboxEvents->itemData(event).toInt()));
    };
    switch (kind) {
    case dkChanged:
        return colorOf(0);
    case dkDeleted:
        return colorOf(1);
    case dkInserted:
        return colorOf(2);
    default:
        // Unchanged rows take m_identifierBackground rather than an event colour.
        return m_identifierBackground;
    }
}

void TFrmOptions::cboxEventsChange()
{
    const int event = cboxEvents->currentIndex();
    if (event >= 0)
        vlbExample->setItemIndex(event + 1);
    vlbExample->viewport()->update();
}

void TFrmOptions::vlbExampleClick()
{
    const int row = vlbExample->ItemIndex();
    // Only rows 1 to 3 carry an event; clicking the unchanged rows 0 and 4 leaves the combo as it
    // is.
    if (row >= 1 && row <= 3)
        cboxEvents->setCurrentIndex(row - 1);
}

void TFrmOptions::btnBrowseColorClick()
{
    const int event = cboxEvents->currentIndex();
    if (event < 0)
        return;
    QColor color = qgt::vcl::colorFromRgbValue(quint32(cboxEvents->itemData(event).toInt()));
    // A cancelled dialog leaves the stored colour unchanged.
    if (!qgt::vcl::chooseColor(QString(), color))
        return;
    // Stored back as an int RGB value, the same form LoadDiffViewer reads and SaveDiffViewer
    // writes.
    cboxEvents->setItemData(event, int(qgt::vcl::rgbValueFromColor(color)));
    vlbExample->viewport()->update();
}

void TFrmOptions::drawSample(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state)
{
    canvas.save();
    canvas.setFont(control->font());
    canvas.setPen(control->palette().color(QPalette::WindowText));
    // The background is filled first so that either text path draws on top of it.
    canvas.fillRect(rect, SampleBackground(SampleKind(index)));
    // m_sampleSyntax is null until LoadDiffViewer has run, so plain text is drawn until then.
    if (chkbUseSyntax->isChecked() && m_sampleSyntax) {
        m_sampleSyntax->PaintLine(canvas, rect, index);
    } else {
        // The clip keeps long text from running into the neighbouring row.
        canvas.setClipRect(rect, Qt::IntersectClip);
        canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        control->RowText(index).mid(kSampleTextStart));
    }
    if (state & odSelected) {
        canvas.setClipping(false);
        canvas.setPen(QColor(0, 0, 0x80)); // navy
        canvas.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the outline's right and bottom edges inside rect.
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
        if (control->hasFocus()) {
            QPen dotted(control->palette().color(QPalette::WindowText), 1, Qt::DotLine);
            canvas.setPen(dotted);
            // A dotted inner frame marks the selected row while the list has focus.
            canvas.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    }
    // Restores the font, pen, brush and clip changed above, so the next row starts clean.
    canvas.restore();
}

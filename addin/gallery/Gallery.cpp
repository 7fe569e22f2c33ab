/*
 * Renders the add-in's basic windows and controls into images and collects every gallery entry for
 * writing to PNG files. Each render function builds its widget, fills it with sample rows or text,
 * captures it and lets it be destroyed when the function returns. Hint windows go through
 * renderHint, which paints them onto a backdrop and marks the cursor; the others go through
 * GalleryGrab. Other gallery files add their groups through TGalleryRegistrar objects, which run
 * during static initialisation. GalleryEntries then lists the built-in table followed by those
 * groups, and RenderGallery filters that list by name and saves each picture.
 */
#include "Gallery.h"

#include "dialogs/QGTHListBox.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTForm.h"
#include "dialogs/uQGTHintWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// A hint window as it appears: its shape on a light backdrop.
QImage renderHint(qgt::vcl::THintWindow &window, const QPoint &cursor)
{
    // The image is the window plus a 20-pixel margin on each side; the translate below shifts all
    // painting by that margin, so the window sits centred on the backdrop.
    const QRect bounds = window.geometry();
    QImage image(bounds.size() + QSize(40, 40), QImage::Format_ARGB32);
    image.fill(QColor(0xd4, 0xd0, 0xc8));
    QPainter painter(&image);
    painter.translate(20, 20);
    // A window with no mask is clipped to its full rectangle; a masked one shows only its shape,
    // such as the balloon's tail.
    const QRegion shape = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    painter.setClipRegion(shape);
    window.PaintTo(painter);
    // Clipping is turned off so the cross can also be drawn outside the window's shape, in the
    // margin.
    painter.setClipping(false);
    // The mouse position the hint was asked for, as a small cross.
    const QPoint c = cursor - bounds.topLeft();
    // The cursor is made relative to the window, and the painter is still shifted by 20. So a
    // cursor 20 pixels above the window's top edge gives c.y = -20 and is drawn on the image's top
    // row, y = 0.
    painter.setPen(Qt::red);
    painter.drawLine(c + QPoint(-4, 0), c + QPoint(4, 0));
    painter.drawLine(c + QPoint(0, -4), c + QPoint(0, 4));
    return image;
}

QImage balloonHint()
{
    TQGTHelpHintWindow window;
    const QString text = QStringLiteral("Perform the operation and leave the window open");
    const QPoint cursor(300, 300);
    // The window gets the cursor position before its rectangle is computed and it is shown;
    // renderHint receives the same point, so the cross marks it.
    window.setCursorPos(cursor);
    const QRect rect = window.CalcHintRect(TQGTForm::kHintMaxWidth, text, {});
    // The hint rectangle is placed 20 pixels below the cursor.
    window.ActivateHint(rect.translated(cursor + QPoint(0, 20)), text);
    QImage image = renderHint(window, cursor);
    // The window is hidden before it goes out of scope and is destroyed.
    window.hide();
    return image;
}

QImage rowHint()
{
    TQGTHintWindow window;
    const QString text = QStringLiteral("C:\\Projects\\Quill\\Source\\Dialogs\\uFrmFileListComment.pas - OK");
    // This hint is limited to 600 pixels of width, unlike the balloon, which uses the form's
    // maximum hint width.
    const QRect rect = window.CalcHintRect(600, text, {});
    window.ActivateHint(rect.translated(100, 100), text);
    QImage image = renderHint(window, QPoint(100, 100));
    window.hide();
    return image;
}

QImage formBase()
{
    // The layouts and controls created below get the form as their parent through its layout, so
    // they are freed together with the form.
    auto form = TQGTForm::Make<TQGTForm>();
    form->setWindowTitle(QStringLiteral("Quillgate"));
    auto *layout = new QHBoxLayout(form.get());
    auto *box = new QGroupBox(QStringLiteral("Options"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QLabel(QStringLiteral("Every dialog uses the house font and look.")));
    boxLayout->addWidget(new QCheckBox(QStringLiteral("&Keep checked out")));
    // Stretch factor 1 gives the group box all the extra width, leaving the button column at its
    // natural width.
    layout->addWidget(box, 1);
    auto *buttons = new QVBoxLayout();
    buttons->addWidget(new QPushButton(QStringLiteral("O&K")));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    // The stretch pushes the two buttons to the top of their column.
    buttons->addStretch();
    layout->addLayout(buttons);
    form->resize(380, 140);
    return GalleryGrab(*form);
}

QImage checkList()
{
    TQGTListBox list;
    list.setCheckBoxes(true);
    list.setAllowGrayed(true);
    // Owner-draw with a fixed 16-pixel item height is the style the other lists here use as well.
    list.setListStyle(lbOwnerDrawFixed);
    list.setItemHeight(16);
    list.setFont(TQGTForm::HouseFont());
    const QStringList rows = {
        QStringLiteral("Main.pas"),         QStringLiteral("Main.dfm"),         QStringLiteral("Project1.dpr"),
        QStringLiteral("Unit2.pas (done)"), QStringLiteral("Unit2.dfm (done)"), QStringLiteral("About.pas"),
    };
    for (const QString &row : rows)
        list.AddRow(row);
    // Row states by index: 0 and 1 are checked, 2 is grey, 3 is checked but disabled, 4 is
    // disabled and unchecked, and 5 is the current row.
    list.setChecked(0, true);
    list.setChecked(1, true);
    list.setState(2, cbGrayed);
    list.setChecked(3, true);
    list.setItemEnabled(3, false);
    list.setItemEnabled(4, false);
    list.setCurrentRow(5);
    list.resize(240, 110);
    return GalleryGrab(list);
}

QImage headerList()
{
    THQGTListbox box;
    box.setFont(TQGTForm::HouseFont());
    // The inner list gets the house font too, because setting it on the outer box alone would
    // leave the rows in another font.
    box.QGTListBox()->setFont(TQGTForm::HouseFont());
    auto section = [](const QString &text, int width) {
        THeaderSection s;
        s.text = text;
        s.width = width;
        return s;
    };
    // The sections add up to 431 pixels (200 + 120 + 111), narrower than the 534-pixel box resized
    // below.
    box.setSections({section(QStringLiteral("Name"), 200), section(QStringLiteral("Status"), 120),
                     section(QStringLiteral("Operation"), 111)});
    box.setCheckBoxes(true);
    box.setItemHeight(16);
    box.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Each row carries three tab-separated fields, as many as there are sections.
    box.QGTListBox()->AddRow(QStringLiteral("Main.pas\tDifferent\tCheck In and keep"));
    // This path is far longer than the 200-pixel Name section and supplies the shortened path
    // named in the entry's description.
    box.QGTListBox()->AddRow(
        QStringLiteral("Source/Forms/Dialogs/Common/uFrmFileListComment.pas\tNot on local disk\tGet Latest"));
    box.QGTListBox()->AddRow(QStringLiteral("Readme.txt\tNot In Source Control\tAdd"));
    box.setChecked(0, true);
    box.setChecked(2, true);
    box.resize(534, 110);
    return GalleryGrab(box);
}

QImage wideList()
{
    TQGTListBox list;
    list.setHScrollBar(true);
    list.setListStyle(lbOwnerDrawFixed);
    list.setItemHeight(16);
    list.setFont(TQGTForm::HouseFont());
    list.AddRow(QStringLiteral("Main.pas - OK"));
    // This row is much wider than the 240-pixel list, so the horizontal range has to grow to fit
    // it.
    list.AddRow(
        QStringLiteral("Unit2.pas - File is checked out by another user and cannot be checked out exclusively"));
    list.AddRow(QStringLiteral("Unit3.pas - OK"));
    list.resize(240, 90);
    return GalleryGrab(list);
}

// The vector is a function-local static, so it exists before the first registrar's constructor
// pushes into it, whatever order the files' static objects are built in. It holds group functions
// rather than entries, so each call to GalleryEntries builds the widgets' entries afresh.
std::vector<std::vector<TGalleryEntry> (*)()> &registeredGroups()
{
    static std::vector<std::vector<TGalleryEntry> (*)()> groups;
    return groups;
}

} // namespace

QImage GalleryGrab(QWidget &widget)
{
    // processEvents lets layouts and pending paints run before the grab; the widget is hidden
    // again so later entries start from a clean screen.
    widget.show();
    QApplication::processEvents();
    QImage image = widget.grab().toImage();
    widget.hide();
    return image;
}

// Runs during static initialisation of the file that declares the registrar, before main.
TGalleryRegistrar::TGalleryRegistrar(std::vector<TGalleryEntry> (*entries)()) { registeredGroups().push_back(entries); }

std::vector<TGalleryEntry> GalleryEntries()
{
    std::vector<TGalleryEntry> entries = {
        {QStringLiteral("form-base"), QStringLiteral("TQGTForm with a few controls: house font and border"), formBase},
        {QStringLiteral("balloon-hint"), QStringLiteral("TQGTHelpHintWindow, tail tip at the red cross"), balloonHint},
        {QStringLiteral("row-hint"), QStringLiteral("TQGTHintWindow for an over-long row"), rowHint},
        {QStringLiteral("check-list"), QStringLiteral("TQGTListBox: checked, grey, disabled (greyed) rows"), checkList},
        {QStringLiteral("wide-list"), QStringLiteral("TQGTListBox whose horizontal range follows its widest row"),
         wideList},
        {QStringLiteral("header-list"), QStringLiteral("THQGTListbox: sections, check column, shortened path"),
         headerList},
    };
    // Each group function runs on every call, and its entries are moved out of the returned
    // temporary. The language fixes no order between groups from different files.
    for (auto group : registeredGroups())
        for (TGalleryEntry &entry : group())
            entries.push_back(std::move(entry));
    return entries;
}

QStringList RenderGallery(const QString &folder, const QString &filter)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    QStringList written;
    for (const TGalleryEntry &entry : GalleryEntries()) {
        // A case-insensitive substring match: the filter "LIST" selects check-list, wide-list,
        // header-list and every filelist entry, while an empty filter selects all.
        if (!filter.isEmpty() && !entry.name.contains(filter, Qt::CaseInsensitive))
            continue;
        const QString file = QDir(folder).filePath(entry.name + QStringLiteral(".png"));
        // The image format follows the ".png" suffix. A failure throws at once, so files already
        // saved stay on disk but are not returned.
        if (!entry.render().save(file))
            throw std::runtime_error("Cannot write " + file.toStdString());
        written << file;
    }
    return written;
}

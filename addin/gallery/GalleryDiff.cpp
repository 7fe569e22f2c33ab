// Gallery pictures of the difference viewer: two versions of a small unit
// with a changed, a deleted and an inserted line, syntax colouring and
// changed words on, then the same with a search text marked and with syntax
// colouring off, with changed words off, and a long file whose overview bar
// shows blocks at the start, middle and end. Then the annotate window.
#include "Gallery.h"

#include "core/uQGTGlobals.h"
#include "DiffListing.h"
#include "diffview/uFrmAnnotate.h"
#include "diffview/uFrmFileDiff.h"
#include "dialogs/uQGTFormFactory.h"
#include "registry/Registry.h"
#include "vcl/Ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The left version of Util. Against it, the right version rewrites the comment as a two-line (* *)
// block, changes the Result line, drops the "// keep it short" line and inserts an initialization
// section.
const char *const kLeft =
    "unit Util;\n\ninterface\n\nfunction Greeting(const Name: string): string;\n\nimplementation\n\n"
    "{ Builds the greeting shown by the main form. }\nfunction Greeting(const Name: string): string;\nbegin\n"
    "  Result := 'Hello, ' + Name + '!';\n  // keep it short\nend;\n\nend.\n";
const char *const kRight =
    "unit Util;\n\ninterface\n\nfunction Greeting(const Name: string): string;\n\nimplementation\n\n"
    "(* Builds the greeting shown by the main form,\n   warmly. *)\nfunction Greeting(const Name: string): string;\n"
    "begin\n  Result := 'A warm hello, ' + Name + '!';\nend;\n\ninitialization\n  Greeting('world');\nend.\n";

// Throws on an open failure; QFile closes the file when f goes out of scope.
void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text);
}

// A 527-line unit and a version with blocks changed near its start, in its
// middle and at its end.
std::pair<QByteArray, QByteArray> longPair()
{
    QByteArray left = "unit Long;\n\ninterface\n\nimplementation\n\n", right = left;
    for (int i = 1; i <= 130; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray body = "procedure Step" + n + ";\nbegin\n  Total := Total + " + n + ";\nend;\n";
        left += body;
        if (i == 2 || i == 66)
            right += "procedure Step" + n + ";\nbegin\n  Total := Total * " + n + ";\n  Inc(Count);\nend;\n";
        else if (i != 128)
            right += body;
    }
    left += "end.\n";
    right += "end.\n";
    return {left, right};
}

// Writes one integer under the add-in key's DiffView subkey; the entries below use it to switch a
// viewer setting before a render and back afterwards.
void setViewerValue(const QString &name, int value)
{
    qgt::reg::Registry r;
    r.openKey(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), true);
    r.writeInteger(name, value);
}

// Types a search text into the input box.
class TypeSearchText : public qgt::vcl::UiResponder {
public:
    // Gives the same answer to every request: OK with the text "greeting", which is what the Find
    // input box receives.
    qgt::vcl::UiAnswer respond(const qgt::vcl::UiRequest &) override
    {
        return qgt::vcl::UiAnswer{qgt::vcl::mrOk, QStringLiteral("greeting"), {}};
    }
};

// The viewer on the two versions, with Syntax.ini from beside the program.
QImage viewer(const std::function<void(TFrmFileDiff &)> &prepare, const QByteArray &leftText = kLeft,
              const QByteArray &rightText = kRight)
{
    // The temporary folder holds both files and the listing, and it is removed when this function
    // returns, after the grab.
    QTemporaryDir dir;
    qgt::reg::Registry r;
    r.openKey(QGTGlobals().RegKey, true);
    // Points the add-in's PATH value at the program's folder, so the viewer finds the Syntax.ini
    // that sits beside the program.
    r.writeString(QStringLiteral("PATH"), QCoreApplication::applicationDirPath());
    // The IDE's own editor colours: comments navy and italic, reserved words bold.
    r.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Highlight"), true);
    r.writeString(QStringLiteral("Comment"), QStringLiteral("8388608,16777215,I,0,0,0,0"));
    r.writeString(QStringLiteral("Reserved_word"), QStringLiteral("0,16777215,B,0,0,0,0"));
    r.writeString(QStringLiteral("Identifier"), QStringLiteral("0,16777215,,0,0,0,0"));
    const QString left = dir.filePath(QStringLiteral("Util.pas")), right = dir.filePath(QStringLiteral("Util~.pas"));
    const QString listing = dir.filePath(QStringLiteral("Diff.txt"));
    write(left, leftText);
    write(right, rightText);
    namespace sd = qgt::ssdiff;
    sd::TextLines l = sd::TextLines::fromFile(left.toStdString());
    sd::TextLines rt = sd::TextLines::fromFile(right.toStdString());
    // The listing is computed from the same two files written just above, so its hunks match what
    // the viewer loads.
    const auto hunks = sd::diffLines(l.lines(), rt.lines(), {false});
    sd::writeTextFile(
        listing.toStdString(),
        sd::formatListing({left.toStdString(), right.toStdString(), &l, &rt, &hunks}, sd::ListingFormat::SourceSafe));
    // The database path and local path here only label the viewer; no database is opened for them.
    auto form = TQGTFormFactory::_Instance().CreateFileDiff(left, right, listing, QStringLiteral("$/Demo/Util.pas;1"),
                                                            QStringLiteral("/home/dev/Demo/Util.pas"));
    form->resize(720, 400);
    // prepare runs after the resize and before the grab, so anything it changes appears in the
    // picture.
    prepare(*form);
    return GalleryGrab(*form);
}

std::vector<TGalleryEntry> entries()
{
    return {
        {QStringLiteral("file-diff"), QStringLiteral("TFrmFileDiff: changed, deleted, inserted rows, syntax colours"),
         [] { return viewer([](TFrmFileDiff &) {}); }},
        {QStringLiteral("file-diff-plain"),
         QStringLiteral("TFrmFileDiff, syntax colouring off, search for \"greeting\" marked"),
         [] {
             return viewer([](TFrmFileDiff &form) {
                 qgt::reg::Registry r;
                 r.openKey(QGTGlobals().RegKey + QStringLiteral("\\DiffView"), true);
                 // Syntax colouring is switched off in the registry, and SettingsChanged makes the
                 // open form apply it.
                 r.writeInteger(QStringLiteral("Syntax"), 0);
                 form.SettingsChanged();
                 form.NextDifference();
                 TypeSearchText responder;
                 // The scripted responder is installed only around Find, so Find's input box
                 // receives "greeting"; the previous responder is put back right after.
                 qgt::vcl::UiResponder *previous = qgt::vcl::setUiResponder(&responder);
                 form.lbLeftPane->setFocus();
                 form.Find(form.lbLeftPane);
                 qgt::vcl::setUiResponder(previous);
                 // Syntax colouring is switched back on so that entries rendered after this one
                 // keep their colours.
                 r.writeInteger(QStringLiteral("Syntax"), 1);
             });
         }},
        {QStringLiteral("file-diff-words-off"),
         QStringLiteral("TFrmFileDiff with \"Highlight changed words\" off: the changed row in one colour"),
         [] {
             // The setting is written before the viewer is built and set back to 1 after the grab,
             // so later entries are unaffected.
             setViewerValue(QStringLiteral("HighlightWords"), 0);
             QImage picture = viewer([](TFrmFileDiff &) {});
             setViewerValue(QStringLiteral("HighlightWords"), 1);
             return picture;
         }},
        {QStringLiteral("file-diff-overview"),
         QStringLiteral("TFrmFileDiff on a 527-line unit: the overview bar marks the blocks, frames the rows shown"),
         [] {
             const auto [left, right] = longPair();
             // NextDifference moves to the first block, near the start at Step2, so the overview
             // bar frames the rows shown there.
             return viewer([](TFrmFileDiff &form) { form.NextDifference(); }, left, right);
         }},
        {QStringLiteral("annotate"), QStringLiteral("TFrmAnnotate: who last changed each line of Util.pas version 3"),
         [] {
             // Each line gives a version number, who made it and when, then "|" and the text.
             // Version 3 appears only on the Result line.
             const QByteArray answer = "1 ann 2026-11-30 10:12 | unit Util;\n"
                                       "1 ann 2026-11-30 10:12 | \n"
                                       "1 ann 2026-11-30 10:12 | interface\n"
                                       "1 ann 2026-11-30 10:12 | \n"
                                       "2 bob smith 2026-12-01 16:45 | function Greeting(const Name: string): string;\n"
                                       "1 ann 2026-11-30 10:12 | \n"
                                       "1 ann 2026-11-30 10:12 | implementation\n"
                                       "1 ann 2026-11-30 10:12 | \n"
                                       "2 bob smith 2026-12-01 16:45 | function Greeting(const Name: string): string;\n"
                                       "1 ann 2026-11-30 10:12 | begin\n"
                                       "3 cy 2026-12-02 09:03 |   Result := 'A warm hello, ' + Name + '!';\n"
                                       "1 ann 2026-11-30 10:12 | end;\n"
                                       "1 ann 2026-11-30 10:12 | \n"
                                       "1 ann 2026-11-30 10:12 | end.\n";
             auto form = TQGTFormFactory::_Instance().CreateAnnotate(QStringLiteral("$/Demo/Util.pas"), 3,
                                                                     ParseAnnotation(answer));
             form->resize(640, 330);
             return GalleryGrab(*form);
         }},
    };
}

// Built during static initialisation; it adds this file's entries after the built-in table.
TGalleryRegistrar registrar(entries);

} // namespace

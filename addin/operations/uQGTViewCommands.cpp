#include "uQGTViewCommands.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "diffview/uFrmFileDiff.h"
#include "diffview/uSSDiffRunner.h"
#include "dialogs/uQGTFormFactory.h"
#include "IdeInterfaces.h"
#include "ide/uQGTCommandsFactory.h"
#include "operations/uQGTViewCopies.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegDiffView.h"
#include "settings/uRegOptions.h"
#include "settings/uRegVSS.h"
#include "vcl/FormText.h"
#include "vcl/Hourglass.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"
#include "win/PrivateTemp.h"
#include "win/Processes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <array>

std::unique_ptr<IQGTViewCommands> TQGTFactory::CreateViewCommands()
{
    return QGTCommandsFactory().CreateViewCommands();
}

namespace {

void Inform(const QString &text) { qgt::vcl::messageBox(text, QGTGlobals().ProductName, qgt::vcl::MB_ICONINFORMATION); }

void Warn(const QString &text) { qgt::vcl::messageBox(text, QGTGlobals().ProductName, qgt::vcl::MB_ICONEXCLAMATION); }

void Fail(const QString &text) { qgt::vcl::messageBox(text, QGTGlobals().ProductName, qgt::vcl::MB_ICONSTOP); }

// The Windows default text viewer does not exist here; the desktop's
// default application for text stands in for it.
QString NativeTextViewer(const QString &configured)
{
    if (configured.trimmed().compare(QStringLiteral("Notepad.exe"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("xdg-open");
    return configured;
}

// "$/Proj/Unit1.pas Version:3".
QString VersionCaption(TQGTItem &item, const std::shared_ptr<IVSSItem> &ssItem)
{
    return QStringLiteral("$") + item.GetItemPath() + QStringLiteral(" Version:")
           + QString::number(ssItem->LatestVersion());
}

// The file a form conversion starts from: binary forms begin with the
// resource header's 0xFF or with the stream signature; a form saved as text
// is shown as it is.
bool IsBinaryForm(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true; // let the conversion report the unreadable file
    const QByteArray start = file.read(4);
    return start.startsWith('\xFF') || start == "TPF0";
}

// Whether the file on disk breaks its lines with CR LF (a missing or
// unreadable file counts as doing so, as the editor does).
bool UsesCrLf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray start = file.read(64 * 1024);
    const qsizetype lineFeed = start.indexOf('\n');
    return lineFeed < 0 || (lineFeed > 0 && start.at(lineFeed - 1) == '\r');
}

} // namespace

TQGTViewCommands::TQGTViewCommands()
{
    auto options = QGTRegFactory().CreateOptionsSettings();
    TextViewer = options->ReadTextViewer();
    DiffViewer = options->ReadDiffViewer();
    SSExePath = QGTRegFactory().CreateSourceSafeSettings()->SourceSafeExe();
    IgnoreSpaces = QGTRegFactory().CreateDiffViewSettings()->ReadIgnoreSpaces();
}

TQGTViewCommands::~TQGTViewCommands()
{
    // Read-only copies go too: on this platform the folder's permission
    // decides, so removing is enough. Failures are of no use to anyone here.
    for (const QString &file : TempFiles)
        QFile::remove(file);
}

QString TQGTViewCommands::MakeTempName(const QString &fileName)
{
    QString name;
    try {
        name = qgt::win::createTempFile(qgt::win::privateTempDirectory(), fileName, QGTGlobals().TempRandomRange);
    } catch (const qgt::win::PrivateTempError &e) {
        throw EQGTException(QString::fromStdString(e.what()));
    }
    TempFiles << name;
    return name;
}

QString TQGTViewCommands::FetchToTemp(TQGTItem &item)
{
    const std::shared_ptr<IVSSItem> ssItem = item.GetSsItem();
    if (!ssItem)
        throw EQGTException(item.GetLocalName() + QStringLiteral(" is not in ") + QGTGlobals().SourceSafeName);
    // A version listed in a history may have no working folder: its
    // SourceSafe name serves as well.
    QString local = item.GetLocalName();
    if (qgt::win::extractFileName(local).isEmpty())
        local = ssItem->ShortName();
    QString fileName = MakeTempName(local);
    // The name is held by the empty file made for it; SourceSafe replaces it.
    ssItem->FetchFile(fileName, VSSFLAG_REPREPLACE);
    return fileName;
}

QString TQGTViewCommands::PrepareFile(const QString &fileName, bool &binary)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension == u"DFM") {
        binary = false;
        if (!IsBinaryForm(fileName))
            return fileName;
        const QByteArray text = qgt::vcl::formFileToText(fileName);
        const QString textFile = MakeTempName(fileName);
        QFile out(textFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() || !out.flush())
            throw EQGTException(QStringLiteral("Can not write ") + textFile + QStringLiteral(" - ")
                                + out.errorString());
        return textFile;
    }
    if (extension == u"TLB")
        binary = true;
    return fileName;
}

QString TQGTViewCommands::CurrentEditorText(const QString &fileName)
{
    TIToolServices *services = QGTGlobals().Services;
    if (!services || !services->FileIsOpenInIde(fileName))
        return fileName;
    std::unique_ptr<TIModuleInterface, TInterfaceFree> module(services->ModuleOfFile(fileName));
    if (!module)
        return fileName;
    // Without an editor and its reader there is no text but the saved file.
    std::unique_ptr<TIEditorInterface, TInterfaceFree> editor(module->ModuleEditor());
    std::unique_ptr<TIEditReader, TInterfaceFree> reader(editor ? editor->CreateReader() : nullptr);
    if (!editor || !reader)
        return fileName;
    const QString textFile = MakeTempName(fileName);
    // The editor hands its text out in pieces; a short piece is the last.
    constexpr int kChunk = 16385;
    std::array<char, kChunk> buffer{};
    QByteArray text;
    qint64 position = 0;
    int read = 0;
    do {
        buffer.fill(0);
        read = reader->GetText(position, buffer.data(), kChunk);
        if (read <= 0)
            break;
        text.append(buffer.data(), read);
        position += read;
    } while (read == kChunk);
    // The editor speaks in CR LF line breaks; a file kept with LF alone is
    // compared in its own line breaks, or every line would differ.
    if (!UsesCrLf(fileName))
        text.replace("\r\n", "\n");
    QFile out(textFile);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(text); // a failed copy ends quietly, as far as it got
    return textFile;
}

void TQGTViewCommands::HandOut(const QStringList &files, const std::function<void(const QStringList &)> &start)
{
    QStringList given, kept;
    try {
        for (const QString &file : files) {
            if (!TempFiles.contains(file)) {
                given << file;
                continue;
            }
            const QString copy = QGTViewCopies().Keep(file);
            TempFiles.removeAll(file);
            given << copy;
            kept << copy;
        }
        start(given);
    } catch (...) {
        // Nobody was given them: they go with this object after all.
        TempFiles << kept;
        throw;
    }
}

qint64 TQGTViewCommands::startViewer(const QString &commandLine, const QStringList &files)
{
    // The setting may name arguments of its own ("kate -n"), and a program
    // whose path has blanks is written in double quotes; it is split into
    // words that way, but no shell ever sees it or the files.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        throw qgt::win::ProcessStartError(QStringLiteral("no program is named"));
    const QString program = arguments.takeFirst();
    return qgt::win::startProgram(program, arguments + files);
}

void TQGTViewCommands::ViewFile(const QString &fileName, bool binary)
{
    const QString file = PrepareFile(fileName, binary);
    // Started is as far as the command waits: the desktop's opener passes
    // the file on and ends at once, a viewer may stay open for hours, and
    // neither tells when it is ready.
    if (binary) {
        qgt::vcl::HourglassGuard hourglass;
        try {
            HandOut({file}, [](const QStringList &given) { qgt::win::openWithDefaultApplication(given[0]); });
        } catch (const qgt::win::ProcessStartError &e) {
            throw EQGTException(e.message());
        }
        return;
    }
    const QString viewer = NativeTextViewer(TextViewer);
    try {
        HandOut({file}, [&](const QStringList &given) { startViewer(viewer, given); });
    } catch (const qgt::win::ProcessStartError &e) {
        throw EQGTException(QStringLiteral("Can not run '") + TextViewer + QStringLiteral("' - ") + e.message());
    }
}

void TQGTViewCommands::ViewItem(TQGTItem &item)
{
    const QString file = FetchToTemp(item);
    ViewFile(file, item.GetSsItem()->IsBinaryFile());
}

void TQGTViewCommands::Compare(const QString &leftCaption, const QString &rightCaption, const QString &leftFile,
                               const QString &rightFile, bool binary)
{
    const QString left = PrepareFile(leftFile, binary);
    const QString right = PrepareFile(rightFile, binary);
    if (binary) {
        Inform(QStringLiteral("Binary files are different"));
        return;
    }
    if (DiffViewer.isEmpty()) {
        const QString listing = MakeTempName(QStringLiteral("Diff.txt"));
        RunSourceSafeDiffWith(SSExePath, QGTGlobals().ProcessWaitMs, left, right, listing, IgnoreSpaces);
        auto viewer = TQGTFormFactory::_Instance().CreateFileDiff(left, right, listing, leftCaption, rightCaption);
        if (IgnoreSpaces && viewer->DifferenceCount() == 0)
            Inform(QStringLiteral("The files are identical"));
        else
            viewer->ShowModal();
        return;
    }
    // The program compares for as long as the user likes; the command is
    // done once it has started.
    try {
        HandOut({left, right}, [&](const QStringList &given) { startViewer(DiffViewer, given); });
    } catch (const qgt::win::ProcessStartError &e) {
        throw EQGTException(QStringLiteral("Can not run '") + DiffViewer + QStringLiteral("' - ") + e.message());
    }
}

void TQGTViewCommands::CompareWithLocal(TQGTItem &item)
{
    if (!item.IsInSourceSafe()) {
        Fail(item.GetLocalName() + QStringLiteral(" is not in ") + QGTGlobals().SourceSafeName);
        return;
    }
    const std::shared_ptr<IVSSItem> ssItem = item.GetSsItem();
    const QString leftCaption = VersionCaption(item, ssItem);
    const QString rightCaption = item.GetLocalName();
    const QString file = CurrentEditorText(item.GetLocalName());
    // Nothing to compare with: SourceSafe would only fail on the missing file.
    if (!QFileInfo::exists(file)) {
        Warn(QStringLiteral("File ") + file + QStringLiteral(" does not exist"));
        return;
    }
    if (!ssItem->DiffersFromWorkingFile(file)) {
        Inform(QStringLiteral("The files are identical"));
        return;
    }
    const QString copy = FetchToTemp(item);
    Compare(leftCaption, rightCaption, copy, file, ssItem->IsBinaryFile());
}

void TQGTViewCommands::CompareItems(TQGTItem &first, TQGTItem &second)
{
    const std::shared_ptr<IVSSItem> firstItem = first.GetSsItem();
    const std::shared_ptr<IVSSItem> secondItem = second.GetSsItem();
    if (!firstItem || !secondItem) {
        TQGTItem &missing = firstItem ? second : first;
        Fail(missing.GetLocalName() + QStringLiteral(" is not in ") + QGTGlobals().SourceSafeName);
        return;
    }
    const QString firstCaption = VersionCaption(first, firstItem);
    const QString secondCaption = VersionCaption(second, secondItem);
    const QString firstCopy = FetchToTemp(first);
    if (!secondItem->DiffersFromWorkingFile(firstCopy)) {
        Inform(QStringLiteral("The files are identical"));
        return;
    }
    const QString secondCopy = FetchToTemp(second);
    const bool binary = firstItem->IsBinaryFile() || secondItem->IsBinaryFile();
    Compare(firstCaption, secondCaption, firstCopy, secondCopy, binary);
}

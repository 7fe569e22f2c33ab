// Annotate: every line of a file's version with the version, user and date
// that last changed it (see SsAnnotate.h for how, and for the line format).
#include "SsAnnotate.h"
#include "SsCommands.h"

#include "AutoDatabase.h"
#include "VersionContent.h"

#include <QIODevice>

namespace qgt::ss {

namespace {

// The versions that may change the content, oldest first, up to `last`:
// labels only name a version and are left out.
std::vector<AnnotateVersion> contentVersions(IVSSItem &item, int last)
{
    std::vector<AnnotateVersion> versions;
    auto history = item.HistoryList(0);
    for (int i = history->EntryCount(); i >= 1; --i) {
        auto v = history->EntryAt(i);
        if (!v->Label().isEmpty() || v->VersionNumber() > last)
            continue;
        versions.push_back({v->VersionNumber(), v->UserName(), v->Date()});
    }
    std::stable_sort(versions.begin(), versions.end(),
                     [](const AnnotateVersion &a, const AnnotateVersion &b) { return a.number < b.number; });
    return versions;
}

// Reads a version straight from the database: a get would record each
// version as the local copy, a write (and a flush to disk) per version.
std::string readVersion(Session &session, const QString &path, int version)
{
    const QByteArray bytes = readVersionContent(session, path, version);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

int ssAnnotate(SsContext &c)
{
    const QString path = c.absolutePath(c.options.operands().value(0));
    auto item = c.item(path);
    if (item->ItemKind() != VSSITEM_FILE)
        throw SsFailure(SsExitError, QStringLiteral("%1 is a project; Annotate shows the lines of a file").arg(path));
    if (item->IsBinaryFile())
        throw SsFailure(SsExitError, QStringLiteral("%1 is a binary file; Annotate shows text files only").arg(path));
    int last = item->LatestVersion();
    if (c.options.has(QLatin1Char('V')))
        last = item->VersionedItem(c.options.value(QLatin1Char('V')))->LatestVersion();

    const std::vector<AnnotateVersion> versions = contentVersions(*item, last);
    if (versions.empty())
        throw SsFailure(SsExitError, QStringLiteral("%1 has no version %2").arg(path).arg(last));
    const std::shared_ptr<Session> session = sessionOf(item->Database());
    if (!session)
        throw SsFailure(SsExitError, QStringLiteral("Annotate needs the SourceSafe database opened by SS itself"));
    const QString itemPath = item->ItemPath();
    LineAnnotator annotator;
    for (size_t i = 0; i < versions.size(); ++i)
        annotator.addVersion(readVersion(*session, itemPath, versions[i].number), int(i));

    const std::string report = formatAnnotation(annotator.text(), annotator.origins(), versions);
    c.out.flush();
    if (QIODevice *device = c.out.device())
        device->write(report.data(), qint64(report.size()));
    else
        c.out << QString::fromUtf8(report.data(), qsizetype(report.size()));
    return SsExitOk;
}

} // namespace qgt::ss

/*
 * Reads the published description ini into TUpdateDescription and then checks it. Read takes the
 * ALL-section values and the Url and file triples from the IDE's section, and turns any size or
 * sequence that is not plain decimal into -1 rather than failing. CheckNames and CheckSizes each
 * return the first refusal message, or an empty string when every entry passes.
 */
#include "uUpdateDescription.h"

#include "vcl/IniFile.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

const QString AllSection = QStringLiteral("ALL");

// A size or sequence number as the publisher writes it: decimal digits
// only; -1 otherwise.
qint64 NumberOf(const QString &text)
{
    // Examples: "300" gives 300, while "+5", "-3", "12x" and an empty string all give -1.
    bool ok = false;
    const qint64 size = text.toLongLong(&ok, 10);
    return ok && size >= 0 && !text.startsWith(u'+') ? size : -1;
}

} // namespace

TUpdateDescription TUpdateDescription::Read(const QString &iniFile, const QString &ideKey)
{
    qgt::vcl::IniFile ini(iniFile);
    TUpdateDescription d;
    d.Build = ini.readString(AllSection, QStringLiteral("Build"), {});
    d.Sequence = NumberOf(ini.readString(AllSection, QStringLiteral("Sequence"), {}));
    // A Sequence of 0 or one above 2147483647 also becomes -1.
    if (d.Sequence < 1 || d.Sequence > std::numeric_limits<qint32>::max())
        d.Sequence = -1;
    d.ShowBefore = ini.readString(AllSection, QStringLiteral("ShowBefore"), {});
    d.RunBefore = ini.readString(AllSection, QStringLiteral("RunBefore"), {});
    d.ShowAfter = ini.readString(AllSection, QStringLiteral("ShowAfter"), {});
    d.RunAfter = ini.readString(AllSection, QStringLiteral("RunAfter"), {});
    d.ShowBeforeSize = NumberOf(ini.readString(AllSection, QStringLiteral("ShowBeforeSize"), {}));
    d.RunBeforeSize = NumberOf(ini.readString(AllSection, QStringLiteral("RunBeforeSize"), {}));
    d.ShowAfterSize = NumberOf(ini.readString(AllSection, QStringLiteral("ShowAfterSize"), {}));
    d.RunAfterSize = NumberOf(ini.readString(AllSection, QStringLiteral("RunAfterSize"), {}));
    // Recorded separately, because an empty Url alone cannot tell a missing section from an empty
    // one.
    d.HasIdeSection = ini.sectionExists(ideKey);
    d.Url = ini.readString(ideKey, QStringLiteral("Url"), {});
    // A missing or unreadable FileCount counts as 0 files.
    const int count = ini.readInteger(ideKey, QStringLiteral("FileCount"), 0);
    // The file comes from a server: read the section once rather than once
    // per name, and believe FileCount only as far as the section can hold
    // File_n/CFile_n pairs. One entry beyond that is always incomplete, which
    // is enough for CheckNames to refuse the description.
    QHash<QString, QString> entries;
    for (const QString &line : ini.sectionValues(ideKey)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // For a line without '=', indexOf gives -1, so the whole line becomes both the key and the
        // value.
        entries.insert(line.left(eq).toCaseFolded(), line.mid(eq + 1)); // the first of equal keys wins
    }
    const auto value = [&](const QString &key) { return entries.value(key.toCaseFolded()); };
    // Example: FileCount=1000 in a section of 6 lines gives min(1000, 6/2+1) = 4 files; the fourth
    // has empty names, which CheckNames refuses.
    const int files = int(std::min<qsizetype>(count, entries.size() / 2 + 1));
    for (int i = 0; i < files; ++i) {
        d.Files << value(QStringLiteral("File_%1").arg(i));
        d.CFiles << value(QStringLiteral("CFile_%1").arg(i));
        // A missing Size_n reads as an empty string and so becomes -1, which CheckSizes refuses.
        d.Sizes << NumberOf(value(QStringLiteral("Size_%1").arg(i)));
    }
    return d;
}

bool IsPlainFileName(const QString &name)
{
    // Examples: "" and ".." are refused here, and "../x" and "..\x" in the loop below.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Control characters below 0x20 and DEL are refused along with both separators.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString TUpdateDescription::CheckNames() const
{
    auto refuse = [](const QString &key, const QString &name) {
        return QStringLiteral("The update description names \"%1\" as %2; only a file name without a folder is "
                              "allowed. Nothing was downloaded.")
            .arg(name, key);
    };
    const std::pair<const char *, const QString *> optional[] = {
        {"ShowBefore", &ShowBefore}, {"RunBefore", &RunBefore}, {"ShowAfter", &ShowAfter}, {"RunAfter", &RunAfter}};
    // An empty optional entry means the file is not used, so only non-empty ones are checked.
    for (const auto &[key, value] : optional) {
        if (!value->isEmpty() && !IsPlainFileName(*value))
            return refuse(QString::fromLatin1(key), *value);
    }
    // Files and CFiles have the same length after Read; for each index File_n is checked before
    // CFile_n, and the first failure is returned.
    for (int i = 0; i < Files.size(); ++i) {
        if (!IsPlainFileName(Files[i]))
            return refuse(QStringLiteral("File_%1").arg(i), Files[i]);
        if (!IsPlainFileName(CFiles[i]))
            return refuse(QStringLiteral("CFile_%1").arg(i), CFiles[i]);
    }
    return {};
}

QString TUpdateDescription::CheckSizes() const
{
    auto refuse = [](const QString &key, const QString &name) {
        return QStringLiteral("The update description gives no size for \"%1\" (%2). Nothing was downloaded.")
            .arg(name, key);
    };
    const std::tuple<const char *, const QString *, qint64> optional[] = {
        {"ShowBeforeSize", &ShowBefore, ShowBeforeSize},
        {"RunBeforeSize", &RunBefore, RunBeforeSize},
        {"ShowAfterSize", &ShowAfter, ShowAfterSize},
        {"RunAfterSize", &RunAfter, RunAfterSize}};
    for (const auto &[key, name, size] : optional) {
        // A size is required only for an optional file that is actually named.
        if (!name->isEmpty() && size < 0)
            return refuse(QString::fromLatin1(key), *name);
    }
    for (int i = 0; i < Files.size(); ++i) {
        // Every File_n needs a size of 0 or more, or its download would have no limit.
        if (Sizes[i] < 0)
            return refuse(QStringLiteral("Size_%1").arg(i), Files[i]);
    }
    return {};
}

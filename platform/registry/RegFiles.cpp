// reg export and reg import: REGEDIT4 files of a key tree.
#include "RegToolCommon.h"

#include "HiveStore.h"
#include "RegText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>

namespace qgt::reg::tool {

using detail::HiveKey;
using detail::HiveStore;

void runExport(const Options &options, Io &io)
{
    const KeyArgument key = parseKey(options.positional[0]);
    const QString fileName = options.positional[1];
    if (QFileInfo::exists(fileName) && !options.has("y"))
        throw Failure{QStringLiteral("The file \"%1\" already exists; add /y to replace it.").arg(fileName)};
    QString text;
    HiveStore::instance().read(detail::hiveFilePath(key.hive), key.hive, true, [&](const HiveKey &root) {
        // The stored spelling of each name, so the export reads as the registry holds it.
        const HiveKey *k = &root;
        QString path = hiveName(key.hive);
        for (const QString &segment : key.segments) {
            k = k ? k->child(segment) : nullptr;
            if (k)
                path += u'\\' + k->name();
        }
        if (k)
            detail::appendRegText(text, *k, path);
    });
    if (text.isEmpty())
        throw Failure{notFoundText};
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure{QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString())};
    file.write(detail::regTextHeader() + text.toUtf8());
    if (!file.commit())
        throw Failure{QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString())};
    io.out << doneText << '\n';
}

namespace {

struct ImportSection {
    const detail::RegSection *section;
    QStringList segments; // below the hive
};

// Checks every section before anything is written, so a bad file changes nothing.
std::map<Hive, std::vector<ImportSection>> planImport(const std::vector<detail::RegSection> &sections,
                                                      const QString &fileName)
{
    std::map<Hive, std::vector<ImportSection>> plan;
    for (const detail::RegSection &section : sections) {
        QStringList segments = section.path.split(u'\\');
        Hive hive;
        try {
            hive = hiveFromName(segments.takeFirst());
            detail::checkKeyPath(segments);
            for (const detail::RegEntry &entry : section.entries)
                detail::checkValueName(entry.value.name);
        } catch (const RegistryError &error) {
            throw Failure{detail::parseError(fileName, section.line, error.message())};
        }
        if (section.remove && segments.isEmpty())
            throw Failure{detail::parseError(fileName, section.line, QStringLiteral("a whole hive cannot be deleted"))};
        plan[hive].push_back(ImportSection{&section, segments});
    }
    return plan;
}

bool applyImport(HiveKey &root, const std::vector<ImportSection> &sections)
{
    bool changed = false;
    for (const ImportSection &item : sections) {
        if (item.section->remove) {
            HiveKey *parent = root.findPath(item.segments.mid(0, item.segments.size() - 1));
            changed = (parent && parent->removeChild(item.segments.constLast())) || changed;
            continue;
        }
        changed = root.findPath(item.segments) == nullptr || changed;
        HiveKey &key = root.ensurePath(item.segments);
        for (const detail::RegEntry &entry : item.section->entries)
            changed = (entry.remove ? key.removeValue(entry.value.name) : key.setValue(entry.value)) || changed;
    }
    return changed;
}

} // namespace

void runImport(const Options &options, Io &io)
{
    const QString fileName = options.positional[0];
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString())};
    const std::vector<detail::RegSection> sections = detail::parseRegText(file.readAll(), fileName);
    for (const auto &[hive, items] : planImport(sections, fileName))
        HiveStore::instance().write(detail::hiveFilePath(hive), hive,
                                    [&items = items](HiveKey &root) { return applyImport(root, items); });
    io.out << doneText << '\n';
}

} // namespace qgt::reg::tool

/*
 * Keeps an INI file's sections and key/value entries in memory in file order, matching section and
 * key names without regard to case. Each public read first reloads the file, and each write
 * reloads, edits the entries and rewrites the whole file through QSaveFile, so changes made by
 * others between calls are picked up. Comment and blank lines are not kept in memory, so a save
 * writes only sections and entries.
 */
#include "IniFile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextStream>

#include <stdexcept>

namespace qgt::vcl {

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

void IniFile::load()
{
    m_sections.clear();
    QFile file(m_fileName);
    // A missing or unreadable file reads as empty, so reads return their defaults and the next
    // write creates the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Sections by case-folded name: a file of many sections (a damaged or
    // hostile one) must not take a search through all earlier ones per line.
    QHash<QString, size_t> byName;
    Section *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Example: "[ Main ]" gives the name "Main"; a later "[MAIN]" adds its entries to that
            // first section instead of making a second one.
            const QString name = line.mid(1, line.size() - 2).trimmed();
            const auto found = byName.constFind(name.toCaseFolded());
            if (found != byName.constEnd()) {
                current = &m_sections[*found];
            } else {
                byName.insert(name.toCaseFolded(), m_sections.size());
                current = &m_sections.emplace_back(Section{name, {}});
            }
            continue;
        }
        // Lines before the first section belong to no section and are
        // ignored, as the Windows profile functions ignore them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or with '=' first has no key and is dropped.
        if (!current || eq <= 0)
            continue;
        // Only the first '=' splits, so "a = b=c" stores key "a" with value "b=c".
        current->entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

void IniFile::save() const
{
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error("Cannot write \"" + m_fileName.toStdString()
                                 + "\": " + file.errorString().toStdString());
    QTextStream out(&file);
    bool first = true;
    for (const Section &section : m_sections) {
        // Sections are separated by one blank line.
        if (!first)
            out << '\n';
        first = false;
        out << '[' << section.name << "]\n";
        for (const auto &[key, value] : section.entries)
            out << key << '=' << value << '\n';
    }
    out.flush();
    // QSaveFile replaces the target only when commit succeeds, so a failed write leaves the old
    // file in place and throws.
    if (!file.commit())
        throw std::runtime_error("Cannot write \"" + m_fileName.toStdString()
                                 + "\": " + file.errorString().toStdString());
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Linear search; the first matching section is returned.
    for (Section &section : m_sections)
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

IniFile::Section &IniFile::ensureSection(const QString &name)
{
    if (Section *found = findSection(name))
        return *found;
    m_sections.push_back(Section{name, {}});
    return m_sections.back();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue)
{
    load();
    if (const Section *found = findSection(section))
        for (const auto &[name, value] : found->entries)
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return value;
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue)
{
    const QString text = readString(section, key, QString());
    bool ok = false;
    // Example: "0x1F" gives 31, "12" gives 12, and "abc" or an absent key gives defaultValue.
    const int value =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue)
{
    // Any parsed non-zero number reads as true; text that is not a number yields the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    load();
    Section &target = ensureSection(section);
    bool replaced = false;
    // An existing key keeps its stored spelling and position and only its value changes; a new key
    // is appended to the section. The save that follows may throw.
    for (auto &[name, stored] : target.entries) {
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            stored = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        target.entries.emplace_back(key, value);
    save();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections()
{
    load();
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

QStringList IniFile::sectionKeys(const QString &section)
{
    load();
    QStringList keys;
    if (const Section *found = findSection(section))
        for (const auto &entry : found->entries)
            keys << entry.first;
    return keys;
}

QStringList IniFile::sectionValues(const QString &section)
{
    load();
    QStringList lines;
    if (const Section *found = findSection(section))
        for (const auto &[key, value] : found->entries)
            lines << key + QLatin1Char('=') + value;
    return lines;
}

bool IniFile::sectionExists(const QString &section)
{
    load();
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key)
{
    // Loads through sectionKeys, so a missing section gives false.
    return sectionKeys(section).contains(key, Qt::CaseInsensitive);
}

void IniFile::eraseSection(const QString &section)
{
    load();
    const auto before = m_sections.size();
    // Every section with that name is removed, and the file is rewritten only if one was.
    std::erase_if(m_sections, [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    if (m_sections.size() != before)
        save();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    load();
    Section *found = findSection(section);
    if (!found)
        return;
    const auto before = found->entries.size();
    // All entries with the key are removed; nothing is written when none matched.
    std::erase_if(found->entries,
                  [&](const auto &entry) { return entry.first.compare(key, Qt::CaseInsensitive) == 0; });
    if (found->entries.size() != before)
        save();
}

} // namespace qgt::vcl

#include "win/VersionString.h"

#include <QFile>

#include <cstring>
#include <elf.h>

namespace qgt::win {

namespace {

// Reads a whole ELF header structure at `offset`; false when the file is too short.
template <typename T>
bool readAt(QFile &file, qint64 offset, T &value)
{
    return file.seek(offset) && file.read(reinterpret_cast<char *>(&value), sizeof value) == qint64(sizeof value);
}

template <typename Ehdr, typename Shdr>
QString sectionFrom(QFile &file, const char *sectionName, quint64 maxSize)
{
    Ehdr header;
    if (!readAt(file, 0, header) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0
        || header.e_shstrndx >= header.e_shnum)
        return {};
    Shdr names;
    if (!readAt(file, qint64(header.e_shoff + header.e_shstrndx * sizeof(Shdr)), names))
        return {};
    const qint64 fileSize = file.size();
    if (names.sh_offset > quint64(fileSize) || names.sh_size > quint64(fileSize) - names.sh_offset)
        return {};
    if (!file.seek(qint64(names.sh_offset)))
        return {};
    const QByteArray nameTable = file.read(qint64(names.sh_size));
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!readAt(file, qint64(header.e_shoff + i * sizeof(Shdr)), section))
            return {};
        if (section.sh_name >= quint64(nameTable.size()))
            continue;
        if (std::strcmp(nameTable.constData() + section.sh_name, sectionName) != 0)
            continue;
        // A string of ours is short; anything large is not ours.
        if (section.sh_type != SHT_PROGBITS || section.sh_size > maxSize || section.sh_offset > quint64(fileSize))
            return {};
        if (!file.seek(qint64(section.sh_offset)))
            return {};
        QByteArray text = file.read(qint64(section.sh_size));
        const qsizetype end = text.indexOf('\0');
        if (end >= 0)
            text.truncate(end);
        return QString::fromUtf8(text).trimmed();
    }
    return {};
}

} // namespace

QString elfSectionString(const QString &path, const char *sectionName, quint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    unsigned char ident[EI_NIDENT];
    if (file.read(reinterpret_cast<char *>(ident), EI_NIDENT) != EI_NIDENT || std::memcmp(ident, ELFMAG, SELFMAG) != 0
        || ident[EI_DATA] != ELFDATA2LSB)
        return {};
    if (ident[EI_CLASS] == ELFCLASS64)
        return sectionFrom<Elf64_Ehdr, Elf64_Shdr>(file, sectionName, maxSize);
    if (ident[EI_CLASS] == ELFCLASS32)
        return sectionFrom<Elf32_Ehdr, Elf32_Shdr>(file, sectionName, maxSize);
    return {};
}

// A version string is short.
QString fileVersionString(const QString &path) { return elfSectionString(path, VersionSectionName, 256); }

} // namespace qgt::win

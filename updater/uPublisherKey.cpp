#include "uPublisherKey.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <elf.h>

namespace {

// A key line is a hundred characters; a section much larger is not ours.
constexpr quint64 MaxKeySection = 1024;

template <typename T>
bool ReadAt(QFile &file, quint64 offset, T &value)
{
    return offset <= quint64(file.size()) && file.seek(qint64(offset))
           && file.read(reinterpret_cast<char *>(&value), sizeof value) == qint64(sizeof value);
}

template <typename Ehdr, typename Shdr>
QByteArray KeySection(QFile &file)
{
    Ehdr header;
    if (!ReadAt(file, 0, header) || header.e_shentsize != sizeof(Shdr) || header.e_shstrndx >= header.e_shnum)
        return {};
    Shdr names;
    if (!ReadAt(file, header.e_shoff + quint64(header.e_shstrndx) * sizeof(Shdr), names)
        || names.sh_size > quint64(file.size()) || !file.seek(qint64(names.sh_offset)))
        return {};
    const QByteArray nameTable = file.read(qint64(names.sh_size));
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!ReadAt(file, header.e_shoff + quint64(i) * sizeof(Shdr), section))
            return {};
        if (section.sh_name >= quint64(nameTable.size())
            || std::strcmp(nameTable.constData() + section.sh_name, PublisherKeySectionName) != 0)
            continue;
        if (section.sh_type != SHT_PROGBITS || section.sh_size > MaxKeySection || !file.seek(qint64(section.sh_offset)))
            return {};
        return file.read(qint64(section.sh_size));
    }
    return {};
}

} // namespace

QString PublisherKeyOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    unsigned char ident[EI_NIDENT];
    if (file.read(reinterpret_cast<char *>(ident), EI_NIDENT) != EI_NIDENT || std::memcmp(ident, ELFMAG, SELFMAG) != 0
        || ident[EI_DATA] != ELFDATA2LSB)
        return {};
    QByteArray text = ident[EI_CLASS] == ELFCLASS64   ? KeySection<Elf64_Ehdr, Elf64_Shdr>(file)
                      : ident[EI_CLASS] == ELFCLASS32 ? KeySection<Elf32_Ehdr, Elf32_Shdr>(file)
                                                      : QByteArray();
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return QString::fromUtf8(text).trimmed();
}

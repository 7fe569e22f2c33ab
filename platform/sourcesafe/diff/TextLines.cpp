#include "TextLines.h"

#include "DiffError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qgt::ssdiff {

TextLines::TextLines(std::string bytes) : m_bytes(std::move(bytes)) { split(); }

TextLines::TextLines(TextLines &&other) noexcept { *this = std::move(other); }

TextLines &TextLines::operator=(TextLines &&other) noexcept
{
    // std::string may keep short contents inline, so moving the bytes can
    // move them in memory: cut the lines again rather than trust old views.
    m_bytes = std::move(other.m_bytes);
    other.m_lines.clear();
    split();
    return *this;
}

TextLines TextLines::fromFile(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw DiffError("Cannot open '" + path + "': " + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (failed)
        throw DiffError("Cannot read '" + path + "': " + std::strerror(err));
    return TextLines(std::move(bytes));
}

void TextLines::split()
{
    m_lines.clear();
    const char *p = m_bytes.data();
    const char *end = p + m_bytes.size();
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        m_lines.emplace_back(p, size_t(q - p));
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;
        p = q + 1;
    }
}

} // namespace qgt::ssdiff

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
    if (this == &other)
        return *this;
    // std::string may keep short contents inline, so moving the bytes can
    // move them in memory: the lines are shifted by however far they went.
    const char *oldBase = other.m_bytes.data();
    m_bytes = std::move(other.m_bytes);
    m_lines = std::move(other.m_lines);
    other.m_bytes.clear();
    other.m_lines.clear();
    const char *newBase = m_bytes.data();
    if (newBase != oldBase)
        for (std::string_view &line : m_lines)
            line = std::string_view(newBase + (line.data() - oldBase), line.size());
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

std::string_view TextLines::terminator(size_t i) const
{
    const char *after = m_lines[i].data() + m_lines[i].size();
    const char *next = i + 1 < m_lines.size() ? m_lines[i + 1].data() : m_bytes.data() + m_bytes.size();
    return std::string_view(after, size_t(next - after));
}

void TextLines::split()
{
    m_lines.clear();
    const char *p = m_bytes.data();
    const char *end = p + m_bytes.size();
    // Lines end at LF far more often than at CR: find each LF with memchr and
    // look for a CR only in the stretch before it.
    auto findLf = [end](const char *from) {
        const void *found = std::memchr(from, '\n', size_t(end - from));
        return found ? static_cast<const char *>(found) : end;
    };
    const char *lf = findLf(p);
    while (p < end) {
        if (lf < p)
            lf = findLf(p);
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(lf - p)));
        const char *lineEnd = cr ? cr : lf;
        m_lines.emplace_back(p, size_t(lineEnd - p));
        // CR LF is one line end; a lone CR is one by itself.
        if (cr && cr + 1 == lf && lf < end)
            p = lf + 1;
        else
            p = lineEnd == end ? end : lineEnd + 1;
    }
}

} // namespace qgt::ssdiff

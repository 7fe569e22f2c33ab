// A text file read whole and cut into lines, the way every reader of our
// difference listings counts lines: a line ends at LF, at CR LF or at a lone
// CR; the terminator is not part of the line; a last line without terminator
// still counts, and a terminator at the very end does not start another line.
// An empty file has no lines. Line numbers in a listing are 1-based indexes
// into this list, so the writer and every reader must cut lines alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qgt::ssdiff {

class TextLines {
public:
    TextLines() = default;
    // Takes the bytes of a file and cuts them into lines.
    explicit TextLines(std::string bytes);
    // Reads `path`; throws DiffError naming the file when it cannot be read.
    static TextLines fromFile(const std::string &path);

    size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    std::string_view operator[](size_t i) const { return m_lines[i]; }
    const std::vector<std::string_view> &lines() const { return m_lines; }
    // What ended line i in the file: "\n", "\r\n", "\r", or "" for a last
    // line without terminator.
    std::string_view terminator(size_t i) const;
    // The file's bytes, as read.
    std::string_view bytes() const { return m_bytes; }

    // Lines point into the owned bytes: copying would leave them dangling.
    TextLines(const TextLines &) = delete;
    TextLines &operator=(const TextLines &) = delete;
    TextLines(TextLines &&other) noexcept;
    TextLines &operator=(TextLines &&other) noexcept;

private:
    void split();
    std::string m_bytes;
    std::vector<std::string_view> m_lines;
};

} // namespace qgt::ssdiff

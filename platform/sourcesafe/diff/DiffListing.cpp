/*
 * Turns a list of hunks over two line sequences into report text, in SourceSafe or Unix shape, and
 * writes text to a file. formatListing reserves room from the hunk sizes and hands the work to one
 * formatter. Hunk starts are 0-based indices into the TextLines; every printed number is 1-based.
 * The inputs are held by pointer, so left, right and hunks must be set and outlive the call.
 */
#include "DiffListing.h"

#include "DiffError.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace qgt::ssdiff {

namespace {

// Bytes below 0x20 and DEL become '?'; bytes from 0x80 up are kept, so UTF-8 names pass unchanged.
std::string safeName(const std::string &name)
{
    std::string s = name;
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return s;
}

void appendNumber(std::string &out, int n)
{
    // 16 characters hold any int, "-2147483648" included.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// "<n>" left-aligned in a field of 7, then the keyword padded to 8.
void appendEntry(std::string &out, int number, const char *keyword, std::string_view text)
{
    const size_t start = out.size();
    // A number of 0 leaves the field blank, as the "To:" lines need.
    if (number > 0)
        appendNumber(out, number);
    const size_t width = out.size() - start;
    // Example: "12" is 2 wide, so 5 spaces follow and the keyword starts in column 8. A number of
    // 7 or more digits still gets one space.
    out.append(width < 7 ? 7 - width : 1, ' ');
    out.append(keyword);
    // "Change:" (7 characters) gets 1 space and "To:" gets 5, so all texts line up. A keyword must
    // not exceed 8 characters.
    out.append(8 - std::strlen(keyword), ' ');
    out.append(text);
    out.push_back('\n');
}

void formatSourceSafe(std::string &out, const ListingInput &in)
{
    out += "Diffing: " + safeName(in.leftName) + "\n";
    out += "Against: " + safeName(in.rightName) + "\n";
    out += "\n";
    const TextLines &left = *in.left;
    const TextLines &right = *in.right;
    if (in.hunks->empty()) {
        out += "No differences.\n";
        return;
    }
    for (const DiffHunk &h : *in.hunks) {
        // Example: a hunk of 2 left and 4 right lines gives 2 Change/To pairs, then 2 Ins entries
        // numbered by right lines.
        const int pairs = std::min(h.leftCount, h.rightCount);
        for (int k = 0; k < pairs; ++k) {
            appendEntry(out, h.leftStart + k + 1, "Change:", left[h.leftStart + k]);
            appendEntry(out, 0, "To:", right[h.rightStart + k]);
        }
        for (int k = pairs; k < h.leftCount; ++k)
            appendEntry(out, h.leftStart + k + 1, "Del:", left[h.leftStart + k]);
        for (int k = pairs; k < h.rightCount; ++k)
            appendEntry(out, h.rightStart + k + 1, "Ins:", right[h.rightStart + k]);
    }
}

// "a" or "a,b" for a 1-based range; an empty range names the line before it.
void appendRange(std::string &out, int start, int count)
{
    // An empty range at 0-based start 4 prints "4", the line after which the change sits. One line
    // prints start + 1. A start of 4 with count 3 prints "5,7".
    if (count <= 1) {
        appendNumber(out, count == 0 ? start : start + 1);
        return;
    }
    appendNumber(out, start + 1);
    out.push_back(',');
    appendNumber(out, start + count);
}

void formatUnix(std::string &out, const ListingInput &in)
{
    for (const DiffHunk &h : *in.hunks) {
        appendRange(out, h.leftStart, h.leftCount);
        // An empty left side is an addition and an empty right side a deletion; anything else is a
        // change.
        out.push_back(h.leftCount == 0 ? 'a' : h.rightCount == 0 ? 'd' : 'c');
        appendRange(out, h.rightStart, h.rightCount);
        out.push_back('\n');
        for (int k = 0; k < h.leftCount; ++k) {
            out += "< ";
            out.append((*in.left)[h.leftStart + k]);
            out.push_back('\n');
        }
        if (h.leftCount && h.rightCount)
            out += "---\n";
        for (int k = 0; k < h.rightCount; ++k) {
            out += "> ";
            out.append((*in.right)[h.rightStart + k]);
            out.push_back('\n');
        }
    }
}

} // namespace

std::string formatListing(const ListingInput &input, ListingFormat format)
{
    std::string out;
    // 48 bytes per listed line is only a guess for reserve; a wrong guess costs reallocation, not
    // output.
    size_t estimate = 64;
    for (const DiffHunk &h : *input.hunks)
        estimate += 48 * size_t(h.leftCount + h.rightCount + 1);
    out.reserve(estimate);
    if (format == ListingFormat::Unix)
        formatUnix(out, input);
    else
        formatSourceSafe(out, input);
    return out;
}

void writeTextFile(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw DiffError("Cannot write '" + path + "': " + std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // errno is saved before fclose, which may overwrite it. The fwrite error wins when one was
    // set.
    const int err = errno;
    // fclose runs even after a short write, so the FILE is always released before the throw.
    if (std::fclose(f) != 0 || !written)
        throw DiffError("Cannot write '" + path + "': " + std::strerror(err ? err : errno));
}

} // namespace qgt::ssdiff

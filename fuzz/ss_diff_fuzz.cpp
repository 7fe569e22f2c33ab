// SS Diff on two files that come from anywhere: cutting them into lines, the
// line difference and both listing formats.
#include "DiffListing.h"
#include "LineDiff.h"
#include "TextLines.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qgt::ssdiff;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Left file, right file.
    const QList<QByteArray> parts = qgt::fuzz::splitParts(data, size, 2);
    const TextLines left(parts[0].toStdString());
    const TextLines right(parts[1].toStdString());
    const bool options = !parts[1].isEmpty() && (parts[1].back() & 1);
    const std::vector<DiffHunk> hunks = diffLines(left.lines(), right.lines(), DiffOptions{options, options});
    // The hunks must cover both texts in order and stay inside them.
    int leftAt = 0, rightAt = 0;
    for (const DiffHunk &h : hunks) {
        if (h.leftStart < leftAt || h.rightStart < rightAt || h.leftCount < 0 || h.rightCount < 0
            || h.leftStart + h.leftCount > int(left.size()) || h.rightStart + h.rightCount > int(right.size())
            || h.leftStart - leftAt != h.rightStart - rightAt) {
            std::fprintf(stderr, "hunk out of order or range\n");
            std::abort();
        }
        leftAt = h.leftStart + h.leftCount;
        rightAt = h.rightStart + h.rightCount;
    }
    if (left.size() - leftAt != right.size() - rightAt) {
        std::fprintf(stderr, "the texts do not end in equal lines after the last hunk\n");
        std::abort();
    }
    const ListingInput input{"left.pas", "right.pas", &left, &right, &hunks};
    (void)formatListing(input, ListingFormat::SourceSafe);
    (void)formatListing(input, ListingFormat::Unix);
    return 0;
}

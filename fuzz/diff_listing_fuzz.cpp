// The difference viewer reading SourceSafe's difference listing: both files
// loaded as numbered rows, then the listing applied to them.
#include "diffview/uDiffListing.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Left file, right file, listing.
    const QList<QByteArray> parts = qgt::fuzz::splitParts(data, size, 3);
    TDiffSideList left, right;
    LoadNumberedRows(qgt::fuzz::writeScratchFile(QStringLiteral("left.pas"), parts[0]), left);
    LoadNumberedRows(qgt::fuzz::writeScratchFile(QStringLiteral("right.pas"), parts[1]), right);
    int differences = 0;
    bool failed = false;
    ApplyDifferenceListing(qgt::fuzz::writeScratchFile(QStringLiteral("listing.txt"), parts[2]), left, right,
                           TDiffMarkers::Default(), differences, [&](std::exception_ptr) { failed = true; });
    // A listing that exists is always read to its end.
    if (failed) {
        std::fprintf(stderr, "a readable listing was reported as an error\n");
        std::abort();
    }
    // Every row the viewer will paint must be reachable.
    for (int i = 0; i < left.Count(); ++i)
        (void)left.At(i).Text.size();
    for (int i = 0; i < right.Count(); ++i)
        (void)right.At(i).Text.size();
    return 0;
}

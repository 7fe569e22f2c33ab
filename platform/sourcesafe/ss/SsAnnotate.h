// Who last changed each line of a file: the stored versions are compared one
// after the other, oldest first, with the line difference SS Diff uses; a
// line keeps the version it came from while it stays unchanged, and a line
// the difference lists as inserted or changed comes from the newer version.
#pragma once

#include "TextLines.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qgt::ss {

// Builds the annotation one version at a time, keeping the newest text and
// one copy of every distinct line met:
// what SS Annotate does while it reads the stored versions.
class LineAnnotator {
public:
    // Adds the next newer version, its bytes; `index` is what its lines are
    // marked with.
    void addVersion(std::string bytes, int index);
    const qgt::ssdiff::TextLines &text() const { return *m_text; }
    const std::vector<int> &origins() const { return m_origins; }

private:
    // Every distinct line seen so far gets a class once, so each version's
    // lines are hashed once (the comparison itself is SS Diff's, over the
    // classes; equal lines, equal classes).
    std::vector<int> classify(const qgt::ssdiff::TextLines &text);

    int classOf(std::string_view line);

    // Held by pointer: moving a TextLines cuts its lines again.
    std::unique_ptr<qgt::ssdiff::TextLines> m_text = std::make_unique<qgt::ssdiff::TextLines>();
    std::vector<int> m_classes; // of m_text's lines
    std::vector<int> m_origins;
    // The classes: an open-addressed table (hash, class; class -1: empty)
    // over one kept copy of each distinct line.
    struct Slot {
        std::uint64_t hash = 0;
        int cls = -1;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(1024);
    std::vector<std::string_view> m_keys; // by class; views into m_lines
    std::deque<std::string> m_lines;
};

struct AnnotateVersion {
    int number = 0;
    QString user;
    QDateTime date;
};

// The lines SS Annotate prints, one per line of the file:
//   "<version> <user> <yyyy-MM-dd HH:mm> | <text>"
// the version right-aligned and the user left-aligned to the widest of each
// in the output, the text as stored (its bytes unchanged). User names hold
// no '|', so the first '|' of a line ends its heading.
std::string formatAnnotation(const qgt::ssdiff::TextLines &text, const std::vector<int> &origins,
                             const std::vector<AnnotateVersion> &versions);

} // namespace qgt::ss

// Who last changed each line of a file: the stored versions are compared one
// after the other, oldest first, with the line difference SS Diff uses; a
// line keeps the version it came from while it stays unchanged, and a line
// the difference lists as inserted or changed comes from the newer version.
#pragma once

#include "diff/TextLines.h"

#include <QDateTime>
#include <QString>
#include <string>
#include <vector>

namespace qgt::ss {

// Builds the annotation one version at a time, keeping only the newest text:
// what SS Annotate does while it reads the stored versions.
class LineAnnotator {
public:
    // Adds the next newer version; `index` is what its lines are marked with.
    void addVersion(qgt::ssdiff::TextLines text, int index);
    const qgt::ssdiff::TextLines &text() const { return m_text; }
    const std::vector<int> &origins() const { return m_origins; }

private:
    qgt::ssdiff::TextLines m_text;
    std::vector<int> m_origins;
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

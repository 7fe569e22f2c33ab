// File-name masks as the VCL's MatchesMask knows them: "*" any run, "?" any
// one character, "[abc]" / "[a-z]" / "[!a-z]" sets; letter case ignored.
#pragma once

#include <QString>
#include <QStringList>

namespace qgt::vcl {

// True when `fileName` (a bare name, or a path: only the text is compared)
// matches `mask`. An empty mask matches nothing. Throws std::invalid_argument
// for a mask with an unterminated "[" set.
bool matchesMask(const QString &fileName, const QString &mask);

// True when `fileName` matches any of the masks.
bool matchesAnyMask(const QString &fileName, const QStringList &masks);

} // namespace qgt::vcl

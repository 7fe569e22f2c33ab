#include "uPublisherKey.h"

#include "win/VersionString.h"

// A key line is a hundred characters; a section much larger is not ours.
QString PublisherKeyOf(const QString &path) { return qgt::win::elfSectionString(path, PublisherKeySectionName, 1024); }

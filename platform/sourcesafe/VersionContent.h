// One stored version of a file read into memory, without writing anything:
// no local copy and no remembered status (which a get records in a write
// transaction). What SS Annotate reads its many versions with.
#pragma once

#include "Session.h"

#include <QByteArray>
#include <QString>

namespace qgt::ss {

// The content of version `version` of the file at `path` ("$/P/a.pas"),
// every stored chunk checked as a get checks it. Throws ESS_NOT_FOUND,
// ESS_BAD_VERSION, ESS_BAD_DATABASE (damaged content) or ESS_IO.
QByteArray readVersionContent(Session &s, const QString &path, int version);

} // namespace qgt::ss

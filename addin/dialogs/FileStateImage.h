// The picture of a file in the file lists of the tree and history windows:
// a page, with a check mark for a checked-out file (red when another user
// holds it, green when the logged-in user does).
#pragma once

#include <QIcon>

// `state` is the item's check-out state (VSSFILE_NOTCHECKEDOUT,
// VSSFILE_CHECKEDOUT, VSSFILE_CHECKEDOUT_ME).
QIcon FileStateImage(int state);

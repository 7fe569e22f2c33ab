// The SourceSafe state of the file an editor window shows, read afresh from
// SourceSafe each time it is asked, and the texts the editor's status panel
// and its hint show for it. The editor hook (TEditHookComp) asks these for
// the IDE's current file.
//
// Errors: an automation error while the texts read the holders (the item
// changed meanwhile) leaves them out; the panel follows at the next paint.
#pragma once

#include <QString>

class TQGTItem;

// The SourceSafe state of the editor's file, as the panel and the menus read it.
enum TEditFileState : int {
    efsCheckedIn = 0,
    efsCheckedOutOther = 1,
    efsCheckedOutMe = 2,
    efsNone = 3, // no current file, not in SourceSafe, or a project
};

// The state of `item`; efsNone without an item.
int EditFileStateOf(TQGTItem *item);
// The panel's text for `item` in `state` ("Checked in", "Checked out to
// NAME,..", ...).
QString EditFileStateText(TQGTItem *item, int state);
// The hint's text for `item` in `state`: "Spec: ..." CR "Status: ..."; empty
// for efsNone.
QString EditFileHintText(TQGTItem *item, int state);

// TQGTFileListBuilder: collects the files of one scope (the current file with
// its companions, the SourceSafe project's files, every file of the project,
// ...) into a TQGTItems list. Each candidate passes the builder's own rule
// (Acceptable) and, when an operation is attached as filter, the operation's
// Accepts. The list merges items of the same SourceSafe path, so a file
// reached twice is listed once.
//
// Ownership: the builder owns none of its context (project, item, filter);
// candidates are made, offered and freed; the list keeps copies. Automation
// errors of the enumeration reach the caller.
#pragma once

#include <QString>

class TQGTExecute;
class TQGTItem;
class TQGTItems;
class TQGTProject;

class TQGTFileListBuilder {
public:
    virtual ~TQGTFileListBuilder() = default;

    virtual void TryAdd(TQGTItems *list, TQGTItem *item);
    virtual bool Acceptable(TQGTItem *item);
    virtual void SetContext(TQGTProject *project, TQGTItem *item);
    virtual void SetFilter(TQGTExecute *operation);
    virtual void SetWithCompanions(bool withCompanions);
    virtual void BuildList(TQGTItems *list) = 0;

    TQGTProject *ListProject = nullptr; // may be none
    TQGTItem *ListItem = nullptr;       // the current file's item; may be none
    TQGTExecute *Filter = nullptr;      // may be none
    bool WithCompanions = true;
};

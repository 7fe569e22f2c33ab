// The builders of synchronization.
//
// TQGTSynchronizeListBuilder: all SourceSafe files, then the IDE project's
// local files, into one list; it owns one builder for each part and hands
// them its own project, item and filter when it builds.
//
// TQGTSyncOpenListBuilder: the SourceSafe files that are new (no local copy)
// or changed in SourceSafe (the local copy differs and is not checked out by
// the logged-in user), counting each kind. A file reached twice (through the
// SourceSafe tree and through the IDE project) is counted once, and only
// files that make it into the list are counted, so the counts always
// describe the list that is offered.
//
// TQGTSyncCloseListBuilder: the all-files list unchanged; what is offered on
// closing is decided by the attached operation.
//
// Ownership and errors as TQGTFileListBuilder.
#pragma once

#include "operations/uQGTAllFilesListBuilder.h"

#include <QSet>
#include <QString>
#include <memory>

class TQGTSynchronizeListBuilder : public TQGTFileListBuilder {
public:
    TQGTSynchronizeListBuilder();
    ~TQGTSynchronizeListBuilder() override;

    void BuildList(TQGTItems *list) override;

    std::unique_ptr<TQGTFileListBuilder> SourceSafeFiles; // owned
    std::unique_ptr<TQGTFileListBuilder> LocalFiles;      // owned
};

class TQGTSyncOpenListBuilder : public TQGTAllVCSFilesListBuilder {
public:
    void TryAdd(TQGTItems *list, TQGTItem *item) override;
    // New or changed in SourceSafe; remembers which for the count.
    bool Acceptable(TQGTItem *item) override;

    int NewCount = 0;
    int ChangedCount = 0;

private:
    enum class TChange { None, New, Changed };
    TChange m_lastChange = TChange::None; // of the candidate being offered
    QSet<QString> m_counted;              // item paths counted, in lower case
};

class TQGTSyncCloseListBuilder : public TQGTAllFilesListBuilder {};

// The synchronizing operations.
//
// TQGTExecuteSynchronize brings a project and its SourceSafe project into
// line: a file that SourceSafe has and the disk lacks, or that differs from
// SourceSafe's version, is got - unless the user has it checked out, in
// which case it is checked in; a local file SourceSafe does not know is
// added. The three actions are the ordinary get, check-in and add
// operations, each with its own reload queue and its own answers to the
// questions it asks (writable copies, missing folders), all living as long
// as this operation. Their reloads run when they are freed with it, so this
// operation's own reload queue stays empty.
//
// TQGTExecuteSyncClose, for closing a project: adds what SourceSafe does not
// have and checks in what the user has checked out.
//
// Ownership: the sub-operations are owned; the file list is the caller's and
// is handed to every sub-operation too. Errors are the sub-operations' own
// and end in this operation's one log.
#pragma once

#include "operations/uQGTExecute.h"

#include <memory>

class TQGTExecuteSynchronize : public TQGTExecuteAndReload {
public:
    TQGTExecuteSynchronize();
    ~TQGTExecuteSynchronize() override;

    void AssignFiles(TQGTItems *items) override;
    // Each run asks its questions afresh, as the sub-operations do alone.
    void BeforeRun() override;
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // In SourceSafe: the local copy differs or is missing; not in
    // SourceSafe: the add operation takes it.
    bool Accepts(TQGTItem *item) override;

    std::unique_ptr<TQGTExecute> GetOperation;     // owned
    std::unique_ptr<TQGTExecute> AddOperation;     // owned
    std::unique_ptr<TQGTExecute> CheckInOperation; // owned
};

class TQGTExecuteSyncClose : public TQGTExecute {
public:
    TQGTExecuteSyncClose();
    ~TQGTExecuteSyncClose() override;

    void AssignFiles(TQGTItems *items) override;
    void BeforeRun() override;
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override;
    // The add or the check-in operation takes it.
    bool Accepts(TQGTItem *item) override;

    std::unique_ptr<TQGTExecute> AddOperation;     // owned
    std::unique_ptr<TQGTExecute> CheckInOperation; // owned
};

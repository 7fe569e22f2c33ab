// TQGTFetchAnswers: what get and check-out remember of the user's answers
// while they bring files onto the disk - whether writable local copies may
// be replaced, and whether missing folders may be made - together with the
// two steps that ask those questions. The answers live as long as the
// operation, so a "to all" answer covers every further file it handles.
//
// Errors: EQGTException for a folder the user declined (folder + " does not
// exist") and for a writable copy the user chose to keep ("Writeable");
// every other failure of the SourceSafe call passes on unchanged.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class IVSSItem;
class TFlags;
class TQGTItem;

class TQGTFetchAnswers {
public:
    bool WritableAnswered = false; // No to All or Yes to All was chosen for writable files
    bool ReplaceWritable = false;  // the answer that holds for writable files now
    bool FolderYesToAll = false;   // the folder question's Yes to All
    bool FolderAnswered = false;   // the folder question was answered for good

protected:
    // Makes sure the folder of `fileName` exists, asking for each missing
    // folder from the outermost inwards.
    void EnsureFolderOf(const QString &fileName);

    // Runs `call` with the flag word of `flags`. When SourceSafe refuses to
    // overwrite a writable local copy, asks (unless a "to all" answer holds)
    // and, if the copy may go, runs `call` once more with replacing set.
    void CallReplacingWritable(const QString &fileName, const TFlags &flags,
                               const std::function<void(int flagWord)> &call);

    // name + " is writeable, replace?"; answers whether to replace.
    bool AskReplaceWritable(const QString &fileName);
};

// The item's SourceSafe file; raises EQGTException "Not in SourceSafe" for
// an item that has none (a list handed over without filtering).
std::shared_ptr<IVSSItem> RequireSsItem(TQGTItem &item);

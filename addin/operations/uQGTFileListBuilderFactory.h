// TQGTFileListBuilderFactory: makes the file-list builders, one per scope.
// Each returns a fresh builder that the caller owns.
#pragma once

#include "core/uSingleton.h"

#include <memory>

class TQGTFileListBuilder;

// Its Make methods are virtual, so a derived factory can change which builder a scope gets.
class TQGTFileListBuilderFactory : public TSingleton {
    QGT_SINGLETON(TQGTFileListBuilderFactory, TSingleton)

public:
    // Per the tests, each builder starts with no project, item or filter set, and with companions
    // on.
    virtual std::unique_ptr<TQGTFileListBuilder> MakeCurrentFileBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeProjectFilesBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeDifferentFilesBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeAllSourceSafeFilesBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeAllLocalFilesBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeSynchronizeBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeSyncOpenBuilder();
    virtual std::unique_ptr<TQGTFileListBuilder> MakeSyncCloseBuilder();
};

// Returns the one instance, the same object as TQGTFileListBuilderFactory::_Instance().
TQGTFileListBuilderFactory &QGTFileListBuilderFactory();

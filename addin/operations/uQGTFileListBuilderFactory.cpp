#include "uQGTFileListBuilderFactory.h"

#include "operations/uQGTAllFilesListBuilder.h"
#include "operations/uQGTAllLocalFilesListBuilder.h"
#include "operations/uQGTCurrentFileListBuilder.h"
#include "operations/uQGTDifferentFilesListBuilder.h"
#include "operations/uQGTSyncListBuilders.h"
#include "operations/uQGTVCSProjectListBuilder.h"

QGT_DEFINE_SINGLETON(TQGTFileListBuilderFactory, TSingleton)

TQGTFileListBuilderFactory &QGTFileListBuilderFactory() { return TQGTFileListBuilderFactory::_Instance(); }

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeCurrentFileBuilder()
{
    return std::make_unique<TQGTCurrentFileListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeProjectFilesBuilder()
{
    return std::make_unique<TQGTVCSProjectListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeDifferentFilesBuilder()
{
    return std::make_unique<TQGTDifferentFilesListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeAllSourceSafeFilesBuilder()
{
    return std::make_unique<TQGTAllVCSFilesListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeAllLocalFilesBuilder()
{
    return std::make_unique<TQGTAllLocalFilesListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeSynchronizeBuilder()
{
    return std::make_unique<TQGTSynchronizeListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeSyncOpenBuilder()
{
    return std::make_unique<TQGTSyncOpenListBuilder>();
}

std::unique_ptr<TQGTFileListBuilder> TQGTFileListBuilderFactory::MakeSyncCloseBuilder()
{
    return std::make_unique<TQGTSyncCloseListBuilder>();
}

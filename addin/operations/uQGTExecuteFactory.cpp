#include "uQGTExecuteFactory.h"

#include "operations/uQGTExecuteAddFile.h"
#include "operations/uQGTExecuteCheckIn.h"
#include "operations/uQGTExecuteCheckOut.h"
#include "operations/uQGTExecuteDelete.h"
#include "operations/uQGTExecuteGet.h"
#include "operations/uQGTExecuteSynchronize.h"
#include "operations/uQGTExecuteUndoCheckOut.h"

QGT_DEFINE_SINGLETON(TQGTExecuteFactory, TSingleton)

TQGTExecuteFactory &QGTExecuteFactory() { return TQGTExecuteFactory::_Instance(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeGet() { return std::make_unique<TQGTExecuteGet>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeCheckOut() { return std::make_unique<TQGTExecuteCheckOut>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeCheckIn() { return std::make_unique<TQGTExecuteCheckIn>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeUndoCheckOut()
{
    return std::make_unique<TQGTExecuteUndoCheckOut>();
}

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeAddFile() { return std::make_unique<TQGTExecuteAddFile>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeRemoveFile() { return std::make_unique<TQGTExecuteRemoveFile>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeSynchronize()
{
    return std::make_unique<TQGTExecuteSynchronize>();
}

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeSyncClose() { return std::make_unique<TQGTExecuteSyncClose>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakePurge() { return std::make_unique<TQGTExecutePurge>(); }

std::unique_ptr<TQGTExecute> TQGTExecuteFactory::MakeRecover() { return std::make_unique<TQGTExecuteRecover>(); }

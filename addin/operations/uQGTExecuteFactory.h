// TQGTExecuteFactory: makes the operations, so a command never names an
// operation class and an IDE variant can substitute another. Each returns a
// fresh operation that the caller owns.
#pragma once

#include "core/uSingleton.h"

#include <memory>

class TQGTExecute;
class IQGTProjectPicker;

class TQGTExecuteFactory : public TSingleton {
    QGT_SINGLETON(TQGTExecuteFactory, TSingleton)

public:
    virtual std::unique_ptr<TQGTExecute> MakeGet();
    virtual std::unique_ptr<TQGTExecute> MakeCheckOut();
    virtual std::unique_ptr<TQGTExecute> MakeCheckIn();
    virtual std::unique_ptr<TQGTExecute> MakeUndoCheckOut();
    virtual std::unique_ptr<TQGTExecute> MakeAddFile();
    virtual std::unique_ptr<TQGTExecute> MakeRemoveFile();
    virtual std::unique_ptr<TQGTExecute> MakeSynchronize();
    virtual std::unique_ptr<TQGTExecute> MakeSyncClose();
    virtual std::unique_ptr<TQGTExecute> MakePurge();
    virtual std::unique_ptr<TQGTExecute> MakeRecover();
    // The question an operation asks when it needs the user to pick a
    // project (defined in dialogs/uFrmAddProject.cpp, the dialog that asks).
    virtual std::unique_ptr<IQGTProjectPicker> MakeProjectPicker();
};

TQGTExecuteFactory &QGTExecuteFactory();

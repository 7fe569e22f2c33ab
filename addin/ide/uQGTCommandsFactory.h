// TQGTCommandsFactory: makes the command objects the menus and the explorer
// call, so that an IDE variant can substitute its own. The caller owns each
// object.
#pragma once

#include "core/uSingleton.h"

#include <memory>

class TQGTCommands;
class TQGTFilesCommands;
class TQGTProjectCommands;
class TQGTViewCommands;

class TQGTCommandsFactory : public TSingleton {
    QGT_SINGLETON(TQGTCommandsFactory, TSingleton)

public:
    virtual std::unique_ptr<TQGTFilesCommands> CreateFilesCommands();
    virtual std::unique_ptr<TQGTViewCommands> CreateViewCommands();
    virtual std::unique_ptr<TQGTProjectCommands> CreateProjectCommands();
    virtual std::unique_ptr<TQGTCommands> CreateCommands();
};

TQGTCommandsFactory &QGTCommandsFactory();

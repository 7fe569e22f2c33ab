// TQGTCommandsFactory: makes the command objects the menus and the explorer
// call, so that an IDE variant can substitute its own. The caller owns each
// object. The view commands and the general commands (options, help, about,
// update check, SourceSafe Explorer) join here, after the file commands and
// the project commands, with their units.
#pragma once

#include "core/uSingleton.h"

#include <memory>

class TQGTCommands;
class TQGTFilesCommands;
class TQGTProjectCommands;

class TQGTCommandsFactory : public TSingleton {
    QGT_SINGLETON(TQGTCommandsFactory, TSingleton)

public:
    virtual std::unique_ptr<TQGTFilesCommands> CreateFilesCommands();
    virtual std::unique_ptr<TQGTProjectCommands> CreateProjectCommands();
    virtual std::unique_ptr<TQGTCommands> CreateCommands();
};

TQGTCommandsFactory &QGTCommandsFactory();

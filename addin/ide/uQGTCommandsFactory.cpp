/*
 * Provides the singleton command factory and its four default products, each a new command object
 * handed back through unique_ptr so the caller owns and frees it. Because the methods are virtual,
 * a subclass can return a different command object without any change to the callers.
 */
#include "uQGTCommandsFactory.h"

#include "operations/uQGTCommands.h"
#include "operations/uQGTFilesCommands.h"
#include "operations/uQGTProjectCommands.h"
#include "operations/uQGTViewCommands.h"

QGT_DEFINE_SINGLETON(TQGTCommandsFactory, TSingleton)

TQGTCommandsFactory &QGTCommandsFactory() { return TQGTCommandsFactory::_Instance(); }

std::unique_ptr<TQGTFilesCommands> TQGTCommandsFactory::CreateFilesCommands()
{
    return std::make_unique<TQGTFilesCommands>();
}

std::unique_ptr<TQGTViewCommands> TQGTCommandsFactory::CreateViewCommands()
{
    return std::make_unique<TQGTViewCommands>();
}

std::unique_ptr<TQGTProjectCommands> TQGTCommandsFactory::CreateProjectCommands()
{
    return std::make_unique<TQGTProjectCommands>();
}

std::unique_ptr<TQGTCommands> TQGTCommandsFactory::CreateCommands() { return std::make_unique<TQGTCommands>(); }

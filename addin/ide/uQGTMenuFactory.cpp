// The central factory's IDE-facing products that live in this folder.
#include "core/uQGTFactory.h"
#include "ide/uQGTMenu.h"

std::unique_ptr<TQGTMenu> TQGTFactory::CreateMenu(TQGTActiveProjects *projects, TQGTActiveFiles *files)
{
    return std::make_unique<TQGTMenuD3>(projects, files);
}

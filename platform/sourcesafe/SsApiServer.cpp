// SSAPI: the SourceSafe automation server library. Registering writes the
// database class with this library's own path; creating hands out a new,
// unopened database object.
#include "AutoDatabase.h"
#include "win/ComServer.h"

#include <QFileInfo>
#include <QUuid>
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void *>(&DllRegisterServer), &info) || !info.dli_fname)
        return 1;
    try {
        qgt::win::registerInprocServer(CLSID_VSSDatabase.toString(QUuid::WithBraces).toUpper(),
                                       QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath());
        return 0;
    } catch (const std::exception &) {
        return 2;
    }
}

extern "C" __attribute__((visibility("default"))) int DllCreateInstance(const char *clsid,
                                                                        std::shared_ptr<void> *object)
{
    if (!clsid || !object)
        return 1;
    if (QUuid(QString::fromLatin1(clsid)) != CLSID_VSSDatabase)
        return 2; // not a class of this server
    try {
        *object = std::shared_ptr<IVSSDatabase>(qgt::ss::createDatabaseObject());
        return 0;
    } catch (const std::exception &) {
        return 3;
    }
}

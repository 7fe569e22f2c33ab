#include "ComServer.h"

#include "registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <dlfcn.h>

namespace qgt::win {

namespace {

using CreateInstanceFn = int (*)(const char *, std::shared_ptr<void> *);
using RegisterServerFn = int (*)();

QString canonicalClsid(const QString &clsid)
{
    const QUuid id(clsid.trimmed());
    if (id.isNull())
        throw ComServerError(QStringLiteral("\"%1\" is not a class identifier").arg(clsid));
    return id.toString(QUuid::WithBraces).toUpper();
}

void *loadLibrary(const QString &path, QString *error)
{
    // RTLD_GLOBAL: the server's types (exceptions, interfaces) must unify
    // with the caller's.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle && error)
        *error = QString::fromLocal8Bit(::dlerror());
    return handle;
}

} // namespace

QString inprocServerKey(const QString &clsid)
{
    return QStringLiteral("Software\\Classes\\CLSID\\") + canonicalClsid(clsid) + QStringLiteral("\\InprocServer32");
}

QString registeredServerPath(const QString &clsid)
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    if (!reg.openKeyReadOnly(inprocServerKey(clsid)))
        return {};
    return reg.valueExists(QString()) ? reg.readString(QString()) : QString();
}

void registerInprocServer(const QString &clsid, const QString &libraryPath)
{
    qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
    reg.openKey(inprocServerKey(clsid), true);
    reg.writeString(QString(), libraryPath);
    reg.writeString(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
}

std::shared_ptr<void> createRegisteredObject(const QString &clsid)
{
    const QString id = canonicalClsid(clsid);
    const QString path = registeredServerPath(id);
    if (path.isEmpty())
        throw ComServerError(QStringLiteral("Class %1 is not registered").arg(id));
    if (!QFileInfo::exists(path))
        throw ComServerError(QStringLiteral("The server library %1 of class %2 does not exist").arg(path, id));
    QString error;
    void *handle = loadLibrary(path, &error);
    if (!handle)
        throw ComServerError(QStringLiteral("The server library %1 can not be loaded: %2").arg(path, error));
    auto create = reinterpret_cast<CreateInstanceFn>(::dlsym(handle, "DllCreateInstance"));
    if (!create)
        throw ComServerError(QStringLiteral("%1 is not a server library (it has no DllCreateInstance)").arg(path));
    std::shared_ptr<void> object;
    const int rc = create(id.toLatin1().constData(), &object);
    if (rc != 0 || !object)
        throw ComServerError(
            QStringLiteral("The server %1 could not create an object of class %2 (error %3)").arg(path, id).arg(rc));
    return object;
}

bool registerServerLibrary(const QString &libraryPath)
{
    // Registering only writes the registry: the library is let go however
    // it ends, so a program that registers a server does not keep it mapped.
    const std::unique_ptr<void, int (*)(void *)> library(
        loadLibrary(QFileInfo(libraryPath).absoluteFilePath(), nullptr), ::dlclose);
    if (!library)
        return false;
    auto reg = reinterpret_cast<RegisterServerFn>(::dlsym(library.get(), "DllRegisterServer"));
    if (!reg)
        return false;
    const int rc = reg();
    if (rc != 0)
        throw ComServerError(QStringLiteral("Registering %1 failed (error %2)").arg(libraryPath).arg(rc));
    return true;
}

} // namespace qgt::win

// In-process servers, the way COM provides them: a class identifier is
// registered with the path of the library that implements it, under
// HKEY_LOCAL_MACHINE\Software\Classes\CLSID\{clsid}\InprocServer32 (unnamed
// value). Creating an object looks the class up, loads the library (once per
// process; libraries stay loaded, as COM keeps servers in use) and asks its
// export DllCreateInstance for the object.
//
// A server library exports:
//   extern "C" int DllCreateInstance(const char *clsid, std::shared_ptr<void> *object);
//       0 on success; `object` then holds a pointer to the class's default
//       interface (e.g. IVSSDatabase*), as COM's ppv does.
//   extern "C" int DllRegisterServer();   0 on success
//
// Errors: ComServerError with a message naming the class or library.
#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

namespace qgt::win {

class ComServerError : public std::runtime_error {
public:
    explicit ComServerError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// "{783CD4E4-...}" (braces optional, any case) -> the key path of its server.
QString inprocServerKey(const QString &clsid);

// The registered library of a class; empty when the class is not registered.
QString registeredServerPath(const QString &clsid);

// Writes the registration (what a server's DllRegisterServer calls).
void registerInprocServer(const QString &clsid, const QString &libraryPath);

// Look up, load, create. Throws ComServerError when the class is not
// registered, the library is missing or does not load, lacks the export, or
// refuses to create the object.
std::shared_ptr<void> createRegisteredObject(const QString &clsid);

// Loads `libraryPath`, calls its DllRegisterServer. Returns false when the
// library does not load or lacks the export; throws ComServerError when the
// export reports failure.
bool registerServerLibrary(const QString &libraryPath);

} // namespace qgt::win

// TQGTExceptionHandler: writes every exception to the debug log
// "QGTDebug.txt" in the install folder and then passes it on to the
// application's previous exception event (which normally shows it).
//
// While the add-in is loaded, the host application's exception event is
// HandleException, so exceptions escaping menu and window handlers arrive
// here; the add-in's guarded blocks call HandleException themselves with a
// sender and then carry on. Exceptions thrown by the add-in's own code (or
// whose message names the library) get a detailed entry: the throw address
// relative to the library's code start, resolved to unit, line and function
// through the library's map file. EQGTException, whose message is meant for
// the user, and foreign exceptions get a brief entry.
//
// HandleException never throws. A failure while writing an entry is shown
// in an error box; the exception still goes on to the previous handler.
//
// Platform notes: the exception address is the throw site that the add-in's
// throw hook noted (vcl/ThrowSite.h); an exception with no noted site was
// not thrown by the add-in's code and counts as foreign, with address 0.
// Without an install folder the log goes to the user's data folder
// ($XDG_DATA_HOME/quillgate). The open map file cannot be write-protected
// against others on this system; the map generator replaces a map by
// renaming, which leaves the handler's open copy intact.
#pragma once

#include "core/uSingleton.h"
#include "diagnostics/uFrmScanDebug.h"
#include "diagnostics/uQGTExceptionSender.h"

#include <QFile>
#include <QString>

#include "vcl/Application.h"

#include <exception>
#include <memory>
#include <optional>

class TQGTExceptionHandler : public TSingleton {
    QGT_SINGLETON(TQGTExceptionHandler, TSingleton)

public:
    // The application exception event's form.
    void HandleException(QObject *sender, std::exception_ptr error) noexcept;
    void HandleException(std::nullptr_t, std::exception_ptr error) noexcept;
    // Guarded blocks whose sender is not a component (a singleton, an IDE
    // interface object).
    template <class T>
    requires(!std::is_convertible_v<const T *, const QObject *>) void HandleException(const T *sender,
                                                                                      std::exception_ptr error) noexcept
    {
        HandleFrom(qgt::diag::TExceptionSender::Of(sender), error);
    }

    QString ModuleName;
    qgt::vcl::Application::ExceptionEvent PreviousHandler;
    std::unique_ptr<QFile> MapStream;
    QString LogPath;
    QString MapPath;
    TQGTFormPtr<TFrmScanDebug> ScanWindow; // owned

    // File name of the module whose code threw: the module at the throw
    // site, this library's own for a site in memory of no module, empty when
    // the site is unknown.
    QString FaultingModuleName(std::optional<std::uintptr_t> site) const;

protected:
    void Init() override;
    void Done() override;

private:
    // Lower layers report through the central factory (TQGTFactory::ReportException).
    friend class TQGTFactory;
    void HandleFrom(const qgt::diag::TExceptionSender &sender, std::exception_ptr error) noexcept;
    void WriteEntry(const qgt::diag::TExceptionSender &sender, std::exception_ptr error, const QString &unitText,
                    bool detail, std::uintptr_t address);
    void AppendLogLine(const QString &text);
    QString UnitOfSender(const qgt::diag::TExceptionSender &sender);
    QByteArray ReadMap();

    std::uintptr_t m_codeStart = 0; // the library's code start in memory
};

TQGTExceptionHandler &QGTExceptionHandler();

#include "uQGTExceptionHandler.h"

#include "dialogs/uQGTFormFactory.h"
#include "diagnostics/uQGTDebugHooks.h"
#include "diagnostics/uQGTMapLookup.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegQGT.h"
#include "vcl/Exception.h"
#include "vcl/ModuleInfo.h"
#include "vcl/ThrowSite.h"
#include "vcl/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <stdexcept>

QGT_DEFINE_SINGLETON(TQGTExceptionHandler, TSingleton)

TQGTExceptionHandler &QGTExceptionHandler() { return TQGTExceptionHandler::_Instance(); }

namespace {

constexpr qint64 kLogLimit = 20480;
const char *const kOwnClassName = "EQGTException";

struct ExceptionFacts {
    QString message;
    QString className;
};

ExceptionFacts factsOf(const std::exception_ptr &error)
{
    ExceptionFacts facts;
    facts.message = qgt::vcl::Application::messageOf(error);
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        facts.className = qgt::diag::ClassNameOf(typeid(e));
    } catch (...) {
        facts.className = QStringLiteral("Exception");
    }
    return facts;
}

// Where the log and the map live when the settings name no usable folder.
QString fallbackDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString directory = QDir(base).filePath(QStringLiteral("quillgate"));
    QDir().mkpath(directory);
    return directory;
}

QString fileNamePart(const QString &path) { return QFileInfo(path).fileName(); }

} // namespace

void TQGTExceptionHandler::Init()
{
    TSingleton::Init();
    const auto self = qgt::vcl::moduleOf(reinterpret_cast<const void *>(&QGTExceptionHandler));
    ModuleName = self ? fileNamePart(self->filePath) : QString();
    m_codeStart = self ? self->codeStart : 0;

    qgt::vcl::Application &application = qgt::vcl::Application::instance();
    PreviousHandler = application.onException();
    application.setOnException([this](QObject *sender, std::exception_ptr error) { HandleException(sender, error); });

    ScanWindow = TQGTFormFactory::_Instance().CreateScanDebug();

    QString directory = QGTRegFactory().CreateProductSettings()->InstallPath();
    if (!directory.isEmpty())
        QDir().mkpath(directory);
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        directory = fallbackDirectory();

    LogPath = QDir(directory).filePath(QStringLiteral("QGTDebug.txt"));
    QFile log(LogPath);
    if (log.open(QIODevice::ReadOnly)) {
        const qint64 size = log.size();
        log.close();
        if (size > kLogLimit)
            QFile::remove(LogPath);
    }

    MapPath = QDir(directory).filePath(QFileInfo(ModuleName).completeBaseName() + QStringLiteral(".map"));
    auto map = std::make_unique<QFile>(MapPath);
    if (map->open(QIODevice::ReadOnly))
        MapStream = std::move(map);

    if (qgt::diag::DebugHooks().install)
        qgt::diag::DebugHooks().install();
}

void TQGTExceptionHandler::Done()
{
    if (qgt::diag::DebugHooks().remove)
        qgt::diag::DebugHooks().remove();
    MapStream.reset();
    ScanWindow.reset();
    qgt::vcl::Application::instance().setOnException(PreviousHandler);
    TSingleton::Done();
}

void TQGTExceptionHandler::HandleException(QObject *sender, std::exception_ptr error) noexcept
{
    HandleFrom(qgt::diag::TExceptionSender::Of(sender), error);
}

void TQGTExceptionHandler::HandleException(std::nullptr_t, std::exception_ptr error) noexcept
{
    HandleFrom(qgt::diag::TExceptionSender::None(), error);
}

void TQGTFactory::ReportException(const std::type_info *senderClass, std::exception_ptr error) noexcept
{
    QGTExceptionHandler().HandleFrom(qgt::diag::TExceptionSender::OfClass(senderClass), error);
}

void TQGTExceptionHandler::HandleFrom(const qgt::diag::TExceptionSender &sender, std::exception_ptr error) noexcept
{
    try {
        const ExceptionFacts facts = factsOf(error);
        const auto site = qgt::vcl::throwSiteOf(error);
        const std::uintptr_t address = site.value_or(0);
        if (facts.className == QLatin1String(kOwnClassName)) {
            WriteEntry(sender, error, QString(), false, address);
        } else {
            const QString faulting = FaultingModuleName(site);
            const bool own = (!faulting.isEmpty() && faulting.compare(ModuleName, Qt::CaseInsensitive) == 0)
                             || (!ModuleName.isEmpty() && facts.message.toLower().contains(ModuleName.toLower()));
            if (own)
                WriteEntry(sender, error, UnitOfSender(sender), true, address);
            else
                WriteEntry(sender, error, QString(), false, address);
        }
    } catch (...) {
        // WriteEntry reports its own failures; nothing may escape from here.
    }
    try {
        if (PreviousHandler)
            PreviousHandler(sender.object, error);
        else
            qgt::vcl::Application::instance().showException(error);
    } catch (...) {
    }
}

QString TQGTExceptionHandler::FaultingModuleName(std::optional<std::uintptr_t> site) const
{
    // The module holding the throw site; memory that belongs to no module
    // (not mapped, heap, stack) counts as ours. A throw without a noted site
    // did not come from our code.
    if (!site)
        return QString();
    const auto module = qgt::vcl::moduleAt(*site);
    return module ? fileNamePart(module->filePath) : ModuleName;
}

QString TQGTExceptionHandler::UnitOfSender(const qgt::diag::TExceptionSender &sender)
{
    return sender.unitName.isEmpty() ? QString() : QStringLiteral("Unit: ") + sender.unitName;
}

QByteArray TQGTExceptionHandler::ReadMap()
{
    if (!MapStream)
        return QByteArray();
    if (!MapStream->seek(0))
        throw qgt::vcl::Exception(QStringLiteral("Cannot read the map file ") + MapPath);
    return MapStream->readAll();
}

void TQGTExceptionHandler::WriteEntry(const qgt::diag::TExceptionSender &sender, std::exception_ptr error,
                                      const QString &unitText, bool detail, std::uintptr_t address)
{
    try {
        const ExceptionFacts facts = factsOf(error);
        qint64 shown = static_cast<qint64>(address);
        if (detail)
            shown = static_cast<qint64>(address - m_codeStart);
        const QString label = detail ? QStringLiteral("QGTAdress") : QStringLiteral("Adress");
        const QLocale locale = QLocale::system();
        const QDateTime now = QDateTime::currentDateTime();
        const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                              + locale.toString(now.time(), QLocale::LongFormat);
        const QString senderName = sender.component ? sender.componentName : QString();
        const QString senderClass = sender.present ? sender.className : QString();
        AppendLogLine(stamp + QStringLiteral(" ==> ") + facts.message + QStringLiteral("\r\n")
                      + QStringLiteral("   ==> Sender Class: ") + senderClass + QStringLiteral("   Sender Name: ")
                      + senderName + QStringLiteral("   Exception: ") + facts.className + QStringLiteral("\r\n")
                      + QStringLiteral("   ==> ") + unitText + QLatin1Char(' ') + label + QLatin1Char(':')
                      + qgt::diag::HexAddress(shown));

        qgt::diag::MapLookupResult found;
        if (detail) {
            ScanWindow->ShowScan(facts.message);
            struct HideAfterwards {
                TFrmScanDebug *window;
                ~HideAfterwards() { window->hide(); }
            } hide{ScanWindow.get()};
            ScanWindow->repaint();
            if (MapStream)
                found = qgt::diag::LookupAddress(ReadMap(), shown);
        }
        AppendLogLine(QStringLiteral("   ==> Adress Details: (") + found.lineText + QStringLiteral(") Function: ")
                      + found.functionName);
        AppendLogLine(QString(42, QLatin1Char('-')));
    } catch (const std::exception &failure) {
        qgt::vcl::messageBox(QString::fromUtf8(failure.what()), QGTGlobals().ProductName, qgt::vcl::MB_ICONSTOP);
    }
}

void TQGTExceptionHandler::AppendLogLine(const QString &text)
{
    QFile log(LogPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) && !log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw qgt::vcl::Exception(QStringLiteral("Cannot write to ") + LogPath + QStringLiteral(": ")
                                  + log.errorString());
    const QByteArray line = text.toUtf8() + "\r\n";
    const bool written = log.write(line) == line.size();
    log.close();
    if (!written || log.error() != QFileDevice::NoError)
        throw qgt::vcl::Exception(QStringLiteral("Cannot write to ") + LogPath + QStringLiteral(": ")
                                  + log.errorString());
}

qgt::diag::TDebugHooks &qgt::diag::DebugHooks()
{
    static TDebugHooks hooks;
    return hooks;
}

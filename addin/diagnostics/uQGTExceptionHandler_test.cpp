// The exception handler writing real log files in a temporary install
// folder, resolving the test program's own addresses through its generated
// map, with a recording previous handler behind it.
#include "diagnostics/uQGTExceptionHandler.h"

#include "core/uQGTException.h"
#include "core/uQGTGlobals.h"
#include "diagnostics/uFrmScanDebug.h"
#include "diagnostics/uQGTMapLookup.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegQGT.h"
#include "vcl/ModuleInfo.h"
#include "vcl/ThrowSite.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

int g_ownThrowLine = 0;

__attribute__((noinline)) void throwOwnFailure()
{
    g_ownThrowLine = __LINE__ + 1;
    throw std::runtime_error("Own failure");
}

template <class Thrower>
std::exception_ptr caught(Thrower thrower)
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Counts how often a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

QString ownModuleName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

class ExceptionHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        m_savedEvent = qgt::vcl::Application::instance().onException();
        qgt::vcl::Application::instance().setOnException([this](QObject *sender, std::exception_ptr error) {
            previousCalls.push_back({sender, qgt::vcl::Application::messageOf(error), error});
        });
        installFolder = m_install.filePath(QStringLiteral("Quillgate/Delphi 3"));
    }

    void TearDown() override
    {
        FinalizeSingletons();
        qgt::vcl::Application::instance().setOnException(m_savedEvent);
    }

    void setInstallPath(const QString &path)
    {
        QGTRegFactory().CreateProductSettings()->GetRegistry().WriteString(QStringLiteral("PATH"), path);
    }

    void installMap()
    {
        QDir().mkpath(installFolder);
        ASSERT_TRUE(QFile::copy(qgt::test::binDir() + QStringLiteral("/diagnostics_tests.map"),
                                QDir(installFolder).filePath(QStringLiteral("diagnostics_tests.map"))));
    }

    TQGTExceptionHandler &startHandler()
    {
        setInstallPath(installFolder);
        TQGTExceptionHandler &handler = QGTExceptionHandler();
        handler.ScanWindow->ScanDelayMs = 10;
        handler.ScanWindow->installEventFilter(&showCounter);
        return handler;
    }

    QStringList logLines() const
    {
        QFile log(QDir(installFolder).filePath(QStringLiteral("QGTDebug.txt")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    struct Call {
        QObject *sender;
        QString message;
        std::exception_ptr error;
    };
    std::vector<Call> previousCalls;
    ShowCounter showCounter;
    QString installFolder;
    qgt::test::TempRegistry registry;

private:
    QTemporaryDir m_install;
    qgt::vcl::Application::ExceptionEvent m_savedEvent;
};

const QRegularExpression kFirstLine(QStringLiteral("^\\S.* ==> (.*)$"));

TEST_F(ExceptionHandler, InstallsItselfAsTheApplicationsEventAndRestoresThePreviousOneExactly)
{
    TQGTExceptionHandler &handler = startHandler();
    EXPECT_EQ(handler.ModuleName, ownModuleName());
    EXPECT_EQ(handler.LogPath, QDir(installFolder).filePath(QStringLiteral("QGTDebug.txt")));
    EXPECT_EQ(handler.MapPath, QDir(installFolder).filePath(QStringLiteral("diagnostics_tests.map")));
    EXPECT_TRUE(QFileInfo(installFolder).isDir()) << "the install folder is created with its parents";
    EXPECT_FALSE(handler.ScanWindow->isVisible());

    qgt::vcl::Application::instance().handleException(nullptr, caught([] { throw EQGTException("via event"); }));
    EXPECT_EQ(logLines().size(), 5);
    ASSERT_EQ(previousCalls.size(), 1u);

    FinalizeSingletons();
    qgt::vcl::Application::instance().handleException(nullptr, caught([] { throw EQGTException("after"); }));
    EXPECT_EQ(logLines().size(), 5) << "the handler is gone";
    ASSERT_EQ(previousCalls.size(), 2u) << "the previous event is back";
    EXPECT_EQ(previousCalls[1].message, "after");
}

TEST_F(ExceptionHandler, DeletesALogAboveTwentyKilobytesAtStartAndKeepsOneAtTheLimit)
{
    const struct {
        qint64 size;
        bool kept;
    } cases[] = {{20480, true}, {20481, false}, {0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        QDir().mkpath(installFolder);
        QFile log(QDir(installFolder).filePath(QStringLiteral("QGTDebug.txt")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write(QByteArray(c.size, 'x'));
        log.close();
        startHandler();
        EXPECT_EQ(QFile::exists(log.fileName()), c.kept);
        FinalizeSingletons();
    }
}

TEST_F(ExceptionHandler, UsesTheUsersDataFolderWhenNoInstallFolderIsSet)
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    setInstallPath(QString());
    TQGTExceptionHandler &handler = QGTExceptionHandler();
    EXPECT_EQ(handler.LogPath, data.filePath(QStringLiteral("quillgate/QGTDebug.txt")));
    EXPECT_EQ(handler.MapPath, data.filePath(QStringLiteral("quillgate/diagnostics_tests.map")));
    EXPECT_FALSE(handler.MapStream);
    qputenv("XDG_DATA_HOME", saved);
}

TEST_F(ExceptionHandler, WritesABriefEntryForEQGTExceptionWithTheAbsoluteAddressAndNoWaitingWindow)
{
    installMap();
    startHandler();
    const std::exception_ptr error = caught([] { throw EQGTException("Can not create a project named ''"); });
    const auto site = qgt::vcl::throwSiteOf(error);
    ASSERT_TRUE(site.has_value());
    QGTExceptionHandler().HandleException(nullptr, error);

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(kFirstLine.match(lines[0]).captured(1), "Can not create a project named ''");
    EXPECT_EQ(lines[1], "   ==> Sender Class:    Sender Name:    Exception: EQGTException");
    EXPECT_EQ(lines[2], "   ==>  Adress:" + qgt::diag::HexAddress(static_cast<qint64>(*site)));
    EXPECT_EQ(lines[3], "   ==> Adress Details: () Function: ");
    EXPECT_EQ(lines[4], QString(42, QLatin1Char('-')));
    EXPECT_EQ(showCounter.shows, 0);
    ASSERT_EQ(previousCalls.size(), 1u);
    EXPECT_EQ(previousCalls[0].error, error);
}

TEST_F(ExceptionHandler, ResolvesAnOwnExceptionToUnitLineAndFunctionThroughTheMap)
{
    installMap();
    TQGTExceptionHandler &handler = startHandler();
    EXPECT_TRUE(handler.MapStream);
    const std::exception_ptr error = caught(&throwOwnFailure);
    const auto site = qgt::vcl::throwSiteOf(error);
    ASSERT_TRUE(site.has_value());
    const auto self = qgt::vcl::moduleAt(*site);
    ASSERT_TRUE(self.has_value());
    handler.HandleException(nullptr, error);

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(kFirstLine.match(lines[0]).captured(1), "Own failure");
    EXPECT_EQ(lines[1], "   ==> Sender Class:    Sender Name:    Exception: std::runtime_error");
    EXPECT_EQ(lines[2], "   ==>  QGTAdress:" + qgt::diag::HexAddress(static_cast<qint64>(*site - self->codeStart)));
    EXPECT_EQ(lines[3], QStringLiteral("   ==> Adress Details: (Unit: addin/diagnostics/uQGTExceptionHandler_test.cpp "
                                       "Line: %1) Function: (anonymous namespace)::throwOwnFailure()")
                            .arg(g_ownThrowLine));
    EXPECT_EQ(showCounter.shows, 1);
    EXPECT_EQ(handler.ScanWindow->lblError->text(), "Own failure");
    EXPECT_FALSE(handler.ScanWindow->isVisible()) << "hidden again after the search";
    EXPECT_EQ(previousCalls.size(), 1u);
}

// Only the add-in's own exception class itself marks a message for the user.
class EDerivedFromQGTException : public EQGTException {
public:
    using EQGTException::EQGTException;
};

TEST_F(ExceptionHandler, TreatsAClassDerivedFromEQGTExceptionLikeAnyOtherOwnException)
{
    installMap();
    startHandler();
    QGTExceptionHandler().HandleException(nullptr, caught([] { throw EDerivedFromQGTException("derived"); }));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith("Exception: (anonymous namespace)::EDerivedFromQGTException"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("   ==>  QGTAdress:")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains("Unit: addin/diagnostics/uQGTExceptionHandler_test.cpp Line: "))
        << lines[3].toStdString();
    EXPECT_EQ(showCounter.shows, 1);
}

TEST_F(ExceptionHandler, ShowsTheWaitingWindowEvenWithoutAMapAndLeavesTheDetailsEmpty)
{
    TQGTExceptionHandler &handler = startHandler();
    EXPECT_FALSE(handler.MapStream);
    handler.HandleException(nullptr, caught(&throwOwnFailure));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].startsWith("   ==>  QGTAdress:"));
    EXPECT_EQ(lines[3], "   ==> Adress Details: () Function: ");
    EXPECT_EQ(showCounter.shows, 1);
}

class ForeignModule : public ExceptionHandler {
protected:
    void SetUp() override
    {
        ExceptionHandler::SetUp();
        m_library.setFileName(qgt::test::binDir() + QStringLiteral("/libqgt_diag_foreign.so"));
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        m_throw = reinterpret_cast<void (*)(const char *)>(m_library.resolve("qgt_foreign_throw"));
        ASSERT_NE(m_throw, nullptr);
    }
    std::exception_ptr foreign(const QString &message)
    {
        const QByteArray text = message.toUtf8();
        return caught([&] { m_throw(text.constData()); });
    }

private:
    QLibrary m_library;
    void (*m_throw)(const char *) = nullptr;
};

TEST_F(ForeignModule, GetsABriefEntryWhenItsMessageDoesNotNameTheLibrary)
{
    installMap();
    startHandler();
    const std::exception_ptr error = foreign(QStringLiteral("Access violation in some other module"));
    const auto site = qgt::vcl::throwSiteOf(error);
    ASSERT_TRUE(site.has_value());
    EXPECT_TRUE(qgt::vcl::moduleAt(*site)->filePath.endsWith("libqgt_diag_foreign.so"));
    QGTExceptionHandler().HandleException(nullptr, error);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], "   ==>  Adress:" + qgt::diag::HexAddress(static_cast<qint64>(*site)));
    EXPECT_EQ(lines[3], "   ==> Adress Details: () Function: ");
    EXPECT_EQ(showCounter.shows, 0);
    EXPECT_EQ(previousCalls.size(), 1u);
}

TEST_F(ForeignModule, GetsADetailedEntryWhenItsMessageNamesTheLibraryInAnyCase)
{
    installMap();
    startHandler();
    const std::exception_ptr error =
        foreign(QStringLiteral("Access violation at address 0040A1B2 in module '") + ownModuleName().toUpper()
                + QStringLiteral("'. Read of address 00000000"));
    QGTExceptionHandler().HandleException(nullptr, error);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].startsWith("   ==>  QGTAdress:")) << lines[2].toStdString();
    EXPECT_EQ(showCounter.shows, 1);
    EXPECT_EQ(previousCalls.size(), 1u);
}

TEST_F(ForeignModule, FaultingModuleIsTheModuleAtTheSiteOrOursForMemoryOfNoModule)
{
    TQGTExceptionHandler &handler = startHandler();
    const std::exception_ptr error = foreign(QStringLiteral("x"));
    EXPECT_EQ(handler.FaultingModuleName(qgt::vcl::throwSiteOf(error)), "libqgt_diag_foreign.so");
    EXPECT_EQ(handler.FaultingModuleName(reinterpret_cast<std::uintptr_t>(&throwOwnFailure)), ownModuleName());
    const auto heap = std::make_unique<int>(1);
    EXPECT_EQ(handler.FaultingModuleName(reinterpret_cast<std::uintptr_t>(heap.get())), ownModuleName())
        << "memory that holds no module counts as the library's own";
    EXPECT_EQ(handler.FaultingModuleName(std::uintptr_t{16}), ownModuleName()) << "nor does memory not mapped at all";
    EXPECT_EQ(handler.FaultingModuleName(std::nullopt), "");
}

TEST_F(ExceptionHandler, CountsAnExceptionFromTheCLibraryAsForeign)
{
    startHandler();
    QGTExceptionHandler().HandleException(nullptr, caught([] { (void)std::vector<int>().at(1); }));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], "   ==>  Adress:00000000");
    EXPECT_EQ(showCounter.shows, 0);
}

TEST_F(ExceptionHandler, DescribesTheSenderByClassNameAndUnit)
{
    installMap();
    TQGTExceptionHandler &handler = startHandler();
    QPushButton button;
    button.setObjectName(QStringLiteral("btnOK"));
    handler.ScanWindow->setObjectName(QStringLiteral("FrmScanDebug"));

    handler.HandleException(&button, caught([] { throw EQGTException("component"); }));
    handler.HandleException(&QGTGlobals(), caught([] { throw EQGTException("not a component"); }));
    handler.HandleException(handler.ScanWindow.get(), caught(&throwOwnFailure));
    handler.HandleException(&button, caught(&throwOwnFailure));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[1], "   ==> Sender Class: QPushButton   Sender Name: btnOK   Exception: EQGTException");
    EXPECT_EQ(lines[6], "   ==> Sender Class: TQGTGlobals   Sender Name:    Exception: EQGTException");
    EXPECT_EQ(lines[11],
              "   ==> Sender Class: TFrmScanDebug   Sender Name: FrmScanDebug   Exception: std::runtime_error");
    EXPECT_TRUE(lines[12].startsWith("   ==> Unit: uFrmScanDebug QGTAdress:")) << lines[12].toStdString();
    EXPECT_TRUE(lines[17].startsWith("   ==>  QGTAdress:")) << "a class of another module has no unit here";
    ASSERT_EQ(previousCalls.size(), 4u);
    EXPECT_EQ(previousCalls[0].sender, &button);
    EXPECT_EQ(previousCalls[1].sender, nullptr);
}

TEST_F(ExceptionHandler, SeparatesTwoEntriesOnlyByTheLineOfHyphens)
{
    startHandler();
    QGTExceptionHandler().HandleException(nullptr, caught([] { throw EQGTException("first"); }));
    QGTExceptionHandler().HandleException(nullptr, caught([] { throw EQGTException("second\r\nline"); }));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 11) << "a message with a line break adds a line inside line 1";
    EXPECT_EQ(lines[4], QString(42, QLatin1Char('-')));
    EXPECT_EQ(kFirstLine.match(lines[5]).captured(1), "second");
    EXPECT_EQ(lines[6], "line");
    EXPECT_EQ(lines[10], QString(42, QLatin1Char('-')));
}

TEST_F(ExceptionHandler, ShowsAnErrorBoxWhenTheLogCannotBeWrittenAndStillPassesTheExceptionOn)
{
    qgt::test::RecordingResponder responder;
    responder.answer(qgt::vcl::mrOk);
    startHandler();
    QDir(installFolder).mkdir(QStringLiteral("QGTDebug.txt")); // a folder where the log should be
    QGTExceptionHandler().HandleException(nullptr, caught([] { throw EQGTException("lost"); }));
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].caption, "Quillgate");
    EXPECT_EQ(responder.requests()[0].flags, qgt::vcl::MB_ICONSTOP);
    EXPECT_TRUE(responder.requests()[0].text.contains("QGTDebug.txt"));
    ASSERT_EQ(previousCalls.size(), 1u);
    EXPECT_EQ(previousCalls[0].message, "lost");
}

TEST_F(ExceptionHandler, ShowsTheMessageItselfWhenThereWasNoPreviousEvent)
{
    qgt::vcl::Application::instance().setOnException(nullptr);
    qgt::test::RecordingResponder responder;
    responder.answer(qgt::vcl::mrOk);
    startHandler();
    QGTExceptionHandler().HandleException(nullptr, caught([] { throw EQGTException("Nobody else"); }));
    EXPECT_EQ(logLines().size(), 5);
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_TRUE(responder.messageTexts()[0].startsWith("Nobody else"));
}

TEST(FrmScanDebug, HasItsDesignedTextsAndWaitsTwoSecondsByDefault)
{
    TFrmScanDebug window;
    EXPECT_EQ(window.objectName(), "FrmScanDebug");
    EXPECT_EQ(window.lblError->text(), "An error has occoured");
    EXPECT_EQ(window.lblWait->text(), "Please wait while the 'Error Trapper' scans through the debug information...");
    EXPECT_TRUE(window.lblWait->font().bold());
    EXPECT_EQ(window.ScanDelayMs, 2000);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.size(), QSize(447, 65));
}

} // namespace

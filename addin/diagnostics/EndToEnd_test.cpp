// The whole path in the real IDE host with the add-in library (its test
// build, which adds the throwing menu item to the product's units): a menu
// handler of the add-in throws, the IDE's event loop hands the exception to
// the application's exception event, the add-in's handler writes a detailed
// entry resolved through the library's generated map, the previous handler
// shows the message, and the IDE goes on.
#include "registry/Registry.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int lineOf(const QString &file, const QString &text)
{
    QFile source(file);
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
    const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text))
            return i + 1;
    }
    return -1;
}

void writeUserValue(const QString &key, const QString &name, const QString &value)
{
    qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(registry.openKey(key, true));
    registry.writeString(name, value);
}

TEST(EndToEnd, AThrowingMenuHandlerOfTheAddinIsLoggedInDetailAndTheIdeGoesOn)
{
    qgt::test::TempRegistry registry;
    QTemporaryDir install;
    const QString bin = qgt::test::binDir();
    // Installed as the installer does it: library path, install folder with
    // the map beside the log, and the IDE's version-control manager entry.
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/VssD3Diag.map"), install.filePath(QStringLiteral("VssD3Diag.map"))));
    writeUserValue(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"), QStringLiteral("PATH"),
                   install.path());
    writeUserValue(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Version Control"), QStringLiteral("VcsManager"),
                   bin + QStringLiteral("/VssD3Diag.so"));

    QTemporaryDir work;
    const QString script = work.filePath(QStringLiteral("raise.script"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("menu QGTMnuRaiseTestException\n"
               "wait 100\n"
               "echo still running\n"
               "print-menu QGTMnuRaiseTestException\n");
    file.close();

    QProcess ide;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QGT_DIAG_TRIGGER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
    ide.setProcessEnvironment(environment);
    ide.start(qgt::test::programPath(QStringLiteral("ide-host")), {QStringLiteral("--script"), script});
    ASSERT_TRUE(ide.waitForFinished(120000));
    const QString output = QString::fromUtf8(ide.readAllStandardOutput());
    const QString errors = QString::fromUtf8(ide.readAllStandardError());
    ASSERT_EQ(ide.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("message: Test exception raised by the Error Trapper's menu item")))
        << "the previous handler showed the message:\n"
        << output.toStdString();
    // The IDE went on: the commands after the failure ran, and it ended cleanly.
    EXPECT_TRUE(output.contains(QStringLiteral("still running\nRaise Test Exception [QGTMnuRaiseTestException]")))
        << output.toStdString();
    EXPECT_EQ(ide.exitCode(), 0) << output.toStdString() << errors.toStdString();

    QFile log(install.filePath(QStringLiteral("QGTDebug.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" ==> Test exception raised by the Error Trapper's menu item")));
    EXPECT_EQ(lines[1], QStringLiteral("   ==> Sender Class: QAction   Sender Name: QGTMnuRaiseTestException   "
                                       "Exception: std::runtime_error"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^   ==>  QGTAdress:[0-9A-F]{8}$")).match(lines[2]).hasMatch())
        << lines[2].toStdString();
    const QString source = QStringLiteral("addin/diagnostics/uQGTDebugTrigger.cpp");
    const int throwLine =
        lineOf(QStringLiteral(QGT_SOURCE_ROOT "/") + source, QStringLiteral("throw std::runtime_error"));
    EXPECT_EQ(lines[3],
              QStringLiteral("   ==> Adress Details: (Unit: %1 Line: %2) Function: qgt::diag::RaiseTestException()")
                  .arg(source)
                  .arg(throwLine));
    EXPECT_EQ(lines[4], QString(42, QLatin1Char('-')));
}

} // namespace

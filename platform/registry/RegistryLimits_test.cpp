// Damaged and hostile hives: a name, path or line beyond the registry's
// limits is refused with the file and line, and never brings a program down.
#include "HiveKey.h"
#include "registry/Registry.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qgt::reg;

namespace {

// crashed starts as true and exitCode as -1, so a run that times out is reported as a crash.
struct RegRun {
    bool crashed = true;
    int exitCode = -1;
    QString err;
};

RegRun runReg(const QStringList &arguments)
{
    QProcess process;
    process.start(qgt::test::programPath("reg"), arguments);
    RegRun run;
    // After 120 seconds the child is killed and reaped so it cannot outlive the test. The default
    // RegRun is then returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper leaves only writeAll, so the calling test goes on with whatever
    // the file holds.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class RegistryLimits : public ::testing::Test {
protected:
    qgt::test::TempRegistry registry;
    QString hive() const { return QDir(registry.path()).filePath("user.reg"); }
};

TEST_F(RegistryLimits, AHiveWithATwoMegabyteKeyNameIsRefusedByQueryAndExportWithItsLine)
{
    const QString source = qgt::test::testDataDir() + "/damaged/registry-long-key/user.reg";
    ASSERT_TRUE(QFile::exists(source)) << "test data missing: " << source.toStdString();
    writeAll(hive(), readAll(source));
    const QByteArray before = readAll(hive());
    const QString exported = QDir(registry.path()).filePath("out.reg");

    for (const QStringList &arguments :
         {QStringList{"query", "HKCU\\Software", "/s"}, QStringList{"export", "HKCU\\Software", exported, "/y"}}) {
        const RegRun run = runReg(arguments);
        EXPECT_FALSE(run.crashed) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(hive()) + ", line 8:"))
            << run.err.left(300).toStdString();
        EXPECT_TRUE(run.err.contains("levels deep")) << run.err.left(300).toStdString();
    }
    EXPECT_EQ(readAll(hive()), before) << "a damaged hive is never written";
    EXPECT_FALSE(QFile::exists(exported));
}

TEST_F(RegistryLimits, HiveLinesBeyondTheLimitsAreRefusedNamingFileAndLine)
{
    // Every case sits exactly one past its limit. The name is one character longer than
    // MaxKeyNameLength, and the loop below adds MaxKeyDepth + 1 "d" segments.
    const QString longName(detail::MaxKeyNameLength + 1, u'k');
    QString deep = "HKEY_CURRENT_USER";
    for (int i = 0; i <= detail::MaxKeyDepth; ++i)
        deep += "\\d";
    struct Case {
        const char *what;
        QByteArray line;
        const char *message;
    } cases[] = {
        {"a key name of 256 characters", ("[HKEY_CURRENT_USER\\" + longName + "]").toUtf8(),
         "longer than 255 characters"},
        {"a key path 513 levels deep", ("[" + deep + "]").toUtf8(), "513 levels deep"},
        {"a control character in a key name", "[HKEY_CURRENT_USER\\a\tb]", "control character"},
        {"a value name of 16384 characters",
         "[HKEY_CURRENT_USER\\a]\n\"" + QByteArray(detail::MaxValueNameLength + 1, 'v') + "\"=\"x\"",
         "longer than 16383 characters"},
        {"a line of more than 4 MiB",
         "[HKEY_CURRENT_USER\\a]\n\"big\"=\"" + QByteArray(detail::MaxLineLength, 'x') + "\"",
         "longer than 4194304 characters"},
    };
    for (const Case &c : cases) {
        const QByteArray text = "REGEDIT4\n\n" + c.line + "\n";
        writeAll(hive(), text);
        const int wantedLine = 3 + int(c.line.count('\n'));
        try {
            Registry reg;
            reg.openKeyReadOnly("Software");
            ADD_FAILURE() << c.what << ": the hive was read";
        } catch (const RegistryError &e) {
            const QString message = e.message();
            EXPECT_TRUE(message.contains(QStringLiteral("user.reg, line %1:").arg(wantedLine)))
                << c.what << ": " << message.left(200).toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(c.message)))
                << c.what << ": " << message.left(200).toStdString();
        }
        // A failed read must leave the file exactly as written.
        EXPECT_EQ(readAll(hive()), text) << c.what;
    }
}

TEST_F(RegistryLimits, KeysAreCreatedUpToTheLimitsAndRefusedBeyondThem)
{
    QStringList path;
    // Builds a path exactly MaxKeyDepth levels deep. The write at its bottom is read back through
    // a second accessor, then one more level must throw.
    for (int i = 0; i < detail::MaxKeyDepth; ++i)
        path << QStringLiteral("level%1").arg(i);
    Registry reg;
    ASSERT_TRUE(reg.openKey(path.join('\\'), true));
    reg.writeString("at the bottom", "yes");
    Registry again;
    ASSERT_TRUE(again.openKeyReadOnly(path.join('\\')));
    EXPECT_EQ(again.readString("at the bottom"), "yes");

    EXPECT_THROW(reg.openKey(path.join('\\') + "\\one too many", true), RegistryError);
    EXPECT_THROW(reg.openKey("Software\\" + QString(detail::MaxKeyNameLength + 1, u'n'), true), RegistryError);
    // A key name exactly at the limit is accepted. This open also leaves reg on that key, so the
    // next line's over-long value name is what throws.
    EXPECT_TRUE(reg.openKey("Software\\" + QString(detail::MaxKeyNameLength, u'n'), true));
    EXPECT_THROW(reg.writeString(QString(detail::MaxValueNameLength + 1, u'v'), "x"), RegistryError);
}

TEST(HiveKeyTree, AHundredThousandLevelsDeepTreeIsFreedWithoutRecursion)
{
    // The limits keep such a tree out of hives; freeing one must still not
    // depend on the stack's size.
    auto root = std::make_unique<detail::HiveKey>();
    detail::HiveKey *key = root.get();
    // Builds a chain 100000 levels deep. reset() then destroys the whole tree at once, so the test
    // fails by crashing if freeing recurses too deeply.
    for (int i = 0; i < 100000; ++i)
        key = &key->ensureChild(QStringLiteral("a"));
    EXPECT_NE(root->child("a"), nullptr);
    root.reset();
}

} // namespace

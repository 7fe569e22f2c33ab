#include "NotifierTestSupport.h"

#include "registry/Registry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>

namespace qgt::notifier::test {

void FollowIdeTest::SetUp()
{
    AddinInIdeTest::SetUp();
    admin()->AddUser(u"Other"_qs, u"other-pw"_qs, false);
    QDir().mkpath(otherFile(QString()));
}

void FollowIdeTest::putDemoInSourceSafe()
{
    for (const char *name : {"Demo.dpr", "Main.pas", "Main.dfm", "Util.pas"}) {
        addToDatabase(u"$/Demo"_qs, work(QString::fromLatin1(name)));
        // Checked in: the local copy is read-only, as a get leaves it.
        QFile::setPermissions(work(QString::fromLatin1(name)), QFile::permissions(work(QString::fromLatin1(name)))
                                                                   & ~QFile::WriteOwner & ~QFile::WriteUser);
    }
    admin()->LookUpItem(u"$/Demo"_qs)->SetWorkingFilePath(dir.filePath(u"work"_qs));
    bind(work(u"Demo.dpr"_qs), u"$/Demo"_qs);
}

void FollowIdeTest::setOption(const QString &name, int value)
{
    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.openKey(u"Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options"_qs, true));
    reg.writeInteger(name, value);
}

QString FollowIdeTest::otherFile(const QString &name) const { return dir.filePath(u"other/"_qs + name); }

QString FollowIdeTest::otherSs(const QStringList &args)
{
    QProcess ss;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SSDIR"_qs, dir.filePath(u"db"_qs));
    env.insert(u"SSUSER"_qs, u"Other"_qs);
    env.insert(u"SSPWD"_qs, u"other-pw"_qs);
    ss.setProcessEnvironment(env);
    ss.setWorkingDirectory(otherFile(QString()));
    ss.setStandardInputFile(QProcess::nullDevice());
    ss.start(qgt::test::programPath(u"SS"_qs), QStringList(args) << u"-I-"_qs);
    EXPECT_TRUE(ss.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(ss.readAllStandardOutput() + ss.readAllStandardError());
    EXPECT_EQ(ss.exitCode(), 0) << "SS " << args.join(u' ').toStdString() << ": " << out.toStdString();
    return out;
}

void FollowIdeTest::onNextDialog(std::function<void(QDialog *)> work)
{
    ui.answerWith([this, work](const qgt::vcl::UiRequest &request) {
        qgt::vcl::UiAnswer answer;
        EXPECT_EQ(request.kind, qgt::vcl::UiRequest::ShowModal) << request.text.toStdString();
        if (!request.dialog)
            return answer;
        dialogClasses << QString::fromLatin1(request.dialog->metaObject()->className());
        for (const char *list : {"vlbFileList", "vlbFileListRows"})
            if (request.dialog->findChild<QListWidget *>(QString::fromLatin1(list)))
                dialogRows = rowTexts(request.dialog, QString::fromLatin1(list));
        work(request.dialog);
        answer.result = qgt::vcl::UiAnswer::kUseDialogResult;
        return answer;
    });
}

void FollowIdeTest::click(QDialog *dialog, const QString &button)
{
    auto *b = dialog->findChild<QAbstractButton *>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
}

QStringList FollowIdeTest::rowTexts(QDialog *dialog, const QString &list)
{
    QStringList rows;
    if (auto *view = dialog->findChild<QListWidget *>(list))
        for (int row = 0; row < view->count(); ++row)
            rows << view->item(row)->text();
    return rows;
}

QByteArray FollowIdeTest::readFile(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void FollowIdeTest::makeWritable(const QString &file)
{
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
}

} // namespace qgt::notifier::test

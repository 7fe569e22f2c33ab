#include "TestSupport.h"

#include "win/FileNames.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <gtest/gtest.h>

namespace qgt::test {

using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

TempRegistry::TempRegistry()
{
    m_hadPrevious = qEnvironmentVariableIsSet("QGT_REGISTRY_DIR");
    m_previous = qgetenv("QGT_REGISTRY_DIR");
    qputenv("QGT_REGISTRY_DIR", QFile::encodeName(m_dir.path()));
}

TempRegistry::~TempRegistry()
{
    if (m_hadPrevious)
        qputenv("QGT_REGISTRY_DIR", m_previous);
    else
        qunsetenv("QGT_REGISTRY_DIR");
}

RecordingResponder::RecordingResponder() { m_previous = qgt::vcl::setUiResponder(this); }

RecordingResponder::~RecordingResponder() { qgt::vcl::setUiResponder(m_previous); }

void RecordingResponder::answer(int result)
{
    m_queue.push_back([result](const UiRequest &) {
        UiAnswer a;
        a.result = result;
        return a;
    });
}

void RecordingResponder::answerText(const QString &text)
{
    m_queue.push_back([text](const UiRequest &) {
        UiAnswer a;
        a.result = qgt::vcl::mrOk;
        a.text = text;
        return a;
    });
}

void RecordingResponder::answerFiles(const QStringList &files)
{
    m_queue.push_back([files](const UiRequest &) {
        UiAnswer a;
        a.result = qgt::vcl::mrOk;
        a.files = files;
        return a;
    });
}

void RecordingResponder::answerWith(Handler handler) { m_queue.push_back(std::move(handler)); }

QStringList RecordingResponder::messageTexts() const
{
    QStringList texts;
    for (const Record &r : m_records)
        if (r.kind == UiRequest::MessageBox)
            texts << r.text;
    return texts;
}

UiAnswer RecordingResponder::respond(const UiRequest &request)
{
    Record record{request.kind, request.caption, request.text, request.flags, QString()};
    if (request.dialog)
        record.dialogClass = QString::fromLatin1(request.dialog->metaObject()->className());
    m_records.push_back(record);
    if (m_queue.empty()) {
        ++m_unexpected;
        UiAnswer a;
        a.result = qgt::vcl::mrCancel;
        return a;
    }
    Handler next = std::move(m_queue.front());
    m_queue.pop_front();
    return next(request);
}

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QGT_BIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath();
}

QString testDataDir()
{
    // A test that needs the data fails with this message rather than on a
    // missing file.
    const QString folder = qEnvironmentVariable("QGT_TESTDATA_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        ADD_FAILURE() << "the test data folder '" << folder.toStdString()
                      << "' is missing: it is the repository's testdata folder, or the one QGT_TESTDATA_DIR names";
    return folder;
}

QString programPath(const QString &baseName) { return QDir(binDir()).filePath(qgt::win::programFileName(baseName)); }

} // namespace qgt::test

// Helpers every test executable shares: a private registry folder per test,
// a UI responder that answers and records modal questions, and the places of
// the built programs and of the shared test data.
#pragma once

#include "vcl/Ui.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

namespace qgt::test {

// Points QGT_REGISTRY_DIR at a fresh temporary folder for its lifetime and
// restores the previous value afterwards.
class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Answers UI requests from a queue, in order, and records every request.
// A request that finds the queue empty is recorded, answered with mrCancel
// (or an empty result) and counted in unexpectedCount(), so a test can
// assert that no question came that it did not foresee.
class RecordingResponder : public qgt::vcl::UiResponder {
public:
    using Handler = std::function<qgt::vcl::UiAnswer(const qgt::vcl::UiRequest &)>;

    RecordingResponder();           // installs itself
    ~RecordingResponder() override; // restores the previous responder

    void answer(int result);                    // next message box / modal result
    void answerText(const QString &text);       // next input query / save / folder: OK with text
    void answerFiles(const QStringList &files); // next open-files: OK with files
    void answerWith(Handler handler);           // anything else

    struct Record {
        qgt::vcl::UiRequest::Kind kind;
        QString caption;
        QString text;
        int flags = 0;
        QString dialogClass; // ShowModal: class name of the dialog
    };
    const std::vector<Record> &requests() const { return m_records; }
    QStringList messageTexts() const; // texts of message boxes, in order
    int unexpectedCount() const { return m_unexpected; }
    size_t pendingAnswers() const { return m_queue.size(); }

    qgt::vcl::UiAnswer respond(const qgt::vcl::UiRequest &request) override;

private:
    qgt::vcl::UiResponder *m_previous = nullptr;
    std::deque<Handler> m_queue;
    std::vector<Record> m_records;
    int m_unexpected = 0;
};

QString binDir();                             // folder of the built programs and libraries
QString testDataDir();                        // the repository's testdata; records a failure when it is missing
QString programPath(const QString &baseName); // binDir + platform program name

} // namespace qgt::test

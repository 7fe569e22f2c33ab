// THttpTransfer: the update checker's HTTP component. One transfer is one
// GET of a URL into a file; while it runs, the caller's window keeps
// working (a local event loop), so the progress window repaints and its
// Cancel button can abort the transfer. Built on Qt Network; its steps are
// reported as the events the checker maps to progress and status texts.
//
// Redirects are not followed: a moved file counts as missing. A transfer
// may be given the most bytes it may bring: a server that announces or
// sends more is cut off at once, so a hostile or broken server cannot fill
// the disk. Owned by its creator; one transfer at a time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QEventLoop;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class THttpTransfer : public QObject {
    Q_OBJECT
public:
    enum class TOutcome { Succeeded, Aborted, Failed };
    enum class TFailure { None, InvalidHost, Redirect, ConnectionFailed, DownloadFailed, TooLarge };

    explicit THttpTransfer(QObject *parent = nullptr);
    ~THttpTransfer() override;

    // GETs `url` into `fileName` (created or truncated), at most `maxBytes`
    // of it (no limit when negative): more fails with TooLarge, and the file
    // then holds no more than the limit. Returns when the transfer has ended
    // in one of the three outcomes.
    TOutcome Get(const QUrl &url, const QString &fileName, qint64 maxBytes = -1);

    // Aborts the transfer in progress (from a button handler); Get then
    // returns Aborted.
    void Abort();

    TFailure LastFailure() const { return m_failure; }
    // The HTTP status of the last reply, else Qt Network's error code; 0 when none.
    int LastErrorNumber() const { return m_errorNumber; }
    QString LastHost() const { return m_host; }

    // Gives up a transfer that receives nothing for this long (default 60 s).
    void SetStallTimeout(int milliseconds) { m_stallTimeout = milliseconds; }

Q_SIGNALS:
    void HostResolved();
    void Connected();
    void PacketReceived(qint64 received, qint64 total);
    void Success();
    void Failure(THttpTransfer::TFailure failure);

private:
    TOutcome Finish(TOutcome outcome, TFailure failure = TFailure::None);
    bool ResolveHost(const QUrl &url);
    void OnReplyFinished(QNetworkReply *reply, QFile &file);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QEventLoop *m_loop = nullptr;
    bool m_aborted = false;
    bool m_tooLarge = false;
    TFailure m_failure = TFailure::None;
    int m_errorNumber = 0;
    int m_stallTimeout = 60000;
    QString m_host;
};

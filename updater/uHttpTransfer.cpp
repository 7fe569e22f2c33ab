#include "uHttpTransfer.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

THttpTransfer::THttpTransfer(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    // A redirect is reported as an error, never followed.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

THttpTransfer::~THttpTransfer() = default;

void THttpTransfer::Abort()
{
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
    if (m_loop)
        m_loop->quit();
}

THttpTransfer::TOutcome THttpTransfer::Finish(TOutcome outcome, TFailure failure)
{
    m_failure = failure;
    if (outcome == TOutcome::Succeeded)
        Q_EMIT Success();
    else if (outcome == TOutcome::Failed)
        Q_EMIT Failure(failure);
    return outcome;
}

bool THttpTransfer::ResolveHost(const QUrl &url)
{
    m_host = url.host();
    if (!QHostAddress(m_host).isNull())
        return true; // an address needs no look-up
    QEventLoop loop;
    m_loop = &loop;
    bool found = false;
    const int id = QHostInfo::lookupHost(m_host, this, [&](const QHostInfo &info) {
        found = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        loop.quit();
    });
    loop.exec();
    m_loop = nullptr;
    if (m_aborted)
        QHostInfo::abortHostLookup(id);
    return found;
}

THttpTransfer::TOutcome THttpTransfer::Get(const QUrl &url, const QString &fileName, qint64 maxBytes)
{
    m_aborted = false;
    m_tooLarge = false;
    m_failure = TFailure::None;
    m_errorNumber = 0;
    m_host = url.host();

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Finish(TOutcome::Failed, TFailure::DownloadFailed);
    if (!url.isValid() || m_host.isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return Finish(TOutcome::Failed, TFailure::InvalidHost);

    const bool resolved = ResolveHost(url);
    if (m_aborted)
        return Finish(TOutcome::Aborted);
    if (!resolved)
        return Finish(TOutcome::Failed, TFailure::InvalidHost);
    Q_EMIT HostResolved();

    QNetworkRequest request(url);
    request.setTransferTimeout(m_stallTimeout);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    bool connected = false;
    auto reportConnected = [&] {
        if (!connected) {
            connected = true;
            Q_EMIT Connected();
        }
    };
    connect(reply, &QNetworkReply::requestSent, this, reportConnected);
    qint64 written = 0;
    const auto cutOff = [&] {
        m_tooLarge = true;
        reply->abort();
        if (m_loop)
            m_loop->quit();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] {
        reportConnected();
        // A server that announces more than is allowed is not listened to.
        if (maxBytes >= 0 && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            cutOff();
    });
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        // A redirect's body is not the file.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        if (status < 200 || status >= 300 || m_tooLarge)
            return;
        if (maxBytes >= 0 && written + data.size() > maxBytes) {
            cutOff();
            return;
        }
        file.write(data);
        written += data.size();
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { Q_EMIT PacketReceived(received, total < 0 ? 0 : total); });

    QEventLoop loop;
    m_loop = &loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished() && !m_aborted)
        loop.exec();
    m_loop = nullptr;
    // The handlers above hold references into this call; nothing of this
    // reply may reach them once it returns.
    reply->disconnect(this);

    if (m_aborted || m_tooLarge) {
        reply->abort();
        reply->deleteLater();
        file.close();
        if (m_tooLarge && !m_aborted)
            return Finish(TOutcome::Failed, TFailure::TooLarge);
        return Finish(TOutcome::Aborted);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (status >= 200 && status < 300 && error == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        if (maxBytes >= 0 && written + rest.size() > maxBytes) {
            reply->deleteLater();
            file.close();
            return Finish(TOutcome::Failed, TFailure::TooLarge);
        }
        file.write(rest);
    }
    reply->deleteLater();
    const bool saved = file.flush() && file.error() == QFile::NoError;
    file.close();

    m_errorNumber = status != 0 ? status : int(error);
    if (status >= 300 && status < 400)
        return Finish(TOutcome::Failed, TFailure::Redirect);
    switch (error) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::HostNotFoundError:
        return Finish(TOutcome::Failed, TFailure::InvalidHost);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the stall time-out, not the user
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::SslHandshakeFailedError:
        return Finish(TOutcome::Failed, TFailure::ConnectionFailed);
    default:
        return Finish(TOutcome::Failed, TFailure::DownloadFailed);
    }
    if (!(status >= 200 && status < 300) || !saved)
        return Finish(TOutcome::Failed, TFailure::DownloadFailed);
    m_errorNumber = 0;
    return Finish(TOutcome::Succeeded);
}

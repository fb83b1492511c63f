/*
 * Builds a HEAD request and makes Qt's asynchronous network call look synchronous. getHTTPHeadInfo
 * checks its arguments, starts a thread that owns the network manager, the reply and an event
 * loop, and blocks until that thread ends. The result needs no lock because the caller reads it
 * only after the wait.
 */
#include "app/qt/QVQtHTTPHead.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

namespace {

// One HEAD request on a thread of its own with its own event loop.
class HeadThread : public QThread {
public:
    explicit HeadThread(QNetworkRequest request) : request_(std::move(request)) { }

    std::optional<QVHTTPHeaderFields> result;

protected:
    void run() override
    {
        // Created inside run so that the manager belongs to this thread and its loop; the QThread
        // object itself belongs to the thread that constructed it.
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.head(request_);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit the signal again, so entering the loop
        // then would never end.
        if (!reply->isFinished()) {
            loop.exec();
        }
        // A status code means the server answered, whatever the status.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            QVHTTPHeaderFields fields;
            for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs()) {
                const QString name = QString::fromLatin1(pair.first);
                const QString value = QString::fromLatin1(pair.second);
                auto found = fields.find(name);
                if (found == fields.end()) {
                    fields.insert(name, value);
                } else {
                    // Two fields of one name with values a and b become "a, b".
                    found.value() += QStringLiteral(", ") + value;
                }
            }
            result = fields;
        } else if (reply->error() == QNetworkReply::NoError) {
            // Success without an HTTP status gives an empty map, which callers can tell from the
            // unset result of a failure.
            result = QVHTTPHeaderFields();
        }
        // Must go before the manager, which is destroyed when run returns.
        delete reply;
    }

private:
    QNetworkRequest request_;
};

} // namespace

QNetworkRequest QVMakeHTTPHeadRequest(const QUrl& url, const std::optional<QString>& authToken,
                                      int timeoutMilliseconds)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // This ends the wait on a silent server: the aborted reply still emits finished, which quits
    // the loop. Zero sets no timer.
    request.setTransferTimeout(timeoutMilliseconds);
    request.setRawHeader("Content-Type", "text/xml; charset=\"utf-8\"");
    // The encoded form is plain ASCII even for an international host name, so toLatin1 below loses
    // nothing.
    QString host = url.host(QUrl::FullyEncoded);
    if (url.port() != -1) {
        // Without its port the header would name another service of the host.
        host += QStringLiteral(":") + QString::number(url.port());
    }
    request.setRawHeader("Host", host.toLatin1());
    request.setRawHeader("User-Agent", "Gridmason/Gridmason");
    if (authToken.has_value() &&
        url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
        request.setRawHeader("Authorization", authToken->toUtf8());
        // With this policy a redirect answer is itself the result, and its own header fields are
        // returned.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    }
    return request;
}

std::optional<QVHTTPHeaderFields> getHTTPHeadInfo(const QUrl& url,
                                                  const std::optional<QString>& authToken,
                                                  int timeoutMilliseconds)
{
    if (QCoreApplication::instance() == nullptr || !url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    HeadThread thread(QVMakeHTTPHeadRequest(url, authToken, timeoutMilliseconds));
    thread.start();
    thread.wait();
    return thread.result;
}

#pragma once
// The HEAD request of the desktop program.
#include <optional>

#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// Response header fields by name as the server wrote them; repeated fields joined by ", ".
using QVHTTPHeaderFields = QMap<QString, QString>;

// The request getHTTPHeadInfo sends: network only (no cached data), "Content-Type"
// text/xml; charset="utf-8", "Host" (the URL's host, with its port when it names one),
// "User-Agent" "Gridmason/Gridmason" and, over https only, "Authorization" with the token: a
// token is never sent in clear text. With a token, redirects are not followed (the token would
// go wherever the server points).
QNetworkRequest QVMakeHTTPHeadRequest(const QUrl& url, const std::optional<QString>& authToken,
                                      int timeoutMilliseconds = 30000);

// Sends a HEAD request and waits for it (30 seconds at most). With a response (any status),
// its header fields; nothing when the request failed without one (no server, time-out, bad
// URL, no application object). It runs on a thread of its own, so the caller's event loop does
// not turn (no main-queue closure runs inside this call). Callable from any thread.
std::optional<QVHTTPHeaderFields> getHTTPHeadInfo(const QUrl& url,
                                                  const std::optional<QString>& authToken,
                                                  int timeoutMilliseconds = 30000);

/*
 * Tests the HEAD request helper in two ways: by sending real requests to a small server on the
 * loopback interface, and by inspecting request objects that are never sent. The server runs on
 * its own thread, takes one connection, keeps the request head and either answers or stays silent.
 * Together the tests fix which fields are sent, when the access token is left out, and that an
 * empty result means no response came at all.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/qt/QVQtHTTPHead.h"

namespace {

// A one-connection HTTP server on 127.0.0.1: records the request head and writes the given
// reply (none at all when it is empty, to make the client wait).
class OneShotServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. Tests
    // can then run side by side without agreeing on a port.
    explicit OneShotServer(std::string reply) : reply_(std::move(reply))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // On failure no thread is started and the port stays 0, which a test can check.
            return;
        }
        port_ = ntohs(address.sin_port);
        // Started last, once the listener is ready, since the thread uses it at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~OneShotServer()
    {
        // The flag has to be set before the join, as a silent server loops until it sees it. The
        // listener is closed after the thread has gone, so the thread never polls a closed
        // descriptor.
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        close(listener_);
    }

    int port() const { return port_; }
    // Valid once the client has its answer.
    std::string requestHead() const { return request_; }

private:
    void serve()
    {
        pollfd waiting{listener_, POLLIN, 0};
        // Waits in steps of 20 ms, so a server that nobody contacts still notices the stop flag
        // soon.
        while (!stop_ && poll(&waiting, 1, 20) == 0) {
        }
        if (stop_) {
            return;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        std::string received;
        char buffer[1024];
        // The head may arrive in several pieces; the blank line marks its end. A HEAD request has
        // no body to read after it.
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<size_t>(n));
        }
        // Stored before the reply is written, so a client that has its answer finds the head
        // complete.
        request_ = received;
        if (!reply_.empty()) {
            ssize_t ignored = write(client, reply_.data(), reply_.size());
            (void)ignored;
        } else {
            // Keeps the connection open without a word until the server is destroyed, which leaves
            // the client's time-out as its way out.
            pollfd held{client, POLLIN, 0};
            while (!stop_) {
                poll(&held, 1, 20);
                held.revents = 0;
            }
        }
        close(client);
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::string request_;
};

// The request head's value of a field, or "(absent)".
std::string field(const std::string& head, const std::string& name)
{
    // The leading line break ties the name to the start of a line, so Host would not match inside
    // a longer field name. The comparison is case-sensitive.
    const std::string key = "\r\n" + name + ": ";
    const size_t at = head.find(key);
    if (at == std::string::npos) {
        return "(absent)";
    }
    const size_t start = at + key.size();
    // From the end of the key up to the next line break: for "Host: abc" this gives "abc".
    return head.substr(start, head.find("\r\n", start) - start);
}

QUrl localUrl(int port, const char* path = "/doc.pdf")
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)));
}

TEST(QVQtHTTPHeadTest, SendsTheHeadFieldsAndReturnsTheResponseFields)
{
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Pages: 12\r\n"
                         "X-Tag: a\r\nX-Tag: b\r\nConnection: close\r\n\r\n");
    // Fatal, since without a port there is no server to ask.
    ASSERT_NE(server.port(), 0);
    const std::optional<QVHTTPHeaderFields> fields =
        getHTTPHeadInfo(localUrl(server.port()), QStringLiteral("Bearer secret"));
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->value(QStringLiteral("X-Pages")).toStdString(), "12");
    // A field sent twice comes back as one value, joined with a comma and a space in the order
    // received.
    EXPECT_EQ(fields->value(QStringLiteral("X-Tag")).toStdString(), "a, b");

    const std::string head = server.requestHead();
    EXPECT_EQ(head.rfind("HEAD /doc.pdf HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_EQ(field(head, "Content-Type"), "text/xml; charset=\"utf-8\"");
    EXPECT_EQ(field(head, "Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(field(head, "User-Agent"), "Gridmason/Gridmason");
    // Plain http: the token would travel in clear text, so it is not sent.
    EXPECT_EQ(field(head, "Authorization"), "(absent)");
    // Searches the whole head, so the token may not turn up in another field either.
    EXPECT_EQ(head.find("secret"), std::string::npos);
}

// A status such as 404 is still an answer; an empty result is kept for the case where no answer
// came.
TEST(QVQtHTTPHeadTest, AnErrorStatusStillGivesItsFields)
{
    OneShotServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nX-Reason: gone\r\n"
                         "Connection: close\r\n\r\n");
    const std::optional<QVHTTPHeaderFields> fields =
        getHTTPHeadInfo(localUrl(server.port()), std::nullopt);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->value(QStringLiteral("X-Reason")).toStdString(), "gone");
}

TEST(QVQtHTTPHeadTest, NoResponseGivesNothing)
{
    {
        SCOPED_TRACE("server holds the connection past the time-out");
        OneShotServer silent("");
        // The third argument is the time-out in milliseconds, cut to 300 to keep the test short.
        EXPECT_FALSE(getHTTPHeadInfo(localUrl(silent.port()), std::nullopt, 300).has_value());
    }
    {
        SCOPED_TRACE("nobody listens");
        int port = 0;
        {
            // The inner scope destroys the server, which leaves a port number that was just valid
            // and now has no listener. The reply is never sent.
            OneShotServer gone("x");
            port = gone.port();
        }
        EXPECT_FALSE(getHTTPHeadInfo(localUrl(port), std::nullopt).has_value());
    }
    // An empty address and one without a host also end in an empty result instead of an error
    // thrown at the caller.
    EXPECT_FALSE(getHTTPHeadInfo(QUrl(), std::nullopt).has_value());
    EXPECT_FALSE(getHTTPHeadInfo(QUrl(QStringLiteral("http://")), std::nullopt).has_value());
}

struct TokenCase {
    const char* url;
    std::optional<QString> token;
    const char* authorization; // nullptr: not sent
};

TEST(QVQtHTTPHeadTest, AuthorizationOnlyOverHttps)
{
    // The upper-case scheme counts as https because QUrl lowers the scheme when parsing. Without a
    // token no field is added, and the other schemes drop the token they are given.
    const std::vector<TokenCase> cases = {
        {"https://example.org/f.pdf", QStringLiteral("Bearer t1"), "Bearer t1"},
        {"HTTPS://example.org/f.pdf", QStringLiteral("Bearer t1"), "Bearer t1"},
        {"https://example.org/f.pdf", std::nullopt, nullptr},
        {"http://example.org/f.pdf", QStringLiteral("Bearer t1"), nullptr},
        {"ftp://example.org/f.pdf", QStringLiteral("Bearer t1"), nullptr},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.url);
        // The request is only built and looked at, so the test needs no network.
        const QNetworkRequest request =
            QVMakeHTTPHeadRequest(QUrl(QString::fromLatin1(c.url)), c.token);
        if (c.authorization == nullptr) {
            EXPECT_FALSE(request.hasRawHeader("Authorization"));
        } else {
            EXPECT_EQ(request.rawHeader("Authorization").toStdString(), c.authorization);
            // The token must not follow a redirect to wherever the server points.
            EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                      static_cast<int>(QNetworkRequest::ManualRedirectPolicy));
        }
        // No port is given in these addresses, so the field is the bare host name; the loopback
        // test above shows it with a port.
        EXPECT_EQ(request.rawHeader("Host").toStdString(), "example.org");
        EXPECT_EQ(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                  static_cast<int>(QNetworkRequest::AlwaysNetwork));
        // The default time-out of 30 seconds, used when the caller names none.
        EXPECT_EQ(request.transferTimeout(), 30000);
    }
}

} // namespace

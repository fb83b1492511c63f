/*
 * Checks helpers that depend on the machine's state or on exact formats: Base64 text, dates, work
 * handed to the main thread, and network service records. The date test changes the process locale
 * and restores it at the end. The thread test relies on the main queue running nothing until it is
 * drained, so it can look at the queue between handing over work and running it. The network test
 * converts records to and from dictionaries, URLs and raw socket addresses.
 */
#include "app/utilities/QVCUtilities.h"

#include "platform/mainqueue/QVMainQueue.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <arpa/inet.h>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

namespace {

TEST(Base64, EncodesWithPadding)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"abc", "YWJj"},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"", ""},
        {std::string("\xFF\xFE\x00\x01", 4), "//4AAQ=="},
        {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<char[]> text =
            QVCUtilities::encodeBase64(c.bytes.data(), c.bytes.size());
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), c.text);
        // Every started group of three bytes gives four characters: 4 bytes make 2 groups and so 8
        // characters, with "==" filling the last.
        EXPECT_EQ(std::strlen(text.get()), 4 * ((c.bytes.size() + 2) / 3));
    }
    // A long input has no line breaks.
    const std::string big(3000, 'x');
    // 3000 bytes are exactly 1000 groups, so 4000 characters leave no room for a line break.
    EXPECT_EQ(std::strlen(QVCUtilities::encodeBase64(big.data(), big.size()).get()), 4000u);
    // Null with a length is refused with a null result, but null with length zero is valid empty
    // input and gives an empty text.
    EXPECT_EQ(QVCUtilities::encodeBase64(nullptr, 3), nullptr);
    ASSERT_NE(QVCUtilities::encodeBase64(nullptr, 0), nullptr);
    EXPECT_STREQ(QVCUtilities::encodeBase64(nullptr, 0).get(), "");
}

// Dates use English month names and a 12-hour clock whatever the process locale says.
TEST(Dates, SameTextInEveryLocale)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string file = folder / "dated.pdf";
    ASSERT_TRUE(testsupport::writeFile(file, "x"));

    struct Case {
        int year, month, day, hour, minute;
        const char* date;
        const char* dateTime;
        const char* modified;
    };
    // The hours cover both odd spots of the 12-hour clock: 0:05 is 12:05 AM and 12:00 is 12:00 PM.
    // The modified text differs from the other two by padding day and hour to two digits, as in
    // "Mar 05" and "02:07".
    const Case cases[] = {
        {2024, 3, 5, 14, 7, "Mar 5, 2024", "Mar 5, 2024 at 2:07 PM", "Mar 05, 2024 at 02:07 PM"},
        {1999, 12, 31, 0, 5, "Dec 31, 1999", "Dec 31, 1999 at 12:05 AM",
         "Dec 31, 1999 at 12:05 AM"},
        {2030, 10, 11, 12, 0, "Oct 11, 2030", "Oct 11, 2030 at 12:00 PM",
         "Oct 11, 2030 at 12:00 PM"},
    };
    // Copied into a string because later setlocale calls may overwrite the text it returned.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale that isn't installed is skipped, so on such a machine only the remaining ones
        // are checked.
        if (!std::setlocale(LC_ALL, locale)) {
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.date);
            std::tm t{};
            // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
            t.tm_year = c.year - 1900;
            t.tm_mon = c.month - 1;
            t.tm_mday = c.day;
            t.tm_hour = c.hour;
            t.tm_min = c.minute;
            // A negative value lets mktime work out whether daylight saving applies. The fields
            // are taken as local time, so the expected texts hold in whatever time zone the test
            // runs.
            t.tm_isdst = -1;
            const std::time_t when = std::mktime(&t);
            EXPECT_EQ(QVCUtilities::formatDateValue(when).value_or("none"), c.date);
            EXPECT_EQ(QVCUtilities::formatDateTimeValue(when).value_or("none"), c.dateTime);
            // Access time and modification time, in that order.
            const utimbuf times{when, when};
            ASSERT_EQ(utime(file.c_str(), &times), 0);
            EXPECT_EQ(QVCUtilities::FileModifiedDateString(file).value_or("none"), c.modified);
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_FALSE(QVCUtilities::formatDateValue(std::nullopt).has_value());
    EXPECT_FALSE(QVCUtilities::formatDateTimeValue(std::nullopt).has_value());
    EXPECT_FALSE(QVCUtilities::FileModifiedDateString(folder / "absent").has_value());
}

TEST(MainThread, WorkFromAWorkerRunsOnTheDrainingThread)
{
    QVMainQueue* queue = QVMainQueue::mainQueue();
    // Clears work left by earlier tests, which would otherwise spoil the pending counts below. It
    // also has to run on this thread, the one that the test expects to be the main one.
    queue->drain();
    ASSERT_TRUE(QVCUtilities::isMainThread());

    // On the main thread the work runs at once, queueing nothing.
    bool ranNow = false;
    QVCUtilities::SafeInMainThread([&] { ranNow = true; });
    EXPECT_TRUE(ranNow);
    EXPECT_EQ(queue->pendingCount(), 0u);

    std::thread::id ranOn;
    // Starts as true so that the later check for false also proves that the worker wrote it.
    bool workerSawMain = true;
    std::thread worker([&] {
        workerSawMain = QVCUtilities::isMainThread();
        QVCUtilities::SafeInMainThread([&] { ranOn = std::this_thread::get_id(); });
        QVCUtilities::SafeInMainThread(nullptr);
    });
    // The join must come before the checks, which read variables the worker writes. It can only
    // return because handing over work does not wait for it to run: this thread is blocked here
    // and drains nothing.
    worker.join();
    EXPECT_FALSE(workerSawMain);
    EXPECT_EQ(ranOn, std::thread::id());  // not run on the worker, and not yet run
    EXPECT_EQ(queue->pendingCount(), 1u); // the empty work was not queued
    // The work captured ranOn by reference, so it has to run before this function returns.
    EXPECT_EQ(queue->drain(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Builds the raw bytes of an IPv4 socket address, the form in which a service record keeps its
// resolved addresses.
std::vector<uint8_t> ipv4Address(const char* dotted, uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // Socket addresses hold the port in network byte order.
    in.sin_port = htons(port);
    inet_pton(AF_INET, dotted, &in.sin_addr);
    std::vector<uint8_t> bytes(sizeof in);
    std::memcpy(bytes.data(), &in, sizeof in);
    return bytes;
}

TEST(NetService, RecordsAndAddresses)
{
    const QVNetService service = QVCUtilities::netServiceByDictionary(
        {{"domain", "local."}, {"type", "_http._tcp."}, {"name", "Scanner"}, {"port", "8080"}});
    EXPECT_EQ(service.domain, "local.");
    EXPECT_EQ(service.type, "_http._tcp.");
    EXPECT_EQ(service.name, "Scanner");
    EXPECT_EQ(service.port, 8080);
    EXPECT_EQ(QVCUtilities::dictionaryByNetService(service),
              (std::map<std::string, std::string>{{"domain", "local."},
                                                  {"type", "_http._tcp."},
                                                  {"name", "Scanner"},
                                                  {"port", "8080"}}));
    // A port that doesn't fit 16 bits becomes 0 instead of wrapping round to 34463, and so does
    // text that isn't a number.
    EXPECT_EQ(QVCUtilities::netServiceByDictionary({{"port", "99999"}}).port, 0);
    EXPECT_EQ(QVCUtilities::netServiceByDictionary({{"port", "x"}}).port, 0);

    const QVNetService fromURL =
        QVCUtilities::NetServiceWithHTTPURL("https://user@host.example:8443/a?b");
    // Only host, scheme and port are kept: the user name, path and query are dropped, and the
    // scheme is stored as the type. An IPv6 host loses its brackets.
    EXPECT_EQ(fromURL.domain, "host.example");
    EXPECT_EQ(fromURL.type, "https");
    EXPECT_EQ(fromURL.name, "");
    EXPECT_EQ(fromURL.port, 8443);
    EXPECT_EQ(QVCUtilities::NetServiceWithHTTPURL("http://[::1]:81/").domain, "::1");
    EXPECT_EQ(QVCUtilities::NetServiceWithHTTPURL("http://[::1]:81/").port, 81);

    QVNetService resolved;
    resolved.hostName = "printer.local.";
    resolved.port = 631;
    // The final dot of the resolved host name is left out of the URL.
    EXPECT_EQ(QVCUtilities::HTTPURLWithNetServiceBonjour(resolved), "http://printer.local:631");
    // The host name is no substitute here: without an address there is no result until one is
    // added below.
    EXPECT_FALSE(QVCUtilities::HTTPURLWithNetServiceIP(resolved).has_value());
    resolved.addresses.push_back(ipv4Address("192.168.1.20", 631));
    EXPECT_EQ(QVCUtilities::HTTPURLWithNetServiceIP(resolved).value_or("none"),
              "http://192.168.1.20:631");
    EXPECT_EQ(QVCUtilities::getStringFromAddressData(ipv4Address("10.0.0.1", 1)), "10.0.0.1");
    // Three bytes are too short for a socket address, which gives an empty text rather than a
    // failure.
    EXPECT_EQ(QVCUtilities::getStringFromAddressData({1, 2, 3}), "");
}

} // namespace

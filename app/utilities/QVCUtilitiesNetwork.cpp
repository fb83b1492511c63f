/*
 * Converts a network service between a string dictionary, a QVNetService and HTTP URLs. The two
 * dictionary functions mirror each other for domain, type, name and ports 0 to 65535; host name
 * and addresses do not travel that way. Ports read from text go through parsePort, so a missing or
 * unusable one becomes 0. The URL builders need fields the parsers here leave unset: hostName for
 * the Bonjour form, addresses for the IP form.
 */
#include "app/utilities/QVCUtilities.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

long parsePort(const std::string& text)
{
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good port. "70000", "-1" and text without a number all end as 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || value < 0 || value > 65535) {
        return 0;
    }
    return value;
}

std::string valueFor(const std::map<std::string, std::string>& values, const char* key)
{
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

} // namespace

QVNetService QVCUtilities::netServiceByDictionary(const std::map<std::string, std::string>& values)
{
    QVNetService service;
    service.domain = valueFor(values, "domain");
    service.type = valueFor(values, "type");
    service.name = valueFor(values, "name");
    service.port = parsePort(valueFor(values, "port"));
    return service;
}

std::map<std::string, std::string> QVCUtilities::dictionaryByNetService(const QVNetService& service)
{
    return {{"domain", service.domain},
            {"type", service.type},
            {"name", service.name},
            {"port", std::to_string(service.port)}};
}

QVNetService QVCUtilities::NetServiceWithHTTPURL(std::string_view url)
{
    QVNetService service;
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return service;
    }
    service.type = std::string(url.substr(0, separator));
    std::string_view rest = url.substr(separator + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    std::string_view host = rest;
    std::string_view port;
    // A bracketed IPv6 host has colons of its own, so the port is looked for only right after the
    // ']': "[::1]:631" gives "::1" and 631.
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        host = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        if (close != std::string_view::npos && close + 1 < rest.size() && rest[close + 1] == ':') {
            port = rest.substr(close + 2);
        }
    } else if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    service.domain = std::string(host);
    // A URL without a port gives 0, not the default of its scheme.
    service.port = port.empty() ? 0 : parsePort(std::string(port));
    return service;
}

std::string QVCUtilities::getStringFromAddressData(const std::vector<uint8_t>& address)
{
    if (address.size() < sizeof(sockaddr_in)) {
        return std::string();
    }
    sockaddr_in in;
    // Copied rather than cast, as the bytes need not be aligned for a sockaddr_in. The size test
    // above must come first.
    std::memcpy(&in, address.data(), sizeof in);
    if (in.sin_family != AF_INET) {
        return std::string();
    }
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &in.sin_addr, text, sizeof text)) {
        return std::string();
    }
    return text;
}

std::string QVCUtilities::HTTPURLWithNetServiceBonjour(const QVNetService& service)
{
    std::string host = service.hostName;
    if (!host.empty()) {
        // Expects the fully qualified form with its final dot: "host.local." becomes "host.local".
        host.pop_back();
    }
    return "http://" + host + ":" + std::to_string(service.port);
}

std::optional<std::string> QVCUtilities::HTTPURLWithNetServiceIP(const QVNetService& service)
{
    if (service.addresses.empty()) {
        return std::nullopt;
    }
    // Only the first address is tried; if it is not IPv4 the text is empty and there is no URL.
    const std::string address = getStringFromAddressData(service.addresses.front());
    if (address.empty()) {
        return std::nullopt;
    }
    return "http://" + address + ":" + std::to_string(service.port);
}

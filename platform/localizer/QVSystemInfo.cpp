#include "platform/localizer/QVSystemInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace {

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// os-release values follow shell quoting without expansions (os-release(5)).
std::string unquoted(const std::string& value)
{
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') ||
        value.back() != value.front()) {
        return value;
    }
    const char quote = value.front();
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (quote == '"' && value[i] == '\\' && i + 2 < value.size()) {
            ++i;
        }
        out += value[i];
    }
    return out;
}

} // namespace

std::string qv_os_release_field(const std::string& field, const std::string& path,
                                const std::string& fallbackPath)
{
    std::ifstream in(path);
    if (!in) {
        in.open(fallbackPath);
    }
    if (!in) {
        return std::string();
    }
    const std::string prefix = field + "=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return unquoted(trimmed(line.substr(prefix.size())));
        }
    }
    return std::string();
}

std::string qv_system_version()
{
    return qv_os_release_field("VERSION_ID");
}

std::string qv_system_name()
{
    return qv_os_release_field("PRETTY_NAME");
}

std::string qv_machine_model(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return std::string();
    }
    return trimmed(line);
}

std::string qv_user_full_name()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_gecos) {
        return std::string();
    }
    const std::string gecos = found->pw_gecos;
    return trimmed(gecos.substr(0, gecos.find(',')));
}

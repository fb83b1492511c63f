#pragma once
// What the support message says about the machine: the system's name and version from
// os-release, the model from the firmware's DMI product name, and the user's full name from the
// password database. Each answer is empty when it cannot be read. The file paths are parameters
// so that tests can point them at files of their own.
#include <string>

inline constexpr const char* kQVOsReleasePath = "/etc/os-release";
inline constexpr const char* kQVOsReleaseFallbackPath = "/usr/lib/os-release";
inline constexpr const char* kQVProductNamePath = "/sys/class/dmi/id/product_name";

// The value of one os-release field ("VERSION_ID", "PRETTY_NAME" ...), its quotes removed and
// its backslash escapes undone; path is read, or when it cannot be, fallbackPath.
std::string qv_os_release_field(const std::string& field,
                                const std::string& path = kQVOsReleasePath,
                                const std::string& fallbackPath = kQVOsReleaseFallbackPath);
// The system's version: os-release's VERSION_ID ("12").
std::string qv_system_version();
// The system's name with its version: os-release's PRETTY_NAME ("Debian GNU/Linux 12 (bookworm)").
std::string qv_system_name();
// The machine's model: the first line of the DMI product name, blanks trimmed.
std::string qv_machine_model(const std::string& path = kQVProductNamePath);
// The user's full name: the password database's comment field up to its first comma.
std::string qv_user_full_name();

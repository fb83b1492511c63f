#pragma once
// Sets (or removes) one environment variable for the life of the object and puts the earlier
// state back. Tests that change the environment run one at a time within their program.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnvironment {
public:
    // A null or absent value removes the variable.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ScopedEnvironment(const char* name, const char* value)
        : ScopedEnvironment(name, value ? std::optional<std::string>(value) : std::nullopt)
    { }
    ~ScopedEnvironment() { set(old_); }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> old_;
};

} // namespace testsupport

#pragma once
// Points the process's settings at a folder of one test, as a fresh start would, and back to
// where they were afterwards.
#include <string>

#include "platform/settings/QVSettingsStore.h"
#include "tests/support/ScopedEnvironment.h"

namespace apptest {

class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const std::string& folder) : config_("XDG_CONFIG_HOME", folder)
    {
        QVSettingsStore::resetStandard();
    }
    ~ScopedConfigHome() { QVSettingsStore::resetStandard(); }

private:
    testsupport::ScopedEnvironment config_;
};

} // namespace apptest

// The table of fuzz targets, filled by the VC_FUZZ_TARGET registrations before main runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/FuzzTarget.h"

namespace {

struct Entry {
    const char* name;
    VcFuzzEntry entry;
};

// Far more than the targets the project has; a registration past it is a build mistake.
constexpr int kMaxTargets = 128;

// A function-local table: registrations run during static initialisation in any order, so the
// table must exist before the first one whatever the order of the object files.
struct Table {
    Entry entries[kMaxTargets];
    int count = 0;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

VcFuzzRegistration::VcFuzzRegistration(const char* name, VcFuzzEntry entry)
{
    Table& t = table();
    if (vcFuzzFind(name) || t.count >= kMaxTargets) {
        // Two targets of one name would make a replay check the wrong function.
        std::fprintf(stderr, "fuzz target %s registered twice or too many targets\n", name);
        std::abort();
    }
    t.entries[t.count].name = name;
    t.entries[t.count].entry = entry;
    ++t.count;
}

VcFuzzEntry vcFuzzFind(const char* name)
{
    if (!name) {
        return nullptr;
    }
    Table& t = table();
    for (int i = 0; i < t.count; ++i) {
        if (std::strcmp(t.entries[i].name, name) == 0) {
            return t.entries[i].entry;
        }
    }
    return nullptr;
}

int vcFuzzCount()
{
    return table().count;
}

const char* vcFuzzName(int index)
{
    Table& t = table();
    return index >= 0 && index < t.count ? t.entries[index].name : nullptr;
}

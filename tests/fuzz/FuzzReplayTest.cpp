// Replays every seed and every past finding of every fuzz target, so that the ordinary
// sanitizer build re-checks them without fuzzing. A finding that comes back crashes here under
// AddressSanitizer or UndefinedBehaviorSanitizer with the input's name printed just before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

namespace {

std::vector<std::string> listedTargets()
{
    std::vector<std::string> names;
    std::stringstream list(VC_FUZZ_NAMES);
    std::string name;
    while (std::getline(list, name, ',')) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FuzzReplay : public ::testing::TestWithParam<std::string> { };

TEST_P(FuzzReplay, SeedsAndFindingsRunClean)
{
    const std::string& name = GetParam();
    VcFuzzEntry entry = vcFuzzFind(name.c_str());
    ASSERT_NE(entry, nullptr) << "targets/" << name << ".cpp does not register " << name;

    const std::filesystem::path root(VC_FUZZ_DIR);
    std::vector<std::filesystem::path> seeds = inputsIn(root / "seeds" / name);
    EXPECT_FALSE(seeds.empty()) << "no seeds in seeds/" << name;
    std::vector<std::filesystem::path> inputs = seeds;
    for (const auto& f : inputsIn(root / "findings" / name)) {
        inputs.push_back(f);
    }
    for (const auto& path : inputs) {
        std::vector<uint8_t> bytes = readFile(path);
        // Printed first so that a sanitizer report names the input that caused it.
        std::fprintf(stderr, "replay %s\n", path.string().c_str());
        std::fflush(stderr);
        // The data pointer of an empty input is never read; libFuzzer passes a valid one too.
        static const uint8_t none = 0;
        EXPECT_EQ(entry(bytes.empty() ? &none : bytes.data(), bytes.size()), 0) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(listedTargets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST(FuzzRegistry, EveryLinkedTargetIsListed)
{
    std::vector<std::string> listed = listedTargets();
    ASSERT_EQ(vcFuzzCount(), static_cast<int>(listed.size()));
    for (int i = 0; i < vcFuzzCount(); ++i) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), vcFuzzName(i)), listed.end())
            << vcFuzzName(i);
    }
    EXPECT_EQ(vcFuzzName(vcFuzzCount()), nullptr);
    EXPECT_EQ(vcFuzzFind("no-such-target"), nullptr);
}

} // namespace

#pragma once
// Running the built tools and their peers from tests (see tests/support/).
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"

using testsupport::readFile;
using testsupport::RunResult;

// Runs a program by argument vector (no shell), collecting both outputs.
inline RunResult run(const std::vector<std::string>& args)
{
    return testsupport::runProgram(args);
}

inline const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";

inline std::string fixture(const std::string& folder, const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/" + folder + "/" + name;
}

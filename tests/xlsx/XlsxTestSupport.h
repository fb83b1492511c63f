// Helpers shared by the spreadsheet tests.
#pragma once

#include <string>

#include "tests/support/ReadFile.h"

namespace xlsxtest {

// The whole content of a file, or an empty string when it cannot be read.
using testsupport::readFile;

} // namespace xlsxtest

#pragma once
// Kept for the tests that still include it here; the capture lives in tests/support/.
#include "tests/support/LogCapture.h"

using testsupport::LogCapture;

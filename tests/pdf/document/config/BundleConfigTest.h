#pragma once
// A test base that installs the configuration over the built resource bundle (glyph names,
// CMaps, standard-font widths) as the process-wide one for every test of a suite.
#include <gtest/gtest.h>

#include "tests/pdf/document/config/ConfigTestSupport.h"

class BundleConfigTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        params = new GlobalParams(bundleCMapFile().c_str());
        scope = new ScopedGlobalParams(params);
    }
    static void TearDownTestSuite()
    {
        delete scope;
        delete params;
        scope = nullptr;
        params = nullptr;
    }

    static inline GlobalParams* params = nullptr;
    static inline ScopedGlobalParams* scope = nullptr;
};

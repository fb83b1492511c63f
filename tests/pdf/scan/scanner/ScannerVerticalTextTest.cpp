// Text in vertical writing reaches the page parsers: its advances point down the page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/pdf/scan/scanner/ScanTestSupport.h"

namespace {

TEST(ScannerVerticalText, IdentityVTextArrivesWithDownwardAdvances)
{
    std::ifstream in(std::string(VC_FIXTURES_DIR) + "/fonts/objects/identity-v-w2.pdf",
                     std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ScanDocument doc(bytes);
    ASSERT_NE(doc.page(1), nullptr);
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    ASSERT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, true), kXPDFScanDone);
    int texts = 0;
    for (const std::string& line : delegate.lines) {
        if (line.rfind("text ", 0) == 0) {
            ++texts;
            // "text 'X' dx dy": no horizontal advance, a negative vertical one.
            std::string advance = line.substr(line.rfind('\'') + 2);
            EXPECT_EQ(advance.substr(0, 2), "0 ") << line;
            EXPECT_EQ(advance[2], '-') << line;
        }
    }
    EXPECT_GT(texts, 0);
}

} // namespace

// What clips kept on a page cost while the scanner runs it. A clip path is held once, however
// many saved states keep it, so a thousand nested clips hold about what the same rectangles
// held in one clip do, plus a thousand saved states. Measured on the heap at a path event
// after the clips, against one before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/HeapBytes.h"

namespace {

using testsupport::heapBytes;

constexpr int kLevels = 1000;
constexpr int kRectsPerClip = 8;

// A unit square reported before and after what is measured.
const std::string kProbe = "0 0 1 1 re f\n";

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// count half-unit squares in rows of 600.
std::string rects(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += std::to_string(i % 600) + " " + std::to_string(i / 600) + " 0.5 0.5 re ";
    }
    return out;
}

// Heap bytes held at the second probe beyond those held at the first.
long long heldBetweenProbes(const std::string& between)
{
    ScanDocument doc(buildScanPdf({kProbe + between + kProbe}));
    RecordingDelegate delegate;
    std::vector<long long> heap;
    delegate.onEvent = [&heap](int) { heap.push_back(heapBytes()); };
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    EXPECT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, true), kXPDFScanDone);
    EXPECT_EQ(delegate.lines.size(), 2u);
    return heap.size() == 2 ? heap[1] - heap[0] : -1;
}

TEST(ScannerClipMemory, NestedClipsCostTheirPathsOnceNotOncePerLevel)
{
    const long long nestedClips =
        heldBetweenProbes(repeated("q " + rects(kRectsPerClip) + "W n\n", kLevels));
    const long long oneClip = heldBetweenProbes("q " + rects(kLevels * kRectsPerClip) + "W n\n");
    const long long savesOnly = heldBetweenProbes(repeated("q ", kLevels));
    ASSERT_GT(oneClip, 0);
    ASSERT_GT(savesOnly, 0);
    // Copied per level, the ring of 32 clip paths made this some twenty times larger.
    EXPECT_LT(nestedClips, (oneClip + savesOnly) * 5 / 4)
        << "nested " << nestedClips << ", one clip " << oneClip << ", saves " << savesOnly;
}

} // namespace

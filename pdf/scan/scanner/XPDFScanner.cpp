// The scanner's life cycle, the page run, the abort check, image keys and text.
#include "pdf/scan/scanner/XPDFScanner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "foundation/containers/QVDictionary.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/text/QVBidi.h"
#include "foundation/text/QVScanUnicode.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/scanner/XPDFScannerSupport.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Values and UTF-8 bytes of a text event held without a buffer of its own: one code's values,
// a ligature's letters, a short replacement text. Longer events (a span's ActualText) take one.
constexpr int kSmallTextUnits = 16;
constexpr int kSmallTextBytes = 64;

// The letters of a Latin ligature character (U+FB00-U+FB06; the long-s ligature as plain "st",
// which search finds), or null for any other value; *count receives their number.
const unsigned* ligatureLetters(unsigned u, int* count)
{
    static const unsigned kLetters[7][3] = {
        {'f', 'f', 0},   {'f', 'i', 0}, {'f', 'l', 0}, {'f', 'f', 'i'},
        {'f', 'f', 'l'}, {'s', 't', 0}, {'s', 't', 0},
    };
    static const int kCounts[7] = {2, 2, 2, 3, 3, 2, 2};
    if (u < 0xFB00 || u > 0xFB06) {
        return nullptr;
    }
    *count = kCounts[u - 0xFB00];
    return kLetters[u - 0xFB00];
}

// Makes the page's scanner field point at the scanner for the run only, so that no page keeps
// a pointer to a scanner that is gone.
class PageScannerBinding {
public:
    PageScannerBinding(Page* pageA, XPDFScanner* scanner) : page(pageA)
    {
        page->setScanner(scanner);
    }
    ~PageScannerBinding() { page->setScanner(nullptr); }
    PageScannerBinding(const PageScannerBinding&) = delete;
    PageScannerBinding& operator=(const PageScannerBinding&) = delete;

private:
    Page* page;
};

} // namespace

int XPDFScanner_Callback_isCancelled(void* data)
{
    if (!data) {
        QV_LOG("XPDFScanner_Callback_isCancelled->scanner == NULL");
        return 1;
    }
    std::atomic<bool>* flag = static_cast<XPDFScanner*>(data)->getCancelFlag();
    if (!flag) {
        return 0;
    }
    return flag->load() ? 1 : 0;
}

void XPDFScannerImageKey(const char* itemName, char* key)
{
    std::memset(key, 0, kXPDFItemNameSize);
    QVMakeSafeFileName(itemName, "invalid_name", key, kXPDFItemNameSize);
}

XPDFScanner::XPDFScanner(XPDFScannerDelegate* delegateA, QVString* workFolderA,
                         std::atomic<bool>* cancelFlagA)
    : pageIndex(0), workFolder(nullptr), tempMediaFolder(nullptr), cancelFlag(cancelFlagA),
      skipGraphics(false), imageCache(new QVDictionary()), delegate(delegateA)
{
    if (workFolderA) {
        workFolder = workFolderA->retain();
    }
    // Without a work folder there is nowhere to put images: a relative or root "tempMedia"
    // would land in a place nobody cleans up.
    if (workFolder && workFolder->length() > 0) {
        tempMediaFolder = new QVString("%s/tempMedia", workFolder->UTF8String());
        // Only below a work folder that stands: a run ending in failure removes the folder while
        // workers still scan, and must not see it made again.
        if (mkdir(tempMediaFolder->UTF8String(), 0700) != 0 && errno != EEXIST) {
            QV_LOG("Error: cannot make %s", tempMediaFolder->UTF8String());
        }
    }
}

XPDFScanner::~XPDFScanner()
{
    QV_LOG("~XPDFScanner()");
    if (workFolder) {
        workFolder->release();
    }
    if (tempMediaFolder) {
        tempMediaFolder->release();
    }
    if (imageCache) {
        imageCache->release();
    }
    QV_LOG("~XPDFScanner()-end");
}

int XPDFScanner::scanPageAtIndex(Page* page, int pageIndexA, bool skipGraphicsA,
                                 bool withAnnotations)
{
    QVDictionary* fresh = new QVDictionary();
    if (imageCache) {
        imageCache->release();
    }
    imageCache = fresh;

    if (!page || !page->isOk()) {
        QV_LOG("错误, scanPageAtIndex, 文档Page加载失败!");
        return kXPDFScanMissingPage;
    }
    skipGraphics = skipGraphicsA;
    pageIndex = pageIndexA;

    // Nothing may escape a page: an allocation failure of the reader or the runtime, or any
    // other standard exception, fails this page only.
    try {
        PageScannerBinding binding(page, this);
        page->display(nullptr, 72.0, 72.0, 0, 0, 1, 0, XPDFScanner_Callback_isCancelled, this,
                      withAnnotations && Page::configuredAnnotations() ? 1 : 0);
    } catch (const GMemException&) {
        QV_LOG("scanPageAtIndex: allocation failure on page %d", pageIndexA);
        return kXPDFScanFailed;
    } catch (const std::exception& e) {
        QV_LOG("scanPageAtIndex: exception on page %d: %s", pageIndexA, e.what());
        return kXPDFScanFailed;
    }
    return kXPDFScanDone;
}

void XPDFScanner::xpdf_callBack_didScanText(GfxState* state, unsigned int* unicode, int length,
                                            double dx, double dy)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanText(srcUnicodeCount: %d, dx:%f, dy:%f)", length, dx,
           dy);
    if (!state) {
        return;
    }
    if (xpdfBelowOpacity(state->formOpacity)) {
        QV_LOG("透明填充Form层, 忽略该内容");
        return;
    }
    if (!unicode) {
        length = 0;
    }
    if (length > 0) {
        FixUnusualUnicodeMap(unicode, &length);
    }
    if (length <= 0) {
        QV_LOG("解析错误! 字符长度为空, srcUnicodeCount = 0");
        return;
    }
    // Vertical writing advances downwards (dx 0, dy < 0): only a code that does not move the
    // pen at all is dropped.
    if (dx <= 0.0 && dy == 0.0) {
        QV_LOG("解析错误! 字符宽度为空, dx <= 0.0 && dy<=0.0");
        return;
    }
    // Ligature characters reach every output as their letters, which search and spelling
    // know; such a glyph then gives several letters, as any glyph mapped to several values.
    long long expanded = 0;
    for (int i = 0; i < length; ++i) {
        int n = 1;
        ligatureLetters(unicode[i], &n);
        expanded += n;
    }
    // Every value gives at most 4 bytes of UTF-8.
    const long long bytes = 4 * expanded;
    if (bytes >= INT_MAX) {
        return;
    }
    unsigned smallUnits[kSmallTextUnits];
    std::vector<unsigned> largeUnits;
    unsigned* units = unicode;
    if (expanded != length) {
        if (expanded > kSmallTextUnits) {
            largeUnits.resize(static_cast<size_t>(expanded));
        }
        units = largeUnits.empty() ? smallUnits : largeUnits.data();
        int at = 0;
        for (int i = 0; i < length; ++i) {
            int n = 1;
            const unsigned* letters = ligatureLetters(unicode[i], &n);
            for (int k = 0; k < n; ++k) {
                units[at++] = letters ? letters[k] : unicode[i];
            }
        }
    }
    // A glyph (or a span's replacement text) that stands for several right-to-left letters,
    // as the lam-alef ligature, lists them in reading order, while the line's glyphs come in
    // visual order and are reversed later: its letters are put in visual order too, so that
    // they read in their own order again. Text with left-to-right letters is left as it is.
    if (expanded > 1) {
        bool rightToLeft = false;
        bool leftToRight = false;
        for (long long i = 0; i < expanded && !leftToRight; ++i) {
            const auto code = static_cast<char32_t>(units[i]);
            rightToLeft = rightToLeft || QVBidi::isRightToLeftCharacter(code);
            leftToRight = QVBidi::isLeftToRightCharacter(code);
        }
        if (rightToLeft && !leftToRight) {
            if (units == unicode) {
                if (expanded > kSmallTextUnits) {
                    largeUnits.assign(unicode, unicode + expanded);
                    units = largeUnits.data();
                } else {
                    std::copy(unicode, unicode + expanded, smallUnits);
                    units = smallUnits;
                }
            }
            std::reverse(units, units + expanded);
        }
    }
    char smallBuffer[kSmallTextBytes + 1];
    std::vector<char> largeBuffer;
    char* buffer = smallBuffer;
    if (bytes > kSmallTextBytes) {
        largeBuffer.resize(static_cast<size_t>(bytes) + 1);
        buffer = largeBuffer.data();
    }
    const int written =
        XPDFUTF162UTF8(units, static_cast<int>(expanded), buffer, static_cast<int>(bytes));
    if (written <= 0) {
        QV_LOG("Error: XPDFUTF162UTF8!");
        QV_LOG("解密错误!");
        return;
    }
    buffer[written] = '\0';
    XPDFReplaceAndCleanControlChars_UTF8(buffer);
    if (!delegate) {
        return;
    }
    QVString* text = new QVString(-1, buffer);
    XPDFScopedRelease releaseText(text);
    QVSize advance;
    advance.width = static_cast<float>(dx);
    advance.height = static_cast<float>(dy);
    delegate->XPDFScannerDelegate_didScanText(this, state, text, advance);
}

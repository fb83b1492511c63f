// The style lists and their collect operations (the part writer is in QVExcelStyleWriter.cpp).
#include "xlsx/styles/QVExcelStyle.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/styles/QVExcelStyleBorder.h"
#include "xlsx/styles/QVExcelStyleCellStyle.h"
#include "xlsx/styles/QVExcelStyleFill.h"
#include "xlsx/styles/QVExcelStyleFont.h"
#include "xlsx/styles/QVExcelStyleNumFmt.h"
#include "xlsx/styles/QVExcelStyleXf.h"

namespace {

// Tells workbooks apart in a worker's memo even when one is made at a freed one's address.
std::atomic<uint64_t> nextStyleSerial{1};

// A worker's cell formats and number formats already found. Ids never change once handed out
// and a search answers the first equal entry, so a remembered id is what the locked search
// would answer again; a sheet taking its turn then seldom waits for the other workers' locks.
struct FormatMemo {
    struct Xf {
        int numFmtId;
        int fontId;
        int fillId;
        QVExcel_Xf_Alignment alignment;
        int id;
    };
    uint64_t style = 0;
    std::vector<Xf> xfs;
    std::vector<std::pair<std::string, int>> codes;

    // Enough for the formats of a document's pages; past it the locks serve the rest.
    static constexpr size_t kMaxEntries = 256;

    void reset(uint64_t forStyle)
    {
        if (style != forStyle) {
            xfs.clear();
            codes.clear();
            style = forStyle;
        }
    }
};

thread_local FormatMemo formatMemo;

template <typename T> void addOwned(QVArray* list, T* element)
{
    list->addObject(element);
    element->release();
}

QVExcelStyleXf* defaultAlignedXf()
{
    QVExcelStyleXf* xf = QVExcelStyleXf::defaultXf();
    xf->applyAlignment = 1;
    xf->alignment = QVExcel_CreateExcelXFAlignment("left", "center", true);
    return xf;
}

} // namespace

QVExcelStyle::QVExcelStyle() : QVExcelStyle(QVExcelOptionValues())
{ }

QVExcelStyle::QVExcelStyle(const QVExcelOptionValues& options)
    : wrapText(options.needWrapText), numFmts(new QVArray()), fonts(new QVArray()),
      fills(new QVArray()), borders(new QVArray()), cellStyleXfs(new QVArray()),
      cellXfs(new QVArray()), cellStyles(new QVArray()), dxfs(new QVArray()),
      tableStyles(new QVArray())
{
    auto* black = new QVColor(0, 0, 0, 255);
    addOwned(fonts, new QVExcelStyleFont(QVExcelUtilities::defaultExcelFont(), black));
    black->release();
    addOwned(fills, new QVExcelStyleFill("none"));
    addOwned(fills, new QVExcelStyleFill("gray125"));
    addOwned(borders, new QVExcelStyleBorder());
    addOwned(cellStyleXfs, defaultAlignedXf());
    addOwned(cellXfs, defaultAlignedXf());
    // Readers take the look of a cell that names no style from "Normal"; its format is the
    // first cell style format, which every cell format refers to (xfId 0).
    addOwned(cellStyles, QVExcelStyleCellStyle::normalStyle());
}

uint64_t QVExcelStyle::NextSerial()
{
    return nextStyleSerial.fetch_add(1);
}

QVExcelStyle::~QVExcelStyle()
{
    QVReleaseAndClear(numFmts);
    QVReleaseAndClear(fonts);
    QVReleaseAndClear(fills);
    QVReleaseAndClear(borders);
    QVReleaseAndClear(cellStyleXfs);
    QVReleaseAndClear(cellXfs);
    QVReleaseAndClear(cellStyles);
    QVReleaseAndClear(dxfs);
    QVReleaseAndClear(tableStyles);
}

QVExcelStyle* QVExcelStyle::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyle::idClassName()
{
    return typeid(QVExcelStyle*).name();
}

const char* QVExcelStyle::className()
{
    return "QVExcelStyle";
}

bool QVExcelStyle::existNumberFormat_NoLock(int numFmtId)
{
    for (int64_t i = 0; i < numFmts->count(); ++i) {
        if (numFmts->objectAtIndexAs<QVExcelStyleNumFmt>(i)->numFmtId == numFmtId) {
            return true;
        }
    }
    return false;
}

int QVExcelStyle::collectNumberFormat(QVString* code)
{
    if (code == nullptr) {
        return -1;
    }
    const std::string_view text(QVString::CharsOf(code), size_t(code->byteLength()));
    formatMemo.reset(serial_);
    for (const auto& [known, id] : formatMemo.codes) {
        if (known == text) {
            return id;
        }
    }
    const int id = collectNumberFormatLocked(code);
    if (formatMemo.codes.size() < FormatMemo::kMaxEntries) {
        formatMemo.codes.emplace_back(std::string(text), id);
    }
    return id;
}

int QVExcelStyle::collectNumberFormatLocked(QVString* code)
{
    std::lock_guard<std::mutex> lock(numFmtsMutex_);
    for (int64_t i = 0; i < numFmts->count(); ++i) {
        auto* format = numFmts->objectAtIndexAs<QVExcelStyleNumFmt>(i);
        if (format->formatCode && format->formatCode->isEqualToString(code)) {
            return format->numFmtId;
        }
    }
    int id = kFirstCustomNumFmtId;
    while (existNumberFormat_NoLock(id)) {
        ++id;
    }
    addOwned(numFmts, new QVExcelStyleNumFmt(id, code));
    return id;
}

namespace {

thread_local int collectingSheet = 0;

// A worker's fonts already offered for its sheet. A repeat on the same sheet can neither add a
// font nor move a first use earlier, so it is answered here without the workbook's font lock,
// which every run of every page would otherwise take.
struct SheetFontMemo {
    uint64_t style = 0;
    int sheet = 0;
    std::vector<std::pair<QVExcelStyleFont*, int>> fonts; // retained

    // A sheet uses a handful of fonts; past this many the lock serves the rest.
    static constexpr size_t kMaxFonts = 64;

    ~SheetFontMemo() { clear(); }

    void clear()
    {
        for (auto& [font, index] : fonts) {
            font->release();
        }
        fonts.clear();
    }

    void reset(uint64_t forStyle, int forSheet)
    {
        if (style != forStyle || sheet != forSheet) {
            clear();
            style = forStyle;
            sheet = forSheet;
        }
    }

    int find(const QVExcelStyleFont* font) const
    {
        for (const auto& [known, index] : fonts) {
            if (known->isEqualToFont(font)) {
                return index;
            }
        }
        return -1;
    }

    void add(QVExcelStyleFont* font, int index)
    {
        if (fonts.size() < kMaxFonts) {
            fonts.emplace_back(font->retain(), index);
        }
    }
};

thread_local SheetFontMemo sheetFontMemo;

} // namespace

void QVExcelStyle::SetCollectingSheet(int sheetNumber)
{
    collectingSheet = sheetNumber;
}

int QVExcelStyle::CollectingSheet()
{
    return collectingSheet;
}

int QVExcelStyle::collectStyleFonts(QVExcelStyleFont* font)
{
    if (font == nullptr) {
        return -1;
    }
    // Without a sheet, uses of several workers share one count: every one of them is counted.
    const bool memoised = collectingSheet != 0;
    if (memoised) {
        sheetFontMemo.reset(serial_, collectingSheet);
        const int known = sheetFontMemo.find(font);
        if (known >= 0) {
            return known;
        }
    }
    const int index = collectStyleFontLocked(font);
    if (memoised) {
        sheetFontMemo.add(font, index);
    }
    return index;
}

int QVExcelStyle::collectStyleFontLocked(QVExcelStyleFont* font)
{
    std::lock_guard<std::mutex> lock(fontsMutex_);
    const std::pair<int, long> use(collectingSheet, fontUses_[collectingSheet]++);
    // The defaults made at construction count as used before any sheet.
    while (fontFirstUse_.size() < size_t(fonts->count())) {
        fontFirstUse_.emplace_back(-1, long(fontFirstUse_.size()));
    }
    const int64_t count = fonts->count();
    for (int64_t i = 0; i < count; ++i) {
        if (fonts->objectAtIndexAs<QVExcelStyleFont>(i)->isEqualToFont(font)) {
            fontFirstUse_[size_t(i)] = std::min(fontFirstUse_[size_t(i)], use);
            return static_cast<int>(i);
        }
    }
    fonts->addObject(font);
    fontFirstUse_.push_back(use);
    return static_cast<int>(count);
}

std::vector<int> QVExcelStyle::writtenFontOrder()
{
    const size_t count = size_t(fonts->count());
    while (fontFirstUse_.size() < count) {
        fontFirstUse_.emplace_back(-1, long(fontFirstUse_.size()));
    }
    std::vector<int> byPosition(count);
    for (size_t i = 0; i < count; ++i) {
        byPosition[i] = int(i);
    }
    // Keys are distinct: two fonts never share their first use.
    std::sort(byPosition.begin(), byPosition.end(),
              [this](int a, int b) { return fontFirstUse_[size_t(a)] < fontFirstUse_[size_t(b)]; });
    std::vector<int> position(count);
    for (size_t p = 0; p < count; ++p) {
        position[size_t(byPosition[p])] = int(p);
    }
    return position;
}

int QVExcelStyle::getFillIdWithCellFrame(QVRect)
{
    return 0;
}

int QVExcelStyle::collectCellXfs(int numFmtId, int fontId, int fillId,
                                 const QVExcel_Xf_Alignment& alignment)
{
    formatMemo.reset(serial_);
    for (const FormatMemo::Xf& xf : formatMemo.xfs) {
        if (xf.numFmtId == numFmtId && xf.fontId == fontId && xf.fillId == fillId &&
            QVExcel_IsEqualAlignment(xf.alignment, alignment)) {
            return xf.id;
        }
    }
    bool asAsked = true;
    const int id = collectCellXfsLocked(numFmtId, fontId, fillId, alignment, &asAsked);
    // An id put in place of a missing one may stand for an entry that exists later.
    if (asAsked && formatMemo.xfs.size() < FormatMemo::kMaxEntries) {
        formatMemo.xfs.push_back({numFmtId, fontId, fillId, alignment, id});
    }
    return id;
}

int QVExcelStyle::collectCellXfsLocked(int numFmtId, int fontId, int fillId,
                                       const QVExcel_Xf_Alignment& alignment, bool* asAsked)
{
    const int askedNumFmt = numFmtId;
    const int askedFont = fontId;
    const int askedFill = fillId;
    // Lists only grow, so ids checked here stay valid; each lock is let go before the next.
    if (numFmtId < 0) {
        numFmtId = 0;
    }
    if (numFmtId >= kFirstCustomNumFmtId) {
        std::lock_guard<std::mutex> lock(numFmtsMutex_);
        if (!existNumberFormat_NoLock(numFmtId)) {
            numFmtId = 0;
        }
    }
    if (fontId < 0 || fontId >= fontCount()) {
        fontId = 0;
    }
    if (fillId < 0 || fillId >= fillCount()) {
        fillId = 0;
    }

    *asAsked = numFmtId == askedNumFmt && fontId == askedFont && fillId == askedFill;

    std::lock_guard<std::mutex> lock(cellXfsMutex_);
    const int64_t count = cellXfs->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* xf = cellXfs->objectAtIndexAs<QVExcelStyleXf>(i);
        if (xf->numFmtId == numFmtId && xf->fontId == fontId && xf->fillId == fillId &&
            QVExcel_IsEqualAlignment(xf->alignment, alignment)) {
            return static_cast<int>(i);
        }
    }
    QVExcelStyleXf* xf = QVExcelStyleXf::defaultXf();
    xf->numFmtId = numFmtId;
    xf->fontId = fontId;
    xf->fillId = fillId;
    xf->applyAlignment = 1;
    xf->alignment = alignment;
    addOwned(cellXfs, xf);
    return static_cast<int>(count);
}

int QVExcelStyle::collectCellXfs(int fontId, const char* horizontal, const char* vertical)
{
    return collectCellXfs(kTextNumFmtId, fontId, 0,
                          QVExcel_CreateExcelXFAlignment(horizontal, vertical, false));
}

long QVExcelStyle::numberFormatCount()
{
    std::lock_guard<std::mutex> lock(numFmtsMutex_);
    return static_cast<long>(numFmts->count());
}

long QVExcelStyle::fontCount()
{
    std::lock_guard<std::mutex> lock(fontsMutex_);
    return static_cast<long>(fonts->count());
}

long QVExcelStyle::fillCount()
{
    std::lock_guard<std::mutex> lock(fillsMutex_);
    return static_cast<long>(fills->count());
}

long QVExcelStyle::cellXfCount()
{
    std::lock_guard<std::mutex> lock(cellXfsMutex_);
    return static_cast<long>(cellXfs->count());
}

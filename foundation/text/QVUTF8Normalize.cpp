// Unicode normalization (UAX #15) of UTF-8 text and the normalization quick check.
#include <vector>

#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUTF8Internal.h"

using namespace qvutf8;

namespace {

constexpr unicode_t kHangulSBase = 0xAC00;
constexpr unicode_t kHangulLBase = 0x1100;
constexpr unicode_t kHangulVBase = 0x1161;
constexpr unicode_t kHangulTBase = 0x11A7;
constexpr unicode_t kHangulLCount = 19;
constexpr unicode_t kHangulVCount = 21;
constexpr unicode_t kHangulTCount = 28;
constexpr unicode_t kHangulNCount = kHangulVCount * kHangulTCount;
constexpr unicode_t kHangulSCount = kHangulLCount * kHangulNCount;

// Stream-safe text format: a segment holds at most this many code points before a combining
// grapheme joiner is put in.
constexpr size_t kMaxSegmentLength = 30;
constexpr unicode_t kCombiningGraphemeJoiner = 0x034F;

uint8_t quickCheck(unicode_t cp, bool compose, bool compatibility)
{
    if (compose) {
        return compatibility ? lookupProperty(QuickCheckNFKCIndex, QuickCheckNFKCData, cp)
                             : lookupProperty(QuickCheckNFCIndex, QuickCheckNFCData, cp);
    }
    return compatibility ? lookupProperty(QuickCheckNFKDIndex, QuickCheckNFKDData, cp)
                         : lookupProperty(QuickCheckNFDIndex, QuickCheckNFDData, cp);
}

void decompose(unicode_t cp, bool compatibility, std::vector<unicode_t>& out)
{
    if (quickCheck(cp, false, compatibility) == UTF8_NORMALIZATION_RESULT_YES) {
        out.push_back(cp);
        return;
    }
    if (cp >= kHangulSBase && cp < kHangulSBase + kHangulSCount) {
        const unicode_t s = cp - kHangulSBase;
        out.push_back(kHangulLBase + s / kHangulNCount);
        out.push_back(kHangulVBase + (s % kHangulNCount) / kHangulTCount);
        if (s % kHangulTCount != 0) {
            out.push_back(kHangulTBase + s % kHangulTCount);
        }
        return;
    }
    const char* text = nullptr;
    size_t length = 0;
    const bool found = compatibility
                           ? lookupMapping(NFKDIndex1, NFKDIndex2, NFKDData, cp, &text, &length)
                           : lookupMapping(NFDIndex1, NFDIndex2, NFDData, cp, &text, &length);
    if (!found) {
        out.push_back(cp);
        return;
    }
    while (length > 0) {
        unicode_t part = 0;
        const size_t used = codepoint_read(text, length, &part);
        out.push_back(part);
        text += used;
        length -= used;
    }
}

// Stable order of a run of non-starters by combining class; runs are short (stream-safe).
void orderRun(std::vector<unicode_t>& text, size_t begin, size_t end)
{
    for (size_t i = begin + 1; i < end; ++i) {
        const unicode_t cp = text[i];
        const uint8_t cls = combiningClassOf(cp);
        size_t j = i;
        while (j > begin && combiningClassOf(text[j - 1]) > cls) {
            text[j] = text[j - 1];
            --j;
        }
        text[j] = cp;
    }
}

bool composePair(unicode_t first, unicode_t second, unicode_t* composed)
{
    if (first >= kHangulLBase && first < kHangulLBase + kHangulLCount && second >= kHangulVBase &&
        second < kHangulVBase + kHangulVCount) {
        *composed =
            kHangulSBase +
            ((first - kHangulLBase) * kHangulVCount + (second - kHangulVBase)) * kHangulTCount;
        return true;
    }
    if (first >= kHangulSBase && first < kHangulSBase + kHangulSCount &&
        (first - kHangulSBase) % kHangulTCount == 0 && second > kHangulTBase &&
        second < kHangulTBase + kHangulTCount) {
        *composed = first + (second - kHangulTBase);
        return true;
    }
    const uint64_t key = (static_cast<uint64_t>(first) << 32) | second;
    size_t low = 0;
    size_t high = UnicodeCompositionRecordCount;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (UnicodeCompositionRecords[middle].key < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < UnicodeCompositionRecordCount && UnicodeCompositionRecords[low].key == key) {
        *composed = UnicodeCompositionRecords[low].value;
        return true;
    }
    return false;
}

// Canonical composition in place: each starter takes in the code points after it that are
// not blocked from it.
void composeText(std::vector<unicode_t>& text)
{
    size_t written = 0;
    size_t starter = SIZE_MAX;
    uint8_t lastClass = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unicode_t cp = text[i];
        const uint8_t cls = combiningClassOf(cp);
        if (starter != SIZE_MAX) {
            const bool adjacent = written == starter + 1;
            const bool blocked = !adjacent && (lastClass == 0 || lastClass >= cls);
            unicode_t composed = 0;
            if (!blocked && composePair(text[starter], cp, &composed)) {
                text[starter] = composed;
                continue;
            }
        }
        if (cls == 0) {
            starter = written;
        }
        lastClass = cls;
        text[written++] = cp;
    }
    text.resize(written);
}

} // namespace

size_t utf8normalize(const char* input, size_t inputSize, char* target, size_t targetSize,
                     size_t flags, int32_t* errors)
{
    if ((flags & (UTF8_NORMALIZE_COMPOSE | UTF8_NORMALIZE_DECOMPOSE)) == 0) {
        setError(errors, UTF8_ERR_INVALID_FLAG);
        return 0;
    }
    size_t result = 0;
    if (checkUtf8Arguments(input, inputSize, target, targetSize, errors, &result)) {
        return result;
    }
    const bool compose = (flags & UTF8_NORMALIZE_COMPOSE) != 0;
    const bool compatibility = (flags & UTF8_NORMALIZE_COMPATIBILITY) != 0;

    std::vector<unicode_t> decomposed;
    std::vector<unicode_t> text;
    text.reserve(inputSize);
    size_t runStart = 0;
    size_t segmentLength = 0;
    const char* p = input;
    const char* end = input + inputSize;
    while (p < end) {
        unicode_t cp = 0;
        p += codepoint_read(p, static_cast<size_t>(end - p), &cp);
        decomposed.clear();
        decompose(cp, compatibility, decomposed);
        for (unicode_t part : decomposed) {
            if (combiningClassOf(part) == 0) {
                orderRun(text, runStart, text.size());
                text.push_back(part);
                runStart = text.size();
                segmentLength = 1;
                continue;
            }
            if (segmentLength >= kMaxSegmentLength) {
                orderRun(text, runStart, text.size());
                text.push_back(kCombiningGraphemeJoiner);
                runStart = text.size();
                segmentLength = 0;
            }
            text.push_back(part);
            ++segmentLength;
        }
    }
    orderRun(text, runStart, text.size());
    if (compose) {
        composeText(text);
    }

    Utf8Sink sink(target, targetSize);
    for (unicode_t cp : text) {
        if (!sink.putCodePoint(cp)) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            break;
        }
    }
    return sink.written;
}

uint8_t utf8isnormalized(const char* input, size_t inputSize, size_t flags, size_t* offset)
{
    if (offset) {
        *offset = 0;
    }
    if ((flags & (UTF8_NORMALIZE_COMPOSE | UTF8_NORMALIZE_DECOMPOSE)) == 0 || !input ||
        inputSize == 0) {
        return UTF8_NORMALIZATION_RESULT_YES;
    }
    const bool compose = (flags & UTF8_NORMALIZE_COMPOSE) != 0;
    const bool compatibility = (flags & UTF8_NORMALIZE_COMPATIBILITY) != 0;
    uint8_t result = UTF8_NORMALIZATION_RESULT_YES;
    uint8_t previousClass = 0;
    size_t certain = 0;
    const char* p = input;
    const char* end = input + inputSize;
    while (p < end) {
        unicode_t cp = 0;
        const size_t used = codepoint_read(p, static_cast<size_t>(end - p), &cp);
        const uint8_t cls = combiningClassOf(cp);
        if (cls != 0 && cls < previousClass) {
            result = UTF8_NORMALIZATION_RESULT_NO;
            break;
        }
        const uint8_t check = quickCheck(cp, compose, compatibility);
        if (check == UTF8_NORMALIZATION_RESULT_NO) {
            result = UTF8_NORMALIZATION_RESULT_NO;
            break;
        }
        if (check == UTF8_NORMALIZATION_RESULT_MAYBE) {
            result = UTF8_NORMALIZATION_RESULT_MAYBE;
        }
        if (result == UTF8_NORMALIZATION_RESULT_YES) {
            certain += used;
        }
        previousClass = cls;
        p += used;
    }
    if (offset) {
        *offset = certain;
    }
    return result;
}

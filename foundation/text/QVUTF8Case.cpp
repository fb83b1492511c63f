// Full case mapping of UTF-8 text: upper, lower and title case.
#include <cstring>

#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUTF8Internal.h"

using namespace qvutf8;

namespace {

enum class CaseTable { Upper, Lower, Title };

constexpr unicode_t kCapitalSigma = 0x03A3;
constexpr unicode_t kSmallSigma = 0x03C3;
constexpr unicode_t kFinalSigma = 0x03C2;

bool lookupCase(CaseTable table, unicode_t cp, const char** text, size_t* length)
{
    switch (table) {
    case CaseTable::Upper:
        return lookupMapping(UppercaseIndex1, UppercaseIndex2, UppercaseData, cp, text, length);
    case CaseTable::Lower:
        return lookupMapping(LowercaseIndex1, LowercaseIndex2, LowercaseData, cp, text, length);
    case CaseTable::Title:
        return lookupMapping(TitlecaseIndex1, TitlecaseIndex2, TitlecaseData, cp, text, length);
    }
    return false;
}

// Σ lower-cases to σ before a letter (skipping combining marks), and to ς at the end of a
// word; a lone Σ at the very start of the output stays σ.
unicode_t lowerSigma(const char* next, const char* end, bool wroteBefore)
{
    while (next < end) {
        unicode_t cp = 0;
        next += codepoint_read(next, static_cast<size_t>(end - next), &cp);
        if (combiningClassOf(cp) != 0) {
            continue;
        }
        return (categoryOf(cp) & UnicodeCategoryLetter) ? kSmallSigma : kFinalSigma;
    }
    return wroteBefore ? kFinalSigma : kSmallSigma;
}

size_t caseMap(const char* input, size_t inputSize, char* target, size_t targetSize, CaseTable mode,
               int32_t* errors)
{
    size_t result = 0;
    if (checkUtf8Arguments(input, inputSize, target, targetSize, errors, &result)) {
        return result;
    }
    Utf8Sink sink(target, targetSize);
    CaseTable table = mode;
    const char* p = input;
    const char* end = input + inputSize;
    while (p < end) {
        unicode_t cp = 0;
        const size_t used = codepoint_read(p, static_cast<size_t>(end - p), &cp);
        bool ok;
        const char* mapped = nullptr;
        size_t mappedLength = 0;
        if (cp < 0x80) {
            unicode_t out = cp;
            if (table == CaseTable::Lower && cp >= 'A' && cp <= 'Z') {
                out = cp + ('a' - 'A');
            } else if (table != CaseTable::Lower && cp >= 'a' && cp <= 'z') {
                out = cp - ('a' - 'A');
            }
            ok = sink.putCodePoint(out);
        } else if (cp == kCapitalSigma && table == CaseTable::Lower) {
            ok = sink.putCodePoint(lowerSigma(p + used, end, sink.written > 0));
        } else if ((categoryOf(cp) & UnicodeCategoryCased) &&
                   lookupCase(table, cp, &mapped, &mappedLength)) {
            ok = sink.putBytes(mapped, mappedLength);
        } else {
            ok = sink.putCodePoint(cp);
        }
        if (!ok) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            return sink.written;
        }
        if (mode == CaseTable::Title && combiningClassOf(cp) == 0) {
            table = (categoryOf(cp) & UnicodeCategoryLetter) ? CaseTable::Lower : CaseTable::Title;
        }
        p += used;
    }
    return sink.written;
}

} // namespace

size_t utf8toupper(const char* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors)
{
    return caseMap(input, inputSize, target, targetSize, CaseTable::Upper, errors);
}

size_t utf8tolower(const char* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors)
{
    return caseMap(input, inputSize, target, targetSize, CaseTable::Lower, errors);
}

size_t utf8totitle(const char* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors)
{
    return caseMap(input, inputSize, target, targetSize, CaseTable::Title, errors);
}

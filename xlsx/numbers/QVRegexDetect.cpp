// Detection of the decimal and thousands separators of a number text, for workbooks whose
// options leave the thousands separator open. Works on a bounded copy of the text's bytes.
#include <cstring>

#include "xlsx/numbers/QVNumberTextInternal.h"
#include "xlsx/numbers/QVRegex.h"

namespace {

// The detector looks at no more than this many bytes; longer texts are no numbers anyway.
constexpr size_t kDetectBytes = 99;
// A number text longer than this is not analysed.
constexpr size_t kDetectMaxLength = 24;
// More digits than a double keeps are not a number the spreadsheet could hold.
constexpr int kMaxDigits = 15;

uint64_t answer(int kind, char thousands, char decimal)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(kind)) |
           (static_cast<uint64_t>(static_cast<unsigned char>(thousands)) << 32) |
           (static_cast<uint64_t>(static_cast<unsigned char>(decimal)) << 40);
}

} // namespace

void trimInvalidChars(char* buffer, const char* const* symbols, int count)
{
    if (buffer == nullptr || symbols == nullptr || count <= 0) {
        return;
    }
    const std::string_view whole = qvnumtext::trim(buffer);
    std::string_view core = whole;
    if (!core.empty() && core.front() == '-') {
        core.remove_prefix(1);
    }
    if (!core.empty() && core.front() == '(') {
        core.remove_prefix(1);
    }
    for (int i = 0; i < count; ++i) {
        if (symbols[i] != nullptr && qvnumtext::startsWith(core, symbols[i])) {
            core.remove_prefix(std::strlen(symbols[i]));
            if (core.empty()) {
                buffer[0] = 0;
                return;
            }
            break;
        }
    }
    if (!core.empty() && (core.back() == '%' || core.back() == ')')) {
        core.remove_suffix(1);
    } else {
        for (int i = 0; i < count; ++i) {
            if (symbols[i] == nullptr) {
                continue;
            }
            const size_t n = std::strlen(symbols[i]);
            if (n < core.size() && qvnumtext::endsWith(core, symbols[i])) {
                core.remove_suffix(n);
                break;
            }
        }
    }
    std::string_view kept;
    if (qvnumtext::hasDigit(core)) {
        kept = core;
    } else if (qvnumtext::hasDigit(whole)) {
        kept = whole;
    }
    // kept lies inside buffer: move it to the front.
    if (!kept.empty()) {
        std::memmove(buffer, kept.data(), kept.size());
    }
    buffer[kept.size()] = 0;
}

bool isValidChars(const char* chars)
{
    if (chars == nullptr) {
        return false;
    }
    for (const char* p = chars; *p != 0; ++p) {
        const char c = *p;
        if (!qvnumtext::isDigit(c) && c != ' ' && c != '\'' && c != ',' && c != '.') {
            return false;
        }
    }
    return true;
}

bool isValidNativeNumberChars(const char* chars, size_t length)
{
    if (chars == nullptr) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        const char c = chars[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
        if (!qvnumtext::isDigit(c) && c != ' ' && c != '\'' && c != ',' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool isValidThousandFormat(const char* chars, char separator)
{
    if (chars == nullptr) {
        return false;
    }
    int groupDigits = 0;
    bool afterDecimal = false;
    bool lastWasDigit = false;
    for (size_t i = 0; chars[i] != 0; ++i) {
        const char c = chars[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
        if (qvnumtext::isDigit(c)) {
            ++groupDigits;
            lastWasDigit = true;
            continue;
        }
        lastWasDigit = false;
        if (afterDecimal) {
            return false;
        }
        if (c == '.') {
            // The point always ends the integer part, even when '.' is the group separator.
            if (groupDigits == 0) {
                return false;
            }
            afterDecimal = true;
        } else if (c == separator) {
            if (groupDigits != 3) {
                return false;
            }
            groupDigits = 0;
        } else if (c != '-' || i != 0) {
            return false;
        }
    }
    return lastWasDigit;
}

uint64_t QVRegex::QVDetectNumberFormat(const char* chars, const char* const* symbols, int count)
{
    if (chars == nullptr) {
        return answer(0, 0, 0);
    }
    char buffer[kDetectBytes + 1];
    const size_t length = strnlen(chars, kDetectBytes);
    std::memcpy(buffer, chars, length);
    buffer[length] = 0;
    if (length > kDetectMaxLength) {
        return answer(0, 0, 0);
    }
    if (length >= 2) {
        const bool opens = buffer[0] == '(';
        const bool closes = buffer[length - 1] == ')';
        if (opens != closes) {
            return answer(0, 0, 0);
        }
        if (buffer[length - 1] == '%' && !isValidNativeNumberChars(buffer, length - 1)) {
            return answer(0, 0, 0);
        }
    }
    trimInvalidChars(buffer, symbols, count);
    if (!isValidChars(buffer)) {
        return answer(0, 0, 0);
    }

    int digits = 0;
    char separators[3] = {0, 0, 0};
    int separatorCount = 0;
    int occurrences[2] = {0, 0};
    size_t coreLength = 0;
    int rightmost = -1;
    for (const char* p = buffer; *p != 0; ++p, ++coreLength) {
        if (qvnumtext::isDigit(*p)) {
            ++digits;
            continue;
        }
        int index = 0;
        while (index < separatorCount && separators[index] != *p) {
            ++index;
        }
        if (index == separatorCount) {
            if (separatorCount == 2) {
                return answer(0, 0, 0);
            }
            separators[separatorCount++] = *p;
        }
        ++occurrences[index];
        rightmost = index;
    }
    if (digits > kMaxDigits) {
        return answer(0, 0, 0);
    }
    if (separatorCount == 0) {
        return answer(1, 0, 0);
    }

    if (separatorCount == 1) {
        const char s = separators[0];
        if (s == ' ' || s == '\'' || occurrences[0] > 1) {
            return isValidThousandFormat(buffer, s) ? answer(2, s, 0) : answer(0, 0, 0);
        }
        if (buffer[0] == s || buffer[coreLength - 1] == s) {
            return answer(0, 0, 0);
        }
        const size_t after = coreLength - 1 - (std::strchr(buffer, s) - buffer);
        if (coreLength >= 5 && coreLength <= 7 && after == 3 && buffer[0] != '0') {
            return answer(1, 0, 0);
        }
        return answer(2, 0, s);
    }

    // Two separators: the one standing rightmost must be the only one of its kind.
    if (occurrences[rightmost] != 1) {
        return answer(0, 0, 0);
    }
    const char right = separators[rightmost];
    const char other = separators[1 - rightmost];
    char thousands = other;
    char decimal = right;
    const auto spaceLike = [](char c) { return c == ' ' || c == '\''; };
    if (spaceLike(separators[0])) {
        thousands = separators[0];
        decimal = separators[1];
    } else if (spaceLike(separators[1])) {
        thousands = separators[1];
        decimal = separators[0];
    }
    const char* cut = std::strrchr(buffer, right);
    buffer[cut - buffer] = 0;
    return isValidThousandFormat(buffer, thousands) ? answer(2, thousands, decimal)
                                                    : answer(0, 0, 0);
}

/*
 * Checks and trims typed text without keeping state. The mail and digit tests are anchored regular
 * expressions run through searchIgnoringCase, while trimming and the URL test walk the characters
 * by hand. No test trims first, so a caller that allows surrounding blanks must call trim itself.
 */
#include "app/utilities/QVStringValidation.h"

#include <regex>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool searchIgnoringCase(std::string_view text, const char* pattern)
{
    // Built per call: std::regex objects are not safe to share between threads.
    const std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    // A search accepts a match anywhere, so each pattern needs its own ^ and $ to cover the whole
    // text.
    return std::regex_search(text.begin(), text.end(), expression);
}

} // namespace

std::string QVStringValidation::trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    // Stopping at begin keeps text of blanks alone from crossing over; it gives an empty string.
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

bool QVStringValidation::isEmail(std::string_view text)
{
    // The domain may hold dots itself; the letters after the last one are counted, so a domain
    // ending in ".example", with seven, fails.
    return searchIgnoringCase(text, "^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,6}$");
}

bool QVStringValidation::isDigits(std::string_view text)
{
    return searchIgnoringCase(text, "^[0-9]+$");
}

bool QVStringValidation::isURL(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    // RFC 3986 scheme: a letter, then letters, digits, "+", "-" or ".".
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) {
            return false;
        }
    }
    for (const char ch : text) {
        // As a signed char, a byte above 0x7F would be negative and rejected as a control
        // character. Nothing is required after the colon, so "x:" passes.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

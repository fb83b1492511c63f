#pragma once
// Byte-level text helpers shared by the number validators, the separator detector and the
// number recognition. Everything works on std::string_view / std::string so that recognising a
// cell costs no reference-counted strings; separators are texts of one byte in practice, and an
// empty separator never matches anything (not found, splits nothing, never a suffix).
#include <string>
#include <string_view>
#include <vector>

namespace qvnumtext {

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool hasDigit(std::string_view s)
{
    for (char c : s) {
        if (isDigit(c)) {
            return true;
        }
    }
    return false;
}

// Non-empty and only ASCII digits.
inline bool onlyDigits(std::string_view s)
{
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

inline bool startsWith(std::string_view s, std::string_view prefix)
{
    return !prefix.empty() && s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

inline bool endsWith(std::string_view s, std::string_view suffix)
{
    return !suffix.empty() && s.size() >= suffix.size() &&
           s.substr(s.size() - suffix.size()) == suffix;
}

inline bool contains(std::string_view s, std::string_view part)
{
    return !part.empty() && s.find(part) != std::string_view::npos;
}

// Byte length of the white-space or newline character at the start of s, 0 when s does not
// start with one. The set is the foundation's white space and newlines with the Unicode spaces
// (U+00A0, U+2000-U+200D, U+2028, U+2029, U+205F, U+3000): PDF text often pads numbers with
// no-break spaces.
inline size_t leadingSpaceLength(std::string_view s)
{
    if (s.empty()) {
        return 0;
    }
    const unsigned char c0 = static_cast<unsigned char>(s[0]);
    if (c0 == ' ' || (c0 >= '\t' && c0 <= '\r')) {
        return 1;
    }
    if (c0 == 0xC2 && s.size() >= 2 && static_cast<unsigned char>(s[1]) == 0xA0) {
        return 2;
    }
    if (s.size() >= 3) {
        const unsigned char c1 = static_cast<unsigned char>(s[1]);
        const unsigned char c2 = static_cast<unsigned char>(s[2]);
        if (c0 == 0xE2 && c1 == 0x80 && (c2 <= 0x8D || c2 == 0xA8 || c2 == 0xA9) && c2 >= 0x80) {
            return 3;
        }
        if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) {
            return 3;
        }
        if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) {
            return 3;
        }
    }
    return 0;
}

// Byte length of the white-space or newline character that ends s (same set), 0 when none.
inline size_t trailingSpaceLength(std::string_view s)
{
    if (s.empty()) {
        return 0;
    }
    const unsigned char last = static_cast<unsigned char>(s.back());
    if (last < 0x80) {
        return leadingSpaceLength(s.substr(s.size() - 1));
    }
    for (size_t n : {size_t(2), size_t(3)}) {
        if (s.size() >= n && leadingSpaceLength(s.substr(s.size() - n)) == n) {
            return n;
        }
    }
    return 0;
}

// s without white space and newlines at both ends.
inline std::string_view trim(std::string_view s)
{
    for (size_t n = leadingSpaceLength(s); n > 0; n = leadingSpaceLength(s)) {
        s.remove_prefix(n);
    }
    for (size_t n = trailingSpaceLength(s); n > 0; n = trailingSpaceLength(s)) {
        s.remove_suffix(n);
    }
    return s;
}

// s with every occurrence of part removed (an empty part removes nothing).
inline std::string removeAll(std::string_view s, std::string_view part)
{
    if (part.empty()) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t at = s.find(part); at != std::string_view::npos; at = s.find(part, from)) {
        out.append(s.substr(from, at - from));
        from = at + part.size();
    }
    out.append(s.substr(from));
    return out;
}

inline std::string removeSpaces(std::string_view s)
{
    return removeAll(s, " ");
}

// s with every occurrence of `from` replaced by `to` (an empty `from` changes nothing).
inline std::string replaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty()) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    for (size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, pos)) {
        out.append(s.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

// The texts between the occurrences of sep, empty ones kept; an empty sep gives s whole.
inline std::vector<std::string_view> split(std::string_view s, std::string_view sep)
{
    std::vector<std::string_view> parts;
    if (sep.empty()) {
        parts.push_back(s);
        return parts;
    }
    size_t from = 0;
    for (size_t at = s.find(sep); at != std::string_view::npos; at = s.find(sep, from)) {
        parts.push_back(s.substr(from, at - from));
        from = at + sep.size();
    }
    parts.push_back(s.substr(from));
    return parts;
}

// Number of UTF-8 characters (lead bytes) of s.
inline size_t characterCount(std::string_view s)
{
    size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

} // namespace qvnumtext

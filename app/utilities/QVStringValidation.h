#pragma once
// Tests and trimming of texts the user typed (mail addresses, numbers, web addresses).
#include <string>
#include <string_view>

class QVStringValidation {
public:
    QVStringValidation() = delete;

    // The text without leading and trailing white space (blank, tab, line feed, carriage return,
    // vertical tab, form feed).
    static std::string trim(std::string_view text);
    static bool isEmpty(std::string_view text) { return text.empty(); }
    static bool isNotEmpty(std::string_view text) { return !text.empty(); }
    // A user name, "@", a domain and a top-level part of two to six letters, in any case.
    static bool isEmail(std::string_view text);
    // One or more ASCII digits and nothing else.
    static bool isDigits(std::string_view text);
    // Whether the text is a well-formed absolute address (a scheme, ":" and no white space or
    // control character).
    static bool isURL(std::string_view text);
};

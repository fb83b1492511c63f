#pragma once
// Lenient Base64 decoding of text in the standard alphabet, as stored settings and pasted
// texts give it: characters outside the alphabet (line breaks, blanks) are skipped; "=" ends
// the data, a group cut short by it giving one byte after two characters and two after three;
// a group left incomplete without "=" at the end gives nothing.
#include <cstdint>
#include <string_view>
#include <vector>

std::vector<uint8_t> base64DataFromString_QVLib(std::string_view text);

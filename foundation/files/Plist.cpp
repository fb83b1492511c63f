// Property-list values, dates, base64 and the choice between the XML and binary readers.
#include "foundation/files/Plist.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>

#include "foundation/files/QVBase64.h"

namespace Plist {

// --- Date ---

namespace {

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr long long kAppleEpochOffset = 978307200LL;

} // namespace

Date::Date()
{
    setToCurrentTime();
}

Date::Date(int month, int day, int year, int hour, int minute, int second, bool utc)
{
    set(month, day, year, hour, minute, second, utc);
}

void Date::set(int month, int day, int year, int hour, int minute, int second, bool utc)
{
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    time_t result;
    if (utc) {
        // timegm is exact; correcting a local-time result by the zone offset is wrong on the
        // days the offset changes.
        fields.tm_isdst = 0;
        result = timegm(&fields);
    } else {
        time_t now = time(nullptr);
        struct tm current;
        localtime_r(&now, &current);
        fields.tm_isdst = current.tm_isdst;
        result = mktime(&fields);
    }
    if (result < -1) {
        throw Error("Plist::Date::set() date invalid");
    }
    time_ = result;
}

void Date::setToCurrentTime()
{
    time_ = time(nullptr);
}

long long Date::secondsSinceDate(const Date& other) const
{
    return static_cast<long long>(time_) - static_cast<long long>(other.time_);
}

int Date::compare(const Date& a, const Date& b)
{
    if (a.time_ > b.time_) {
        return 1;
    }
    if (a.time_ < b.time_) {
        return -1;
    }
    return 0;
}

std::string Date::timeAsXMLConvention() const
{
    struct tm fields;
    if (gmtime_r(&time_, &fields) == nullptr) {
        return std::string();
    }
    char text[64];
    size_t n = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return std::string(text, n);
}

void Date::setTimeFromXMLConvention(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &year, &month, &day, &hour, &minute,
               &second) != 6) {
        throw Error("Plist::Date::set() date invalid");
    }
    set(month, day, year, hour, minute, second, true);
}

double Date::timeAsAppleEpoch() const
{
    return static_cast<double>(time_) - static_cast<double>(kAppleEpochOffset);
}

void Date::setTimeFromAppleEpoch(double seconds)
{
    // Beyond about 2^62 seconds the sum would not fit a time_t; such a date is not a date.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 4.0e18) {
        throw Error("Plist: date out of range");
    }
    time_ = static_cast<time_t>(std::trunc(seconds)) + static_cast<time_t>(kAppleEpochOffset);
}

// --- Base64 ---

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void Base64Helper::base64Encode(std::string& out, std::vector<char> data)
{
    out.clear();
    size_t groups = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        size_t remaining = data.size() - i;
        unsigned b0 = static_cast<unsigned char>(data[i]);
        unsigned b1 = remaining > 1 ? static_cast<unsigned char>(data[i + 1]) : 0;
        unsigned b2 = remaining > 2 ? static_cast<unsigned char>(data[i + 2]) : 0;
        unsigned triple = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(triple >> 18) & 0x3F];
        out += kAlphabet[(triple >> 12) & 0x3F];
        out += remaining > 1 ? kAlphabet[(triple >> 6) & 0x3F] : '=';
        out += remaining > 2 ? kAlphabet[triple & 0x3F] : '=';
        if (remaining >= 3 && ++groups % 18 == 0) {
            out += '\n';
        }
    }
}

std::vector<char> Base64Helper::base64Decode(const char* text)
{
    std::vector<char> result;
    if (text == nullptr) {
        return result;
    }
    int group[4];
    int filled = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
        int value;
        if (*p == '=') {
            value = -2;
        } else if ((value = base64_decode_value(static_cast<char>(*p))) < 0) {
            continue;
        }
        group[filled++] = value;
        if (value == -2) {
            // Padding ends the data: what the group holds before it is all that is left.
            if (filled == 3) {
                result.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            } else if (filled == 4) {
                result.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
                result.push_back(static_cast<char>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
            }
            return result;
        }
        if (filled == 4) {
            result.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            result.push_back(static_cast<char>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
            result.push_back(static_cast<char>(((group[2] & 0x03) << 6) | group[3]));
            filled = 0;
        }
    }
    return result;
}

} // namespace Plist

// --- Choosing the reader ---

void PlistReader::readPlist(const char* data, long long size, Plist::Object& out)
{
    if (data == nullptr || size <= 0) {
        throw Plist::Error("Plist: Empty plist data");
    }
    Plist::Object root;
    if (size >= 8 && memcmp(data, "bplist00", 8) == 0) {
        PlistBinaryReader::readPlist(data, size, root);
    } else {
        PlistXMLReader::readPlist(data, size, root);
    }
    out = std::move(root);
}

void PlistReader::readPlist(std::istream& stream, Plist::Object& out)
{
    std::streampos entry = stream.tellg();
    stream.seekg(0, std::ios::end);
    std::streampos end = stream.tellg();
    if (entry < 0 || end < 0 || end <= entry) {
        throw Plist::Error("Can't read zero length data");
    }
    long long length = static_cast<long long>(end - entry);
    stream.seekg(0, std::ios::beg);
    std::vector<char> buffer(static_cast<size_t>(length));
    stream.read(buffer.data(), length);
    // A stream that delivers less than it announced gives what it delivered.
    long long got = static_cast<long long>(stream.gcount());
    if (got <= 0) {
        throw Plist::Error("Can't read zero length data");
    }
    readPlist(buffer.data(), got, out);
}

void PlistReader::readPlistFile(const char* path, Plist::Object& out)
{
    std::ifstream stream;
    if (path != nullptr) {
        stream.open(path, std::ios::in | std::ios::binary);
    }
    if (!stream.is_open()) {
        throw Plist::Error("Can't open file.");
    }
    readPlist(stream, out);
}

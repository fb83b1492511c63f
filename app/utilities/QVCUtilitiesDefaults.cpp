#include "app/utilities/QVCUtilities.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "platform/paths/QVPlatformPaths.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Reads the leading number of a text as the readers of texts do: blanks skipped, the rest of
// the text ignored, 0 when there is none. from_chars keeps the result out of the locale.
template <typename T> T leadingNumber(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos) {
        return T{};
    }
    if (text[start] == '+') {
        ++start;
    }
    T value{};
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : T{};
}

// A float converted to an integer type: truncated, saturated at the type's ends, NaN as 0 (a
// plain cast of an out-of-range float is undefined).
template <typename T> T saturated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

template <typename T> T integerOf(const QVSettingsValue& value)
{
    if (const bool* b = std::get_if<bool>(&value)) {
        return *b ? 1 : 0;
    }
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
        return static_cast<T>(*i);
    }
    if (const int64_t* l = std::get_if<int64_t>(&value)) {
        // A 64-bit value read as 32 bits keeps its low bits, as a narrowing number read does.
        return static_cast<T>(*l);
    }
    if (const float* f = std::get_if<float>(&value)) {
        return saturated<T>(*f);
    }
    if (const std::string* s = std::get_if<std::string>(&value)) {
        return leadingNumber<T>(*s);
    }
    return 0;
}

float floatOf(const QVSettingsValue& value)
{
    if (const float* f = std::get_if<float>(&value)) {
        return *f;
    }
    if (const std::string* s = std::get_if<std::string>(&value)) {
        return leadingNumber<float>(*s);
    }
    if (std::holds_alternative<QVSettingsData>(value)) {
        return 0.0f;
    }
    return static_cast<float>(integerOf<int64_t>(value));
}

bool boolOf(const QVSettingsValue& value)
{
    if (const std::string* s = std::get_if<std::string>(&value)) {
        // A text is YES when it starts with Y, y, T, t or a non-zero digit.
        const size_t start = s->find_first_not_of(" \t\n");
        if (start == std::string::npos) {
            return false;
        }
        const char c = (*s)[start];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    if (const float* f = std::get_if<float>(&value)) {
        return *f != 0.0f;
    }
    return integerOf<int64_t>(value) != 0;
}

template <typename T, typename Convert>
T readOrStore(QVSettingsStore& store, const std::string& key, T defaultValue, Convert convert)
{
    if (std::optional<QVSettingsValue> stored = store.valueForKey(key)) {
        return convert(*stored);
    }
    store.setValue(key, QVSettingsValue(defaultValue));
    store.synchronize();
    return defaultValue;
}

// The value kept within its key's range, when the key has one; NaN becomes the low end. The
// file keeps what it holds: only a choice of the user rewrites it.
template <typename T> T withinRange(const std::string& key, T value)
{
    const QVDefaultsRange* range = QVDefaultsRangeForKey(key);
    if (range == nullptr) {
        return value;
    }
    const double number = static_cast<double>(value);
    if (!(number >= range->low)) {
        return static_cast<T>(range->low);
    }
    if (number > range->high) {
        return static_cast<T>(range->high);
    }
    return value;
}

} // namespace

bool QVCUtilities::boolValueForKey(QVSettingsStore& store, const std::string& key,
                                   bool defaultValue)
{
    return readOrStore(store, key, defaultValue, boolOf);
}

int32_t QVCUtilities::intValueForKey(QVSettingsStore& store, const std::string& key,
                                     int32_t defaultValue)
{
    return withinRange(key, readOrStore(store, key, defaultValue, integerOf<int32_t>));
}

int64_t QVCUtilities::integerValueForKey(QVSettingsStore& store, const std::string& key,
                                         int64_t defaultValue)
{
    return withinRange(key, readOrStore(store, key, defaultValue, integerOf<int64_t>));
}

float QVCUtilities::floatValueForKey(QVSettingsStore& store, const std::string& key,
                                     float defaultValue)
{
    return withinRange(key, readOrStore(store, key, defaultValue, floatOf));
}

std::optional<std::string> QVCUtilities::stringValueForKey(
    QVSettingsStore& store, const std::string& key, const std::optional<std::string>& defaultValue)
{
    if (std::optional<QVSettingsValue> stored = store.valueForKey(key)) {
        if (const std::string* s = std::get_if<std::string>(&*stored)) {
            return *s;
        }
        return std::nullopt;
    }
    if (!defaultValue) {
        return std::nullopt;
    }
    store.setValue(key, QVSettingsValue(*defaultValue));
    store.synchronize();
    return defaultValue;
}

bool QVCUtilities::boolValueForKey(const std::string& key, bool defaultValue)
{
    return boolValueForKey(QVSettingsStore::standard(), key, defaultValue);
}

int32_t QVCUtilities::intValueForKey(const std::string& key, int32_t defaultValue)
{
    return intValueForKey(QVSettingsStore::standard(), key, defaultValue);
}

int64_t QVCUtilities::integerValueForKey(const std::string& key, int64_t defaultValue)
{
    return integerValueForKey(QVSettingsStore::standard(), key, defaultValue);
}

float QVCUtilities::floatValueForKey(const std::string& key, float defaultValue)
{
    return floatValueForKey(QVSettingsStore::standard(), key, defaultValue);
}

std::optional<std::string> QVCUtilities::stringValueForKey(
    const std::string& key, const std::optional<std::string>& defaultValue)
{
    return stringValueForKey(QVSettingsStore::standard(), key, defaultValue);
}

std::string QVCUtilities::getNewPathby(const std::string& path)
{
    return getNewPathby(path, [](const std::string& candidate) {
        return qv_platform_path_exists(candidate.c_str());
    });
}

std::string QVCUtilities::getNewPathby(const std::string& path,
                                       const std::function<bool(const std::string&)>& exists,
                                       int64_t lastNumber)
{
    std::string whole = path;
    while (whole.size() > 1 && whole.back() == '/') {
        whole.pop_back();
    }
    if (!exists(whole)) {
        return whole;
    }
    const size_t slash = whole.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = whole.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart && dot + 1 < whole.size();
    const std::string stem = hasExtension ? whole.substr(0, dot) : whole;
    const std::string suffix = hasExtension ? whole.substr(dot) : std::string();

    // One buffer for every candidate: the search may try millions of names.
    std::string candidate = stem + " ";
    const size_t numberStart = candidate.size();
    for (int64_t n = 2; n <= lastNumber; ++n) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, n);
        candidate.resize(numberStart);
        candidate.append(digits, written.ptr);
        candidate.append(suffix);
        if (n == lastNumber || !exists(candidate)) {
            return candidate;
        }
    }
    return whole; // lastNumber below 2: no candidate to try
}

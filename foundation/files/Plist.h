#pragma once
// Property lists (XML and "bplist00" binary) read into a tree of Plist::Object values.
//
// Reading never changes the output unless the whole document was read; every failure throws
// Plist::Error (hostile binary input included: offsets, counts, references, sizes, nesting and
// reference cycles are checked). The readers keep no state: any number may run at once.
// All values are owned by value; no function here hands out a pointer the caller must free.
#include <ctime>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Plist {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what) : std::runtime_error(what) { }
};

// Thrown by obj_cast when an object does not hold the kind asked for.
class bad_obj_cast : public std::bad_cast {
public:
    const char* what() const noexcept override
    {
        return "Plist::bad_obj_cast: object does not hold that type";
    }
};

// A moment in time, kept as Unix seconds (UTC).
class Date {
public:
    // Now.
    Date();
    Date(int month, int day, int year, int hour, int minute, int second, bool utc);

    // The fields as calendar time (UTC when utc, else local time with the daylight-saving
    // flag of the current moment). Throws "Plist::Date::set() date invalid" for a time
    // earlier than one second before the epoch.
    void set(int month, int day, int year, int hour, int minute, int second, bool utc);
    void setToCurrentTime();

    time_t timeAsEpoch() const { return time_; }
    // This minus other, whole seconds.
    long long secondsSinceDate(const Date& other) const;
    // 1 when a is later, -1 when earlier, 0 when equal.
    static int compare(const Date& a, const Date& b);
    bool operator>(const Date& other) const { return compare(*this, other) == 1; }
    bool operator<(const Date& other) const { return compare(*this, other) == -1; }
    bool operator==(const Date& other) const { return compare(*this, other) == 0; }

    // "%Y-%m-%dT%H:%M:%SZ" in UTC.
    std::string timeAsXMLConvention() const;
    // Reads "YYYY-MM-DDTHH:MM:SSZ"; a text that does not match throws
    // "Plist::Date::set() date invalid".
    void setTimeFromXMLConvention(const std::string& text);
    // Seconds since 2001-01-01 00:00:00 UTC.
    double timeAsAppleEpoch() const;
    // Truncated toward zero; a value that is not a finite time throws Plist::Error.
    void setTimeFromAppleEpoch(double seconds);

private:
    time_t time_ = 0;
};

class Object;
typedef std::map<std::string, Object> dictionary_type;
typedef std::vector<Object> array_type;
typedef std::vector<char> data_type;

// The eight kinds of value an object can hold.
template <class T>
inline constexpr bool is_value_type_v =
    std::is_same_v<T, dictionary_type> || std::is_same_v<T, array_type> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, long long> || std::is_same_v<T, double> ||
    std::is_same_v<T, bool> || std::is_same_v<T, data_type> || std::is_same_v<T, Date>;

// A type-erased value holding one of the eight kinds, or nothing.
class Object {
public:
    class placeholder {
    public:
        virtual ~placeholder() = default;
        virtual const std::type_info& getType() const = 0;
        // A new placeholder holding a copy (owned by the caller).
        virtual placeholder* clone() const = 0;
    };

    template <class T> class holder : public placeholder {
    public:
        template <class U> explicit holder(U&& value) : held(std::forward<U>(value)) { }
        const std::type_info& getType() const override { return typeid(T); }
        placeholder* clone() const override { return new holder(held); }
        T held;
    };

    Object() = default;
    template <class T, class = std::enable_if_t<is_value_type_v<std::decay_t<T>>>>
    Object(T&& value) : content_(new holder<std::decay_t<T>>(std::forward<T>(value)))
    { }
    Object(const Object& other) : content_(other.content_ ? other.content_->clone() : nullptr) { }
    Object(Object&& other) noexcept : content_(other.content_) { other.content_ = nullptr; }
    virtual ~Object() { delete content_; }

    Object& operator=(const Object& other)
    {
        if (this != &other) {
            placeholder* copy = other.content_ ? other.content_->clone() : nullptr;
            delete content_;
            content_ = copy;
        }
        return *this;
    }
    Object& operator=(Object&& other) noexcept
    {
        if (this != &other) {
            delete content_;
            content_ = other.content_;
            other.content_ = nullptr;
        }
        return *this;
    }
    template <class T, class = std::enable_if_t<is_value_type_v<std::decay_t<T>>>>
    Object& operator=(T&& value)
    {
        placeholder* replacement = new holder<std::decay_t<T>>(std::forward<T>(value));
        delete content_;
        content_ = replacement;
        return *this;
    }

    bool empty() const { return content_ == nullptr; }
    // typeid(void) for an empty object.
    const std::type_info& type() const { return content_ ? content_->getType() : typeid(void); }

    // The held T, or null when the object holds something else (borrowed).
    template <class T> const T* get() const
    {
        if (content_ == nullptr || content_->getType() != typeid(T)) {
            return nullptr;
        }
        return &static_cast<const holder<T>*>(content_)->held;
    }

private:
    placeholder* content_ = nullptr;
};

// A copy of the held T; throws bad_obj_cast for an empty object or another kind.
template <class T> T obj_cast(const Object& object)
{
    const T* value = object.template get<T>();
    if (value == nullptr) {
        throw bad_obj_cast();
    }
    return *value;
}

class Base64Helper {
public:
    // Standard alphabet with '=' padding; a line feed after every 72 characters.
    static void base64Encode(std::string& out, std::vector<char> data);
    // Characters outside the alphabet are skipped; decoding ends at the first padded group.
    static std::vector<char> base64Decode(const char* text);
};

class PlistBinaryHelper {
public:
    // Bytes [index, index + size) of data; throws "Out of bounds getRange" past its end.
    static std::vector<unsigned char> getRange(const std::vector<unsigned char>& data,
                                               long long index, long long size);
    // The same over a raw block of dataSize bytes.
    static std::vector<unsigned char> getRange(const unsigned char* data, long long dataSize,
                                               long long index, long long size);
    // bytes are least significant first: trailing zero bytes go while more than minBytes
    // remain, then zero bytes are added up to minBytes.
    static std::vector<unsigned char> regulateNullBytes(const std::vector<unsigned char>& bytes,
                                                        unsigned int minBytes);
    // 8 bytes as a double, reversed first unless littleEndian; throws Plist::Error for another
    // size.
    static double bytesToDouble(const std::vector<unsigned char>& bytes, bool littleEndian);
    static std::vector<unsigned char> doubleToBytes(double value, bool littleEndian);
};

} // namespace Plist

// The binary reader's working record.
struct PlistHelperData {
    std::vector<unsigned int> _offsetTable;  // object offsets, kept to 32 bits
    std::vector<unsigned char> _objectTable; // the file from its start up to the offset table
    int _offsetByteSize = 0;
    long long _offsetTableOffset = 0;
    int _objRefSize = 0;
    int _refCount = 0; // object count of the trailer, not used
};

class PlistXMLReader {
public:
    static void readPlist(const char* data, long long size, Plist::Object& out);
};

class PlistBinaryReader {
public:
    static void readPlist(const char* data, long long size, Plist::Object& out);
    // The element count of the object whose marker stands at position: the low nibble, or
    // (nibble 15) the integer object that follows; *headerLength receives the bytes before
    // the content.
    static long long getCount(const PlistHelperData& d, long long position, unsigned char marker,
                              long long* headerLength);
};

class PlistReader {
public:
    // "bplist00" data is read as binary, anything else as XML.
    static void readPlist(const char* data, long long size, Plist::Object& out);
    // Reads the stream to its end, then parses that.
    static void readPlist(std::istream& stream, Plist::Object& out);

    template <class T> static void readPlist(const char* data, long long size, T& out)
    {
        Plist::Object root;
        readPlist(data, size, root);
        out = Plist::obj_cast<T>(root);
    }
    template <class T> static void readPlist(std::istream& stream, T& out)
    {
        Plist::Object root;
        readPlist(stream, root);
        out = Plist::obj_cast<T>(root);
    }
    // Throws "Can't open file." when path cannot be opened.
    template <class T> static void readPlist(const char* path, T& out)
    {
        Plist::Object root;
        readPlistFile(path, root);
        out = Plist::obj_cast<T>(root);
    }

private:
    static void readPlistFile(const char* path, Plist::Object& out);
};

// The zip reader. The end record and the central directory are read once when the archive is
// opened; every count, length and offset in them is checked against what the input holds
// before it is used. Entry data is inflated with zlib's raw inflate, never past the size the
// central directory declares, and its CRC-32 is checked.
#include "foundation/zip/QVUnzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The last result of a handle operation of this half on the calling thread.
thread_local ZRESULT gLastResultU = kZipOK;

// Unit of work for one refill of compressed input and for one piece of output in pump().
constexpr size_t kBufferSize = 16384;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
// The comment length is a 16-bit field, so the end record starts at most 65535 + 22 = 65557 bytes
// before the end of the input. Open() reads no more than that to look for it.
constexpr uint64_t kMaxCommentLength = 0xFFFF;
// Get() cuts the raw name to this length before cleaning it, so the copy and its terminator need
// at most 1024 bytes in ZIPENTRY's name.
constexpr size_t kMaxNameLength = 1023;
constexpr size_t kMaxFoundNameLength = 255;
constexpr uint16_t kFlagEncrypted = 1;
// Set when CRC and sizes follow the data in a separate record. checkLocal() then does not compare
// those fields of the local header, and openEntry() takes the password check byte from the time
// instead of the CRC.
constexpr uint16_t kFlagDescriptor = 8;
// These bytes are counted in the entry's compressed size, so openEntry() takes them off before the
// data is read.
constexpr int kEncryptionHeaderSize = 12;

// Little-endian, whatever the host's byte order: the bytes 50 4B give 0x4B50. The caller makes
// sure that two bytes are readable.
uint32_t get16(const uint8_t* p)
{
    return p[0] | (static_cast<uint32_t>(p[1]) << 8);
}

// The bytes 50 4B 05 06 give 0x06054b50. Needs four readable bytes.
uint32_t get32(const uint8_t* p)
{
    return get16(p) | (get16(p + 2) << 16);
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Position of the first ".." path component, or npos.
size_t findParentComponent(const std::string& s)
{
    // The dots must fill a whole component: "a/../b" answers 2, while "a..b" and "a/...": no
    // match. Writing the bound as i + 1 < size keeps an empty string from wrapping around.
    for (size_t i = 0; i + 1 < s.size(); i++) {
        if (s[i] == '.' && s[i + 1] == '.' && (i == 0 || isSeparator(s[i - 1])) &&
            (i + 2 == s.size() || isSeparator(s[i + 2]))) {
            return i;
        }
    }
    return std::string::npos;
}

// Whatever character stands before the colon counts, not just a letter.
bool hasDrivePrefix(const std::string& s)
{
    return s.size() >= 2 && s[1] == ':';
}

// Drops drive prefixes, leading separators and everything up to a ".." component until none is left.
std::string cleanName(std::string s)
{
    // Each removal can uncover another prefix, so the tests start again until none applies.
    // "C:\a\..\b.txt" becomes "\a\..\b.txt", then "a\..\b.txt", then "\b.txt" and at last "b.txt".
    // Every pass shortens the string, so the loop ends.
    for (;;) {
        if (hasDrivePrefix(s)) {
            s.erase(0, 2);
        } else if (!s.empty() && isSeparator(s[0])) {
            s.erase(0, 1);
        } else {
            const size_t at = findParentComponent(s);
            if (at == std::string::npos) {
                return s;
            }
            s.erase(0, at + 2);
        }
    }
}

// A name that would land outside the folder it is extracted into.
bool escapesFolder(const std::string& s)
{
    return hasDrivePrefix(s) || (!s.empty() && isSeparator(s[0])) ||
           findParentComponent(s) != std::string::npos;
}

bool makeFolders(const std::string& path)
{
    // Makes every parent before its child: "a/b/c" creates "a", "a/b" and "a/b/c". Starting at 1
    // leaves out the empty part before a leading '/'. A part that already exists is no failure.
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/') {
            continue;
        }
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Answers -1 for a pipe, a terminal or anything else that is not a regular file, because the
// reader needs a known size and must be able to seek back and forth.
int64_t GetFilePosU(FILE* f)
{
    struct stat st;
    const int fd = fileno(f);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    const off_t pos = ftello(f);
    return pos < 0 ? -1 : pos;
}

// DOS date and time taken as local calendar time.
time_t dosdatetime2filetime(uint32_t date, uint32_t time)
{
    struct tm tm = {};
    // DOS years count from 1980 and tm_year from 1900, hence the 80. The date 0x5821 splits into
    // 44, 1 and 1, which is 1 January 2024. Seconds are stored in steps of two.
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // Lets mktime find out whether daylight saving time applied on that date.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// The archive's bytes, from a file, a caller's stream or memory, addressed from the archive's start.
class ZipInput {
public:
    // A stream lent by the caller stays open; a file opened from a path is closed here.
    ~ZipInput()
    {
        if (owns_ && file_) {
            std::fclose(file_);
        }
    }
    // Ownership is recorded before anything can fail, so the destructor also closes an owned file
    // whose size could not be read. `base` is where the archive starts in the stream; a base
    // beyond the end of the file is refused, which keeps the subtraction below from wrapping.
    ZRESULT openFile(FILE* f, bool owns, uint64_t base)
    {
        file_ = f;
        owns_ = owns;
        base_ = base;
        struct stat st;
        if (fstat(fileno(f), &st) != 0 || st.st_size < 0 ||
            static_cast<uint64_t>(st.st_size) < base) {
            return kZipCannotOpen;
        }
        size_ = static_cast<uint64_t>(st.st_size) - base;
        return kZipOK;
    }
    // The bytes are not copied: the caller's buffer must stay valid and unchanged until the handle
    // is closed.
    void openMemory(const uint8_t* data, uint64_t len)
    {
        mem_ = data;
        size_ = len;
    }
    uint64_t size() const { return size_; }
    // False when the range is not wholly inside the input or cannot be read.
    bool readAt(uint64_t pos, void* dst, size_t n)
    {
        // Compared by subtraction because pos + n could overflow. With a size of 100, a read of 20
        // bytes at 90 fails since 20 > 10.
        if (pos > size_ || n > size_ - pos) {
            return false;
        }
        if (mem_) {
            std::memcpy(dst, mem_ + pos, n);
            return true;
        }
        // Every read seeks for itself, so nothing depends on where an earlier read left the
        // stream. The range is tested before the value is narrowed to off_t.
        const uint64_t at = base_ + pos;
        if (at > static_cast<uint64_t>(INT64_MAX) ||
            fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) {
            return false;
        }
        return std::fread(dst, 1, n, file_) == n;
    }

private:
    FILE* file_ = nullptr;
    bool owns_ = false;
    uint64_t base_ = 0;
    const uint8_t* mem_ = nullptr;
    uint64_t size_ = 0;
};

// One central directory record, with its 16-bit fields widened. localOffset counts from the
// archive's own start, so preceding_ must be added before reading. rawName holds the stored bytes
// unchanged: Find() compares them and Get() cleans a copy.
struct CentralEntry {
    uint32_t versionMadeBy, flags, method, dosTime, dosDate, crc, compressedSize, uncompressedSize;
    uint32_t externalAttributes, localOffset;
    std::string rawName;
};

// The entry being read.
struct ReadState {
    // -1 while no entry is open. openEntry() sets it as its last step, so an entry that failed to
    // open is not taken for one that can be continued.
    int index = -1;
    uint64_t dataPos = 0;
    uint64_t compressedLeft = 0;
    uint64_t produced = 0;
    uint32_t crc = 0;
    // True once inflateInit2 has succeeded, which means that closeEntry() owes an inflateEnd.
    bool inflating = false;
    bool finished = false;
    bool encrypted = false;
    QVZipKeys keys{};
    z_stream stream{};
};

// One open archive. Open() comes first and is called once. At most one entry is being read at a
// time, held in state_; opening an entry or calling Get() with a valid index drops the one in
// progress.
class TUnzip {
public:
    explicit TUnzip(const char* password) : password_(password ? password : "")
    {
        // The base folder is fixed when the reader is created, so a later change of the working
        // directory does not move it. If getcwd fails the base stays empty, and relative targets
        // resolve against the working directory at the time of extraction.
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) {
            baseDir_ = std::string(cwd) + "/";
        }
    }
    ~TUnzip() { closeEntry(); }
    TUnzip(const TUnzip&) = delete;
    TUnzip& operator=(const TUnzip&) = delete;

    ZRESULT Open(void* source, unsigned len, int kind);
    ZRESULT Get(int index, ZIPENTRY* ze);
    ZRESULT Find(const char* name, bool ignoreCase, int* index, ZIPENTRY* ze);
    ZRESULT Unzip(int index, void* target, unsigned len, int kind);
    ZRESULT SetUnzipBaseDir(const char* folder);

    enum { kSourceStream = 1, kSourcePath = 2, kSourceMemory = 3 };

private:
    ZRESULT checkLocal(const CentralEntry& e, std::vector<uint8_t>* extra, uint64_t* dataStart);
    ZRESULT openEntry(int index);
    ZRESULT readEntry(uint8_t* dst, size_t len, size_t* got);
    ZRESULT inflateSome();
    ZRESULT pump(FILE* out);
    void closeEntry();
    ZRESULT unzipToFile(int index, const std::string& path);
    ZRESULT unzipToStream(int index, FILE* out);

    std::string password_;
    std::string baseDir_;
    bool opened_ = false;
    ZipInput input_;
    uint64_t preceding_ = 0; // bytes of other data before the archive inside the input
    // The count the end record declares. It can be larger than entries_.size(); an index between
    // the two is valid as an argument but answers kZipCorrupt.
    uint32_t count_ = 0;
    std::vector<CentralEntry> entries_; // the well-formed leading part of the central directory
    // The last entry Get() described, kept in cached_ so that asking again does not read the local
    // header a second time.
    int cachedIndex_ = -1;
    ZIPENTRY cached_{};
    ReadState state_;
    std::vector<uint8_t> buffer_;
};

ZRESULT TUnzip::Open(void* source, unsigned len, int kind)
{
    if (opened_) {
        return kZipNotInitialised;
    }
    if (kind == kSourcePath) {
        FILE* f = std::fopen(static_cast<const char*>(source), "rb");
        if (!f) {
            return kZipCannotOpen;
        }
        if (input_.openFile(f, true, 0) != kZipOK) {
            return kZipCannotOpen;
        }
    } else if (kind == kSourceStream) {
        FILE* f = static_cast<FILE*>(source);
        const int64_t pos = GetFilePosU(f);
        if (pos < 0) {
            return kZipCannotSeek;
        }
        if (input_.openFile(f, false, static_cast<uint64_t>(pos)) != kZipOK) {
            return kZipCannotOpen;
        }
    } else {
        input_.openMemory(static_cast<const uint8_t*>(source), len);
    }
    // Set before the archive is examined, so an object whose archive turned out to be unreadable
    // cannot be opened again; openZip() deletes it.
    opened_ = true;

    // The end record: the signature nearest the end within the longest possible comment.
    const uint64_t size = input_.size();
    if (size < kEndRecordSize) {
        return kZipCannotOpen;
    }
    const uint64_t tailLength =
        size < kMaxCommentLength + kEndRecordSize ? size : kMaxCommentLength + kEndRecordSize;
    std::vector<uint8_t> tail(tailLength);
    if (!input_.readAt(size - tailLength, tail.data(), tail.size())) {
        return kZipCannotOpen;
    }
    // The loop condition decrements before the body runs, so the first position tried is
    // tailLength - 22, the last place where a full record fits. For a 100-byte input `at` starts
    // at 79 and 78 is tested first, then downwards to 0.
    uint64_t at = tailLength - kEndRecordSize + 1;
    bool found = false;
    while (at-- > 0) {
        if (get32(&tail[at]) == 0x06054b50) {
            found = true;
            break;
        }
    }
    if (!found) {
        return kZipCannotOpen;
    }
    const uint8_t* end = &tail[at];
    const uint64_t endPos = size - tailLength + at;
    const uint32_t entriesHere = get16(end + 8), entriesTotal = get16(end + 10);
    const uint64_t centralSize = get32(end + 12), centralOffset = get32(end + 16);
    // Archives split over several disks are refused. The sums and the product are 64-bit and
    // cannot wrap. Because each entry needs at least 46 bytes of directory, the last test bounds
    // the declared count by the directory's size.
    if (get16(end + 4) != 0 || get16(end + 6) != 0 || entriesHere != entriesTotal ||
        centralOffset + centralSize > endPos || entriesTotal * kCentralHeaderSize > centralSize) {
        return kZipCannotOpen;
    }
    // The directory is taken to end right where the end record begins, which shows how much
    // foreign data precedes the archive. With the end record at 1500, an offset of 1000 and a size
    // of 300, the archive starts at 200.
    preceding_ = endPos - centralOffset - centralSize;
    count_ = entriesTotal;

    // centralSize was found to fit before the end record, so this allocation cannot exceed the
    // input's size.
    std::vector<uint8_t> central(centralSize);
    if (!input_.readAt(preceding_ + centralOffset, central.data(), central.size())) {
        return kZipCannotOpen;
    }
    uint64_t p = 0;
    for (uint32_t i = 0; i < count_; i++) {
        // A damaged record ends the list instead of failing the open: the entries read before it
        // remain usable.
        if (p + kCentralHeaderSize > centralSize || get32(&central[p]) != 0x02014b50) {
            break;
        }
        const uint8_t* h = &central[p];
        const uint64_t nameLength = get16(h + 28), extraLength = get16(h + 30),
                       commentLength = get16(h + 32);
        // The three lengths are checked together before the name is read, so the name lies inside
        // the buffer.
        const uint64_t next = p + kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > centralSize) {
            break;
        }
        CentralEntry e;
        e.versionMadeBy = get16(h + 4);
        e.flags = get16(h + 8);
        e.method = get16(h + 10);
        e.dosTime = get16(h + 12);
        e.dosDate = get16(h + 14);
        e.crc = get32(h + 16);
        e.compressedSize = get32(h + 20);
        e.uncompressedSize = get32(h + 24);
        e.externalAttributes = get32(h + 38);
        e.localOffset = get32(h + 42);
        e.rawName.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLength);
        entries_.push_back(std::move(e));
        p = next;
    }
    // An archive that declares no entries opens normally; one that declares some but has no
    // readable record does not.
    if (count_ > 0 && entries_.empty()) {
        return kZipCannotOpen;
    }
    return kZipOK;
}

// Checks the local header against the central one; yields the local extra field and where the
// data starts.
ZRESULT TUnzip::checkLocal(const CentralEntry& e, std::vector<uint8_t>* extra, uint64_t* dataStart)
{
    uint8_t h[kLocalHeaderSize];
    const uint64_t at = preceding_ + e.localOffset;
    if (!input_.readAt(at, h, sizeof h) || get32(h) != 0x04034b50) {
        return kZipCorrupt;
    }
    const uint32_t flags = get16(h + 6), method = get16(h + 8);
    // Stored (0) and deflated (8) data can be read, and both headers must name the same method.
    if (method != e.method || (method != 0 && method != 8)) {
        return kZipCorrupt;
    }
    // The bit in either header is enough: a writer that did not know CRC and sizes in advance
    // leaves them out of the local header, and the central values are used alone.
    if (!((flags | e.flags) & kFlagDescriptor) &&
        (get32(h + 14) != e.crc || get32(h + 18) != e.compressedSize ||
         get32(h + 22) != e.uncompressedSize)) {
        return kZipCorrupt;
    }
    if (get16(h + 26) != e.rawName.size()) {
        return kZipCorrupt;
    }
    // The local extra field may differ in length from the central one, so the start of the data
    // has to be computed from this length.
    const uint64_t extraLength = get16(h + 28);
    extra->resize(extraLength);
    if (!input_.readAt(at + kLocalHeaderSize + e.rawName.size(), extra->data(), extra->size())) {
        return kZipReadFailed;
    }
    *dataStart = at + kLocalHeaderSize + e.rawName.size() + extraLength;
    return kZipOK;
}

// An index of -1 asks for the number of entries, returned in ze->index. A valid call closes the
// entry in progress, even when the answer comes from the cache, so a piecewise read interrupted by
// Get() starts again at the first byte.
ZRESULT TUnzip::Get(int index, ZIPENTRY* ze)
{
    if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= count_)) {
        return kZipBadArguments;
    }
    closeEntry();
    if (index == -1) {
        std::memset(ze, 0, sizeof *ze);
        ze->index = static_cast<int>(count_);
        return kZipOK;
    }
    if (index == cachedIndex_) {
        *ze = cached_;
        return kZipOK;
    }
    if (static_cast<size_t>(index) >= entries_.size()) {
        return kZipCorrupt;
    }
    const CentralEntry& e = entries_[static_cast<size_t>(index)];
    std::vector<uint8_t> extra;
    uint64_t dataStart = 0;
    const ZRESULT r = checkLocal(e, &extra, &dataStart);
    if (r != kZipOK) {
        return r;
    }

    std::memset(ze, 0, sizeof *ze);
    ze->index = index;
    // Cleaning can only shorten the name, so cutting it first is enough to bound the copy below.
    const std::string name = cleanName(e.rawName.substr(0, kMaxNameLength));
    std::memcpy(ze->name, name.data(), name.size());
    ze->name[name.size()] = '\0';

    // The upper half holds a Unix mode. For the hosts listed below the DOS bits in the lower half
    // are merged in: the folder bit adds 0x4000 (S_IFDIR) and the read-only bit removes owner
    // write. With the value 0x81A40001, 0x81A4 becomes 0x8124, or 0644 turned into 0444.
    uint32_t mode = e.externalAttributes >> 16;
    const uint32_t host = e.versionMadeBy >> 8;
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        if (e.externalAttributes & 0x10) {
            mode |= 0x4000;
        }
        if (e.externalAttributes & 1) {
            mode &= ~0x80u;
        }
    }
    ze->attr = mode;

    // The DOS time fills all three fields, so those the extra field does not supply still hold a
    // usable time.
    ze->atime = ze->ctime = ze->mtime = dosdatetime2filetime(e.dosDate, e.dosTime);
    size_t p = 0;
    // Each block is a 2-byte id, a 2-byte length and the content. A block that claims more than is
    // left ends the walk, and the values found so far stand.
    while (extra.size() >= 5 && p + 4 <= extra.size()) {
        const uint32_t id = get16(&extra[p]), length = get16(&extra[p + 2]);
        if (p + 4 + length > extra.size()) {
            break;
        }
        // The extended timestamp block: a flag byte, then one 4-byte Unix time for each set bit,
        // in the order of `targets`. Absent times take no room, so with flags 5 and length 9 the
        // modification time is at 1 and the creation time at 5.
        if (id == 0x5455 && length >= 1) {
            const uint8_t* d = &extra[p + 4];
            const uint8_t flags = d[0];
            size_t q = 1;
            time_t* targets[] = {&ze->mtime, &ze->atime, &ze->ctime};
            for (int bit = 0; bit < 3; bit++) {
                if (!(flags & (1 << bit))) {
                    continue;
                }
                if (q + 4 > length) {
                    break;
                }
                *targets[bit] = static_cast<int32_t>(get32(d + q));
                q += 4;
            }
        }
        p += 4 + length;
    }
    ze->compressedSize = static_cast<long>(e.compressedSize);
    ze->uncompressedSize = static_cast<long>(e.uncompressedSize);
    // Reached on success alone, so a failed lookup is tried afresh the next time.
    cachedIndex_ = index;
    cached_ = *ze;
    return kZipOK;
}

// Compares with the stored name, not the cleaned one that Get() returns. Among duplicate names the
// first wins. On a match *index is set even if Get() then fails.
ZRESULT TUnzip::Find(const char* name, bool ignoreCase, int* index, ZIPENTRY* ze)
{
    *index = -1;
    const size_t length = std::strlen(name);
    if (length <= kMaxFoundNameLength) {
        for (size_t i = 0; i < entries_.size(); i++) {
            const std::string& raw = entries_[i].rawName;
            if (raw.size() != length) {
                continue;
            }
            bool same = true;
            for (size_t k = 0; k < length && same; k++) {
                char a = raw[k], b = name[k];
                if (ignoreCase) {
                    // Folds ASCII letters only, independent of the locale; other bytes must match
                    // exactly.
                    a = (a >= 'A' && a <= 'Z') ? static_cast<char>(a + 32) : a;
                    b = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
                }
                same = a == b;
            }
            if (same) {
                *index = static_cast<int>(i);
                return Get(*index, ze);
            }
        }
    }
    // No match leaves an entry in progress untouched, since Get() is not called.
    std::memset(ze, 0, sizeof *ze);
    ze->index = -1;
    return kZipNotFound;
}

// Inflates until the output is full or the stream ends.
ZRESULT TUnzip::inflateSome()
{
    z_stream& z = state_.stream;
    for (;;) {
        // Refilled only when zlib has used up the previous piece, because reading overwrites the
        // buffer that next_in points into.
        if (z.avail_in == 0 && state_.compressedLeft > 0) {
            const size_t n = state_.compressedLeft < kBufferSize
                                 ? static_cast<size_t>(state_.compressedLeft)
                                 : kBufferSize;
            if (!input_.readAt(state_.dataPos, buffer_.data(), n)) {
                return kZipReadFailed;
            }
            // The cipher's keys advance with each byte, so every byte must pass through them
            // exactly once and in file order.
            if (state_.encrypted) {
                for (size_t i = 0; i < n; i++) {
                    buffer_[i] = state_.keys.decrypt(buffer_[i]);
                }
            }
            state_.dataPos += n;
            state_.compressedLeft -= n;
            z.next_in = buffer_.data();
            z.avail_in = static_cast<uInt>(n);
        }
        const int rc = inflate(&z, Z_SYNC_FLUSH);
        // Tested before the full-output case: a stream that ends just as the output fills up is
        // then already known to be finished.
        if (rc == Z_STREAM_END) {
            state_.finished = true;
            return kZipOK;
        }
        if (z.avail_out == 0) {
            return kZipOK;
        }
        // Z_BUF_ERROR says that zlib could make no progress. When it merely ran out of input and
        // compressed bytes remain, the loop goes round and refills.
        if (rc == Z_BUF_ERROR) {
            if (z.avail_in > 0) {
                return kZipInternalError;
            }
            if (state_.compressedLeft == 0) {
                return kZipCorrupt; // the stream stops short
            }
        } else if (rc != Z_OK) {
            return kZipInternalError;
        }
    }
}

void TUnzip::closeEntry()
{
    // inflateEnd has to come before the reset, which would otherwise lose the pointers to zlib's
    // memory. The reset also wipes the keys and sets the index back to -1. Calling this with
    // nothing open is harmless.
    if (state_.inflating) {
        inflateEnd(&state_.stream);
    }
    state_ = ReadState();
}

// Leaves the entry positioned at its first data byte. The index must be below entries_.size(),
// which the callers check. On failure the state may be partly filled, so callers follow up with
// closeEntry().
ZRESULT TUnzip::openEntry(int index)
{
    closeEntry();
    const CentralEntry& e = entries_[static_cast<size_t>(index)];
    std::vector<uint8_t> extra;
    uint64_t dataStart = 0;
    const ZRESULT r = checkLocal(e, &extra, &dataStart);
    if (r != kZipOK) {
        return r;
    }
    if (buffer_.empty()) {
        buffer_.resize(2 * kBufferSize); // compressed input, then a piece of output
    }
    state_.dataPos = dataStart;
    state_.compressedLeft = e.compressedSize;
    if (e.flags & kFlagEncrypted) {
        uint8_t header[kEncryptionHeaderSize];
        // The size test also keeps the subtraction of the header length further down from
        // wrapping.
        if (state_.compressedLeft < kEncryptionHeaderSize ||
            !input_.readAt(state_.dataPos, header, sizeof header)) {
            return kZipCorrupt;
        }
        state_.keys.init(password_.c_str());
        for (uint8_t& b : header) {
            b = state_.keys.decrypt(b);
        }
        // The last decrypted header byte repeats the top byte of the CRC, or of the DOS time when
        // a descriptor follows: a CRC of 0x89ABCDEF expects 0x89. A wrong password can match one
        // byte by chance; such a case is left to inflate and the final CRC comparison.
        const uint8_t check = (e.flags & kFlagDescriptor) ? static_cast<uint8_t>(e.dosTime >> 8)
                                                          : static_cast<uint8_t>(e.crc >> 24);
        if (header[kEncryptionHeaderSize - 1] != check) {
            return kZipPasswordRequired;
        }
        state_.encrypted = true;
        state_.dataPos += kEncryptionHeaderSize;
        state_.compressedLeft -= kEncryptionHeaderSize;
    }
    if (e.method == 8) {
        // Negative window bits select raw deflate data, without zlib's header and checksum. The
        // zeroed stream makes zlib use its default allocator and start with no input.
        if (inflateInit2(&state_.stream, -MAX_WBITS) != Z_OK) {
            return kZipNoMemory;
        }
        state_.inflating = true;
    }
    state_.index = index;
    return kZipOK;
}

// Next piece of the open entry, at most len bytes. The entry is finished when all it declares
// has come out; more data than declared, a short stream or a CRC mismatch is an error.
ZRESULT TUnzip::readEntry(uint8_t* dst, size_t len, size_t* got)
{
    *got = 0;
    const CentralEntry& e = entries_[static_cast<size_t>(state_.index)];
    const uint64_t declared = e.uncompressedSize;
    // Stored data is copied directly, and the compressed size decides when it ends. An empty entry
    // finishes on the first call with *got at 0.
    if (!state_.inflating) {
        const uint64_t left = state_.compressedLeft;
        const size_t n = left < len ? static_cast<size_t>(left) : len;
        if (!input_.readAt(state_.dataPos, dst, n)) {
            return kZipReadFailed;
        }
        if (state_.encrypted) {
            for (size_t i = 0; i < n; i++) {
                dst[i] = state_.keys.decrypt(dst[i]);
            }
        }
        state_.dataPos += n;
        state_.compressedLeft -= n;
        *got = n;
        state_.finished = state_.compressedLeft == 0;
    } else {
        z_stream& z = state_.stream;
        // The output is set anew on each call, while unused input stays in the first half of
        // buffer_. That half must therefore not be written to between calls.
        z.next_out = dst;
        z.avail_out = static_cast<uInt>(len);
        ZRESULT r = inflateSome();
        if (r != kZipOK) {
            return r;
        }
        *got = len - z.avail_out;
        if (!state_.finished && state_.produced + *got >= declared) {
            // All that was declared is out: only the end of the stream may follow.
            uint8_t spare;
            // Needed when the caller's buffer fits exactly: with 100 declared bytes and room for
            // 100, inflate may stop before it has seen the end marker, and the entry would look
            // unfinished. *got was computed earlier, so the spare byte is not counted.
            z.next_out = &spare;
            z.avail_out = 1;
            r = inflateSome();
            if (r != kZipOK) {
                return r;
            }
            if (z.avail_out == 0) {
                return kZipCorrupt;
            }
        }
    }
    // The CRC covers the decrypted and decompressed bytes and runs on across calls, so it can be
    // judged only once the entry is finished.
    state_.crc = static_cast<uint32_t>(crc32(state_.crc, dst, static_cast<uInt>(*got)));
    state_.produced += *got;
    if (state_.produced > declared) {
        return kZipCorrupt;
    }
    if (state_.finished && (state_.produced != declared || state_.crc != e.crc)) {
        return kZipCorrupt;
    }
    return kZipOK;
}

// Copies the open entry to the stream and closes the entry.
ZRESULT TUnzip::pump(FILE* out)
{
    // The loop runs at least once after opening, so even an empty entry gets its size and CRC
    // checked. Output goes through the second half of buffer_, clear of the compressed input.
    ZRESULT r = kZipOK;
    while (r == kZipOK && !state_.finished) {
        size_t got = 0;
        r = readEntry(buffer_.data() + kBufferSize, kBufferSize, &got);
        if (r == kZipOK && got > 0 &&
            std::fwrite(buffer_.data() + kBufferSize, 1, got, out) != got) {
            r = kZipWriteFailed;
        }
    }
    closeEntry();
    return r;
}

// The caller's stream is neither flushed nor closed here, and after an error it may already hold
// part of the data.
ZRESULT TUnzip::unzipToStream(int index, FILE* out)
{
    const ZRESULT r = openEntry(index);
    if (r != kZipOK) {
        closeEntry();
        return r;
    }
    return pump(out);
}

ZRESULT TUnzip::unzipToFile(int index, const std::string& path)
{
    const CentralEntry& e = entries_[static_cast<size_t>(index)];
    // The entry's own name is judged too, although the data goes to the path the caller gave.
    if (escapesFolder(e.rawName)) {
        return kZipCorrupt;
    }
    // A path from '/' is the caller's own choice; any other lands inside the base folder, so a
    // relative one may not climb and the Windows forms ('\\', "C:") that would mean another
    // folder elsewhere are refused.
    const bool absolute = !path.empty() && path[0] == '/';
    if (path.empty() || (!absolute && (escapesFolder(path)))) {
        return kZipBadArguments;
    }
    const std::string dest = absolute ? path : baseDir_ + path;
    // A trailing separator marks a folder entry: the folder is created and no data or times are
    // handled.
    const bool folderEntry = !e.rawName.empty() && isSeparator(e.rawName.back());
    if (folderEntry) {
        return makeFolders(dest) ? kZipOK : kZipCannotOpen;
    }
    ZIPENTRY ze;
    // Get() supplies the times for the end. It must come before openEntry(), because it closes
    // whatever entry is open. Both come before the target is created, so a bad header or a
    // rejected password leaves an existing file untouched.
    ZRESULT r = Get(index, &ze);
    if (r == kZipOK) {
        r = openEntry(index);
    }
    if (r != kZipOK) {
        closeEntry();
        return r;
    }
    const size_t slash = dest.rfind('/');
    FILE* out = nullptr;
    // A file directly under '/' or without any folder part has no parent to create.
    if ((slash == std::string::npos || slash == 0 || makeFolders(dest.substr(0, slash)))) {
        out = std::fopen(dest.c_str(), "wb");
    }
    if (!out) {
        closeEntry();
        return kZipCannotOpen;
    }
    r = pump(out);
    // fclose comes first in the condition so that it runs whatever pump() answered. It can also
    // reveal that buffered data did not reach the disk.
    if (std::fclose(out) != 0 && r == kZipOK) {
        r = kZipWriteFailed;
    }
    if (r != kZipOK) {
        unlink(dest.c_str()); // no damaged or partial file is left behind
        return r;
    }
    // Set after closing, since writing out buffered data would change the modification time again.
    // The result is ignored: a file with its contents intact counts as extracted even if its times
    // could not be set.
    const struct timespec times[2] = {{ze.atime, 0}, {ze.mtime, 0}};
    utimensat(AT_FDCWD, dest.c_str(), times, 0);
    return kZipOK;
}

// The kind selects a path, a stream or a memory buffer as the target; `len` matters for memory
// alone.
ZRESULT TUnzip::Unzip(int index, void* target, unsigned len, int kind)
{
    if (index < 0 || static_cast<uint32_t>(index) >= count_ || !target) {
        return kZipBadArguments;
    }
    if (static_cast<size_t>(index) >= entries_.size()) {
        return kZipCorrupt;
    }
    if (kind == kSourcePath) {
        return unzipToFile(index, static_cast<const char*>(target));
    }
    const CentralEntry& e = entries_[static_cast<size_t>(index)];
    const bool folderEntry = !e.rawName.empty() && isSeparator(e.rawName.back());
    if (kind == kSourceStream) {
        return folderEntry ? kZipOK : unzipToStream(index, static_cast<FILE*>(target));
    }
    if (len == 0) {
        return kZipBadArguments;
    }
    if (folderEntry) {
        return kZipOK;
    }
    // A memory read continues where the last call for the same index stopped. An entry of 250
    // bytes read with a 100-byte buffer answers kZipMoreData twice and kZipOK for the last 50. The
    // number of bytes delivered is not returned, so the caller works it out from the uncompressed
    // size.
    if (state_.index != index) {
        const ZRESULT r = openEntry(index);
        if (r != kZipOK) {
            closeEntry();
            return r;
        }
    }
    size_t got = 0;
    const ZRESULT r = readEntry(static_cast<uint8_t*>(target), len, &got);
    // Closing at the end or on an error makes the next call for this index start from the
    // beginning.
    if (r != kZipOK || state_.finished) {
        closeEntry();
        return r;
    }
    return kZipMoreData;
}

// The folder is neither checked nor created here; extraction makes the missing ones. An empty text
// becomes "/".
ZRESULT TUnzip::SetUnzipBaseDir(const char* folder)
{
    baseDir_ = folder;
    if (baseDir_.empty() || !isSeparator(baseDir_.back())) {
        baseDir_ += '/';
    }
    return kZipOK;
}

// Shared by the three ways to open. A handle exists only for an archive that opened; on failure
// deleting the reader also closes a file it opened itself.
HZIP openZip(void* source, unsigned len, int kind, const char* password)
{
    TUnzip* unzip = new TUnzip(password);
    const ZRESULT r = unzip->Open(source, len, kind);
    gLastResultU = r;
    if (r != kZipOK) {
        delete unzip;
        return nullptr;
    }
    return new QVZipHandle{kZipHandleReader, unzip};
}

// The handle's kind tells what its archive pointer refers to, so it is tested before the cast.
ZRESULT readerOf(HZIP zip, TUnzip** out)
{
    if (!zip) {
        return kZipBadArguments;
    }
    if (zip->kind != kZipHandleReader) {
        return kZipWrongHandleKind;
    }
    *out = static_cast<TUnzip*>(zip->archive);
    return kZipOK;
}

// Stores the result for the calling thread, where FormatZipMessageU() can pick it up, and hands it
// on.
ZRESULT remember(ZRESULT r)
{
    gLastResultU = r;
    return r;
}

} // namespace

HZIP OpenZip(const char* path, const char* password)
{
    if (!path) {
        gLastResultU = kZipBadArguments;
        return nullptr;
    }
    // The cast only fits the shared parameter type; Open() passes the path to fopen and does not
    // modify it.
    return openZip(const_cast<char*>(path), 0, TUnzip::kSourcePath, password);
}

HZIP OpenZip(void* buffer, unsigned len, const char* password)
{
    if (!buffer || len == 0) {
        gLastResultU = kZipBadArguments;
        return nullptr;
    }
    return openZip(buffer, len, TUnzip::kSourceMemory, password);
}

// The archive is taken to start at the stream's current position. The stream must stay open as
// long as the handle is used, and it remains the caller's to close.
HZIP OpenZipHandle(FILE* stream, const char* password)
{
    if (!stream) {
        gLastResultU = kZipBadArguments;
        return nullptr;
    }
    return openZip(stream, 0, TUnzip::kSourceStream, password);
}

ZRESULT GetZipItem(HZIP zip, int index, ZIPENTRY* entry)
{
    TUnzip* u = nullptr;
    ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        r = entry ? u->Get(index, entry) : kZipBadArguments;
    }
    return remember(r);
}

ZRESULT FindZipItem(HZIP zip, const char* name, bool ignoreCase, int* index, ZIPENTRY* entry)
{
    TUnzip* u = nullptr;
    ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        r = (name && index && entry) ? u->Find(name, ignoreCase, index, entry) : kZipBadArguments;
    }
    return remember(r);
}

ZRESULT UnzipItem(HZIP zip, int index, const char* path)
{
    TUnzip* u = nullptr;
    ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        // A null path is refused inside Unzip(), after the index range is checked in the same
        // condition.
        r = u->Unzip(index, const_cast<char*>(path), 0, TUnzip::kSourcePath);
    }
    return remember(r);
}

ZRESULT UnzipItemHandle(HZIP zip, int index, FILE* stream)
{
    TUnzip* u = nullptr;
    ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        r = u->Unzip(index, stream, 0, TUnzip::kSourceStream);
    }
    return remember(r);
}

// kZipMoreData is a normal answer here: call again with the same index for the next piece.
ZRESULT UnzipItem(HZIP zip, int index, void* buffer, unsigned len)
{
    TUnzip* u = nullptr;
    ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        r = u->Unzip(index, buffer, len, TUnzip::kSourceMemory);
    }
    return remember(r);
}

ZRESULT SetUnzipBaseDir(HZIP zip, const char* folder)
{
    TUnzip* u = nullptr;
    ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        r = folder ? u->SetUnzipBaseDir(folder) : kZipBadArguments;
    }
    return remember(r);
}

// Frees both the reader and the handle, so the pointer must not be used afterwards. A handle of
// another kind is left alone and answers kZipWrongHandleKind.
ZRESULT CloseZipU(HZIP zip)
{
    TUnzip* u = nullptr;
    const ZRESULT r = readerOf(zip, &u);
    if (r == kZipOK) {
        delete u;
        delete zip;
    }
    return remember(r);
}

bool IsZipHandleU(HZIP zip)
{
    return zip && zip->kind == kZipHandleReader;
}

unsigned FormatZipMessageU(ZRESULT code, char* buffer, unsigned size)
{
    // Code 1 stands for the last result recorded on the calling thread; results from other threads
    // are not seen.
    if (code == 1) {
        code = gLastResultU;
    }
    return qvZipFormatMessage(code, true, buffer, size);
}

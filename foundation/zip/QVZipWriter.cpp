// The archive writer behind the zip handle API: local headers, data (deflated with zlib's raw
// DEFLATE at level 8, or stored), data descriptors, the central directory and the end record,
// laid out as the PKWARE application note describes.
#include "foundation/zip/QVZip.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// The format's own widths (no ZIP64 records are written).
constexpr uint32_t kFormatMaxEntries = 0xFFFF;
// Both limits are atomics because the test hook may lower them while other threads are adding
// entries. They are process-wide and read afresh at each check, so a change also reaches archives
// that are already open.
constexpr uint64_t kFormatMaxOffset = 0xFFFFFFFFull;
std::atomic<uint32_t> gMaxEntries{kFormatMaxEntries};
std::atomic<uint64_t> gMaxOffset{kFormatMaxOffset};

// The last result of a handle operation of this half on the calling thread: workers packaging
// at once each read their own.
thread_local ZRESULT gLastResultZ = kZipOK;

constexpr size_t kBufferSize = 16384;
// Longer names are cut to this many bytes. The header arrays in putlocal and putcentral reserve
// one byte more, for the '/' that Add may append to a folder's name.
constexpr size_t kMaxNameLength = 1023;
// Goes into the first local header as the uncompressed size when a stream's length is not known
// beforehand.
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
constexpr uint64_t kLocalHeaderSize = 30;
// 4 bytes of field id and length, 1 byte of flags and three 4-byte times: 4 + 1 + 12 = 17. The
// central form carries one time only: 4 + 1 + 4 = 9.
constexpr uint64_t kLocalExtraSize = 17;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kCentralExtraSize = 9;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kDescriptorSize = 16;
constexpr uint64_t kEncryptionHeaderSize = 12;
constexpr uint16_t kVersionMadeBy = 0x0B17;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kFlagEncrypted = 1;
constexpr uint16_t kFlagMaximumCompression = 2; // what level 8 sets in the flags
constexpr uint16_t kFlagDescriptor = 8;
constexpr uint32_t kAttributesNotAFile = 0x80000000u;
// The value externalAttributes would compute for a directory of mode 0700: 0x41C0 in the upper
// half and the DOS directory bit 0x10 below.
constexpr uint32_t kAttributesFolder = 0x41C00010u;
constexpr int kCompressionLevel = kZipDeflateLevel;

// Tells Add how to interpret its untyped source pointer: a FILE*, a path, a memory block, nothing
// (folder) or a DeflatedSource.
enum SourceKind {
    kSourceStream = 1,
    kSourcePath = 2,
    kSourceMemory = 3,
    kSourceFolder = 4,
    kSourceDeflated = 5,
};

// A file deflated ahead of its entry.
struct DeflatedSource {
    // Borrowed: it has to stay valid only while the Add call that receives it runs.
    const ZipDeflatedFile* file;
};
enum OutputKind { kOutputStream = 1, kOutputPath = 2, kOutputMemory = 3 };

// Writes the low 16 bits, least significant byte first, whatever the host's byte order. Higher
// bits are dropped, so callers must have checked the range before.
void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// DOS date and time of a Unix time taken in UTC; years outside 1980-2107 wrap in the 7-bit field.
void filetime2dosdatetime(time_t t, uint16_t* date, uint16_t* time)
{
    struct tm tm;
    if (!gmtime_r(&t, &tm)) {
        *date = (1 << 5) | 1; // 1980-01-01
        *time = 0;
        return;
    }
    // Date packs year - 1980, month and day as 7, 4 and 5 bits; time packs hours, minutes and half
    // seconds as 5, 6 and 5. Example: 2024-03-15 13:45:30 gives 44 * 512 + 3 * 32 + 15 = 0x586F
    // and 13 * 2048 + 45 * 32 + 15 = 0x6DAF. An odd second is lost to the halving.
    const uint32_t d = static_cast<uint32_t>(tm.tm_year - 80) * 512u +
                       static_cast<uint32_t>(tm.tm_mon + 1) * 32u +
                       static_cast<uint32_t>(tm.tm_mday);
    const uint32_t h = static_cast<uint32_t>(tm.tm_hour) * 2048u +
                       static_cast<uint32_t>(tm.tm_min) * 32u +
                       static_cast<uint32_t>(tm.tm_sec) / 2u;
    *date = static_cast<uint16_t>(d & 0xFFFF);
    *time = static_cast<uint16_t>(h & 0xFFFF);
}

time_t GetNow(uint16_t* date, uint16_t* time)
{
    const time_t now = std::time(nullptr);
    filetime2dosdatetime(now, date, time);
    return now;
}

// True for the extensions of data that is already compressed; such entries are stored.
bool HasZipSuffix(const std::string& name)
{
    // Only the last extension counts: "a.tar.gz" is looked up as ".gz" and stored, while
    // "a.zip.txt" is deflated.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    static const char* const kSuffixes[] = {".Z",   ".zip", ".zoo", ".arc",
                                            ".lzh", ".arj", ".gz",  ".tgz"};
    const char* ext = name.c_str() + dot;
    for (const char* suffix : kSuffixes) {
        size_t i = 0;
        for (; ext[i] && suffix[i]; i++) {
            const char a =
                (ext[i] >= 'A' && ext[i] <= 'Z') ? static_cast<char>(ext[i] + 32) : ext[i];
            const char b = (suffix[i] >= 'A' && suffix[i] <= 'Z')
                               ? static_cast<char>(suffix[i] + 32)
                               : suffix[i];
            if (a != b) {
                break;
            }
        }
        // Both strings must end together, so ".gzip" does not match ".gz" although it begins with
        // it. Case is ignored for ASCII letters only, independent of the locale.
        if (!ext[i] && !suffix[i]) {
            return true;
        }
    }
    return false;
}

// The stream's position when it is a regular file (or another kind with bit 15 of its mode),
// else -1: the stream cannot seek.
int64_t GetFilePosZ(FILE* f)
{
    struct stat st;
    const int fd = fileno(f);
    if (fd < 0 || fstat(fd, &st) != 0 || !(st.st_mode & 0x8000)) {
        return -1;
    }
    const long pos = std::ftell(f);
    return pos < 0 ? -1 : pos;
}

// The Unix mode goes into the upper 16 bits, DOS attributes into the lower: 0x10 for a directory,
// 1 for read-only when the owner may not write. Mode 0100644 gives 0x81A40000, and 0100444 gives
// 0x81240001.
uint32_t externalAttributes(mode_t mode)
{
    uint32_t attr = static_cast<uint32_t>(mode) << 16;
    if (S_ISDIR(mode)) {
        attr |= 0x10;
    }
    if (!(mode & S_IWUSR)) {
        attr |= 1;
    }
    return attr;
}

// What the central directory needs to know about an entry. Add fills it, writes the local header
// from it, corrects it once the data has gone out and keeps it until AddCentral writes the
// directory at the end.
struct ZipEntryRecord {
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint32_t externalAttributes;
    uint32_t offset; // of the local header, as written into the central header
    int32_t mtime;
    int32_t atime;
    int32_t ctime;
    std::string name;
};

// One archive under construction. Create binds the output once, Add appends entries one after the
// other, and AddCentral, reached through Close or GetMemory, ends it. An output failure latches in
// oerr_ and blocks further entries, while a source that fails to open or read leaves the archive
// usable if its partial entry can be removed. There is no locking, so calls on one archive must
// not overlap.
class TZip {
public:
    explicit TZip(const char* password)
        : password_(password ? password : ""), hasPassword_(password && *password)
    { }
    ~TZip();
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    ZRESULT Create(void* target, unsigned size, int kind);
    ZRESULT Add(const char* name, void* source, unsigned size, int kind);
    ZRESULT AddCentral();
    ZRESULT Close();
    ZRESULT GetMemory(void** buffer, unsigned long* len);

private:
    ZRESULT open_file(const char* path);
    ZRESULT open_handle(FILE* f, unsigned len);
    ZRESULT open_mem(void* data, unsigned len);
    ZRESULT open_dir();
    ZRESULT open_deflated(const DeflatedSource* source);
    int64_t read(uint8_t* buffer, size_t size);
    bool write(const void* data, size_t len);
    ZRESULT oseek(uint64_t position);
    ZRESULT istore(uint64_t dataStart);
    ZRESULT ideflate(uint64_t dataStart);
    // Copies data deflated beforehand, with the size and CRC found then.
    ZRESULT iprecompressed(uint64_t dataStart);
    void iclose();
    bool dataTooLarge(uint64_t dataStart, uint64_t produced) const;
    void discardEntry(uint64_t offset);
    bool putlocal(const ZipEntryRecord& e);
    bool putcentral(const ZipEntryRecord& e);
    bool putend(uint32_t count, uint64_t size, uint64_t offset);
    bool putextended(const ZipEntryRecord& e);

    // Output.
    std::string password_;
    // An empty password counts as none, so such an archive is written unencrypted.
    bool hasPassword_;
    bool bound_ = false;
    FILE* out_ = nullptr;
    bool ownsOut_ = false;
    uint8_t* mem_ = nullptr;
    uint64_t memSize_ = 0;
    // The physical write position in the caller's buffer. It differs from written_ while data is
    // going out or a local header is being rewritten.
    uint64_t memPos_ = 0;
    bool isMemory_ = false;
    bool canSeek_ = false;
    // Where the archive begins in the output stream. Offsets recorded in headers include it, so an
    // archive appended after other data is addressed from the beginning of the file. It stays 0
    // for memory and for outputs that cannot seek.
    uint64_t start_ = 0;
    // Length of the archive so far, counted from start_. write() does not advance it; its callers
    // do after success, which lets Add rewrite a header without disturbing the count.
    uint64_t written_ = 0;
    // The first failed write sets this and later ones leave it alone, though a failing oseek
    // replaces it. Nothing resets it, so Add answers kZipPreviousError from then on.
    ZRESULT oerr_ = kZipOK;
    bool hasPutCentral_ = false;
    bool encrypting_ = false;
    QVZipKeys keys_{};
    // Holds the encrypted copy, so that write() never alters the data it is given.
    std::vector<uint8_t> scratch_;
    std::vector<ZipEntryRecord> entries_;
    // Created for the first deflated entry and reset for each later one, which saves allocating
    // zlib's state again.
    z_stream* deflater_ = nullptr;

    // The entry being added.
    uint32_t attributes_ = 0;
    time_t atime_ = 0, mtime_ = 0, ctime_ = 0;
    uint16_t dosDate_ = 0, dosTime_ = 0;
    bool sizeKnown_ = false;
    // The size announced by the source, used for the first header and the limit checks. bytesRead_
    // is what really came out of it and goes into the final record.
    uint64_t expectedSize_ = 0;
    uint64_t bytesRead_ = 0;
    uint32_t crc_ = 0;
    FILE* in_ = nullptr;
    bool ownsIn_ = false;
    const uint8_t* inMem_ = nullptr;
    uint64_t inLen_ = 0;
    uint64_t inPos_ = 0;
    bool readError_ = false;
    uint64_t compressedSize_ = 0;
    // Set only during the Add of a file deflated beforehand; it is what makes Add choose
    // iprecompressed.
    const ZipDeflatedFile* predeflated_ = nullptr;

    uint8_t buffer_[kBufferSize];
    uint8_t deflated_[kBufferSize];
};

// Releases resources without ending the archive: no central directory is written here. Close has
// already cleared out_ by the time CloseZipZ deletes the object, so the file is not closed twice.
TZip::~TZip()
{
    iclose();
    if (deflater_) {
        deflateEnd(deflater_);
        delete deflater_;
    }
    if (ownsOut_ && out_) {
        std::fclose(out_);
    }
}

ZRESULT TZip::Create(void* target, unsigned size, int kind)
{
    if (bound_) {
        return kZipNotInitialised;
    }
    if (kind == kOutputStream) {
        if (!target) {
            return kZipBadArguments;
        }
        out_ = static_cast<FILE*>(target);
    } else if (kind == kOutputPath) {
        if (!target) {
            return kZipBadArguments;
        }
        out_ = std::fopen(static_cast<const char*>(target), "wb");
        if (!out_) {
            return kZipCannotOpen;
        }
        ownsOut_ = true;
    } else if (kind == kOutputMemory) {
        if (size == 0) {
            return kZipMemoryTooSmall;
        }
        if (!target) {
            return kZipBadArguments;
        }
        mem_ = static_cast<uint8_t*>(target);
        memSize_ = size;
        isMemory_ = true;
        // Memory can always be repositioned, and start_ stays 0. The return below skips the stream
        // position query, since there is no out_ here.
        canSeek_ = true;
        bound_ = true;
        return kZipOK;
    } else {
        return kZipBadArguments;
    }
    // A caller's stream need not be at its beginning; its position becomes the base of all
    // offsets. A pipe gives -1, which makes entries end in data descriptors instead of corrected
    // headers.
    const int64_t pos = GetFilePosZ(out_);
    canSeek_ = pos >= 0;
    start_ = pos >= 0 ? static_cast<uint64_t>(pos) : 0;
    bound_ = true;
    return kZipOK;
}

ZRESULT TZip::open_file(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        return kZipCannotOpen;
    }
    const ZRESULT r = open_handle(f, 0);
    if (r != kZipOK) {
        std::fclose(f);
        return r;
    }
    // Ownership is taken only after success. On failure open_handle has not stored the stream in
    // in_, so the fclose above is the only one.
    ownsIn_ = true;
    return kZipOK;
}

ZRESULT TZip::open_handle(FILE* f, unsigned len)
{
    if (!f) {
        return kZipBadArguments;
    }
    struct stat st;
    const int fd = fileno(f);
    // For a regular file the length comes from the file itself, len is ignored and reading starts
    // at byte 0 wherever the caller had left the stream. Any other stream is read from where it
    // stands, and a len of 0 means its size is unknown.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        attributes_ = externalAttributes(st.st_mode);
        sizeKnown_ = true;
        expectedSize_ = static_cast<uint64_t>(st.st_size);
        mtime_ = st.st_mtime;
        atime_ = st.st_atime;
        ctime_ = st.st_ctime;
        filetime2dosdatetime(mtime_, &dosDate_, &dosTime_);
        if (std::fseek(f, 0, SEEK_SET) != 0) {
            return kZipCannotOpen;
        }
    } else {
        attributes_ = kAttributesNotAFile;
        sizeKnown_ = len != 0;
        expectedSize_ = len;
        mtime_ = atime_ = ctime_ = GetNow(&dosDate_, &dosTime_);
    }
    in_ = f;
    return kZipOK;
}

ZRESULT TZip::open_mem(void* data, unsigned len)
{
    // An empty block is refused, unlike an empty file, which makes a valid entry.
    if (!data || len == 0) {
        return kZipBadArguments;
    }
    // The bytes are not copied; they are read during this Add only, and iclose drops the pointer.
    inMem_ = static_cast<const uint8_t*>(data);
    inLen_ = len;
    inPos_ = 0;
    attributes_ = kAttributesNotAFile;
    sizeKnown_ = true;
    expectedSize_ = len;
    mtime_ = atime_ = ctime_ = GetNow(&dosDate_, &dosTime_);
    return kZipOK;
}

ZRESULT TZip::open_deflated(const DeflatedSource* source)
{
    if (!source || !source->file || !source->file->ok) {
        return kZipBadArguments;
    }
    // The attributes and times the entry would get from the file itself.
    attributes_ = externalAttributes(static_cast<mode_t>(source->file->mode));
    mtime_ = static_cast<time_t>(source->file->mtime);
    atime_ = static_cast<time_t>(source->file->atime);
    ctime_ = static_cast<time_t>(source->file->ctime);
    filetime2dosdatetime(mtime_, &dosDate_, &dosTime_);
    sizeKnown_ = true;
    expectedSize_ = source->file->size;
    predeflated_ = source->file;
    return kZipOK;
}

ZRESULT TZip::open_dir()
{
    attributes_ = kAttributesFolder;
    sizeKnown_ = true;
    expectedSize_ = 0;
    mtime_ = atime_ = ctime_ = GetNow(&dosDate_, &dosTime_);
    return kZipOK;
}

// Next chunk of input; -1 when the input could not be read.
int64_t TZip::read(uint8_t* buffer, size_t size)
{
    size_t got = 0;
    if (inMem_) {
        const uint64_t left = inLen_ - inPos_;
        got = left < size ? static_cast<size_t>(left) : size;
        std::memcpy(buffer, inMem_ + inPos_, got);
        inPos_ += got;
    } else if (in_) {
        // A short read alone is normal at the end of the input; ferror tells a failure from it.
        // Bytes that arrived together with an error are not counted, since the whole entry is
        // given up.
        got = std::fread(buffer, 1, size, in_);
        if (got < size && std::ferror(in_)) {
            readError_ = true;
            return -1;
        }
    }
    // CRC and count cover the plain bytes, before compression and encryption, as the headers
    // require. At the end of input got is 0 and neither changes.
    crc_ = static_cast<uint32_t>(crc32(crc_, buffer, static_cast<uInt>(got)));
    bytesRead_ += got;
    return static_cast<int64_t>(got);
}

// Ends the current source, closing it only if open_file opened it; calling it again does nothing.
// Clearing inMem_ matters because read() looks there first, and a stale pointer would hide the
// next entry's file.
void TZip::iclose()
{
    predeflated_ = nullptr;
    if (in_ && ownsIn_) {
        std::fclose(in_);
    }
    in_ = nullptr;
    ownsIn_ = false;
    inMem_ = nullptr;
}

// Every failed write latches its code: the archive can no longer be trusted.
bool TZip::write(const void* data, size_t len)
{
    if (len == 0) {
        return true;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The keys advance with every byte encrypted, so data must pass here exactly once and in
    // order. Rewriting an encrypted part later would not give the same bytes.
    if (encrypting_) {
        if (scratch_.size() < len) {
            scratch_.resize(len);
        }
        for (size_t i = 0; i < len; i++) {
            scratch_[i] = keys_.encrypt(p[i]);
        }
        p = scratch_.data();
    }
    if (isMemory_) {
        // The last byte of the caller's buffer is never used.
        if (memPos_ + len >= memSize_) {
            if (!oerr_) {
                oerr_ = kZipMemoryTooSmall;
            }
            return false;
        }
        std::memcpy(mem_ + memPos_, p, len);
        memPos_ += len;
        return true;
    }
    if (!out_ || std::fwrite(p, 1, len, out_) != len) {
        if (!oerr_) {
            oerr_ = kZipWriteFailed;
        }
        return false;
    }
    return true;
}

// Moves to a position counted from the archive's beginning; start_ is added for files here, so
// callers pass the same units as written_. Every failure latches, because the next write would
// land in the wrong place.
ZRESULT TZip::oseek(uint64_t position)
{
    if (!canSeek_) {
        oerr_ = kZipCannotSeek;
        return oerr_;
    }
    if (isMemory_) {
        if (position >= memSize_) {
            oerr_ = kZipMemoryTooSmall;
            return oerr_;
        }
        memPos_ = position;
        return kZipOK;
    }
    const uint64_t target = start_ + position;
    // A larger value would turn negative when converted to off_t.
    if (target > static_cast<uint64_t>(INT64_MAX) ||
        fseeko(out_, static_cast<off_t>(target), SEEK_SET) != 0) {
        oerr_ = kZipCannotSeek;
        return oerr_;
    }
    return kZipOK;
}

// True when data of this length, starting at dataStart, would push a size or an offset past
// the format's widths.
bool TZip::dataTooLarge(uint64_t dataStart, uint64_t produced) const
{
    const uint64_t limit = gMaxOffset.load();
    // The 12 encryption bytes are counted for plain entries too, and room is kept for a descriptor
    // that may not be written. Example: with a limit of 1000, start_ 0 and data at 100, 884
    // produced bytes pass (100 + 884 + 16 = 1000) and 885 do not.
    return bytesRead_ > limit || produced + kEncryptionHeaderSize > limit ||
           start_ + dataStart + produced + kDescriptorSize > limit;
}

ZRESULT TZip::istore(uint64_t dataStart)
{
    for (;;) {
        const int64_t n = read(buffer_, kBufferSize);
        if (n < 0) {
            return kZipReadFailed;
        }
        if (n == 0) {
            return kZipOK;
        }
        if (!write(buffer_, static_cast<size_t>(n))) {
            return oerr_;
        }
        // Counts the data alone; Add puts the 12 encryption bytes on top when it fills in the
        // final sizes.
        compressedSize_ += static_cast<uint64_t>(n);
        // Checked after each chunk because a source may yield more than it announced. The entry
        // may overshoot by one chunk, which Add then takes out again through discardEntry.
        if (dataTooLarge(dataStart, compressedSize_)) {
            return kZipWriteFailed;
        }
    }
}

ZRESULT TZip::ideflate(uint64_t dataStart)
{
    if (!deflater_) {
        deflater_ = new z_stream();
        if (deflateInit2(deflater_, kCompressionLevel, Z_DEFLATED, -MAX_WBITS, kZipDeflateMemLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            delete deflater_;
            deflater_ = nullptr;
            return kZipWriteFailed;
        }
    } else if (deflateReset(deflater_) != Z_OK) {
        return kZipWriteFailed;
    }
    bool finished = false;
    while (!finished) {
        const int64_t n = read(buffer_, kBufferSize);
        if (n < 0) {
            return kZipReadFailed;
        }
        // Only an empty read ends the stream. A file of 40,000 bytes is fed as 16384, 16384 and
        // 7232 bytes without flushing, then once with Z_FINISH and no input. ZipDeflateFile must
        // keep the same pattern for its bytes to be equal.
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        deflater_->next_in = buffer_;
        deflater_->avail_in = static_cast<uInt>(n);
        // Repeats while the output buffer comes back full, since zlib may then hold more. Space
        // left over means the input is used up. A call that finds nothing to do answers
        // Z_BUF_ERROR, which is harmless, so only Z_STREAM_ERROR counts as failure.
        do {
            deflater_->next_out = deflated_;
            deflater_->avail_out = kBufferSize;
            const int ret = deflate(deflater_, flush);
            if (ret == Z_STREAM_ERROR) {
                return kZipWriteFailed;
            }
            const size_t have = kBufferSize - deflater_->avail_out;
            if (!write(deflated_, have)) {
                return oerr_;
            }
            compressedSize_ += have;
            if (ret == Z_STREAM_END) {
                finished = true;
            }
        } while (deflater_->avail_out == 0);
        if (dataTooLarge(dataStart, compressedSize_)) {
            return kZipWriteFailed;
        }
    }
    return kZipOK;
}

ZRESULT TZip::iprecompressed(uint64_t dataStart)
{
    const ZipDeflatedFile& f = *predeflated_;
    // Stands in for what read() would have gathered, so Add completes the headers the same way as
    // for a file it read itself.
    bytesRead_ = f.size;
    crc_ = f.crc;
    // The full length is known here, so an entry that is too large is refused before any of its
    // data goes out.
    if (dataTooLarge(dataStart, f.data.size())) {
        return kZipWriteFailed;
    }
    if (!write(f.data.data(), f.data.size())) {
        return oerr_;
    }
    compressedSize_ = f.data.size();
    return kZipOK;
}

// Takes a failed entry back out of the output so that the archive stays whole; an output that
// cannot seek latches the failure instead.
void TZip::discardEntry(uint64_t offset)
{
    // After a failed write the state of the output is unknown, and the latched code already blocks
    // further entries.
    if (oerr_) {
        return;
    }
    if (isMemory_) {
        memPos_ = offset;
        written_ = offset;
        return;
    }
    // The order matters: buffered bytes must reach the file before it is cut, or a later flush
    // would write them back behind the cut. The seek then puts the stream at the new end, where
    // the next local header goes.
    if (canSeek_ && std::fflush(out_) == 0 &&
        ftruncate(fileno(out_), static_cast<off_t>(start_ + offset)) == 0 &&
        oseek(offset) == kZipOK) {
        written_ = offset;
        return;
    }
    if (!oerr_) {
        oerr_ = kZipWriteFailed;
    }
}

// May run twice for one entry: first with provisional values, then over the same place with the
// final ones. Both runs have the same length because the name and the extra field's size do not
// change between them.
bool TZip::putlocal(const ZipEntryRecord& e)
{
    uint8_t h[kLocalHeaderSize + kMaxNameLength + 1 + kLocalExtraSize];
    put32(h, 0x04034b50);
    put16(h + 4, kVersionNeeded);
    put16(h + 6, e.flags);
    put16(h + 8, e.method);
    put16(h + 10, e.dosTime);
    put16(h + 12, e.dosDate);
    put32(h + 14, e.crc);
    put32(h + 18, e.compressedSize);
    put32(h + 22, e.uncompressedSize);
    put16(h + 26, static_cast<uint32_t>(e.name.size()));
    put16(h + 28, kLocalExtraSize);
    std::memcpy(h + kLocalHeaderSize, e.name.data(), e.name.size());
    uint8_t* x = h + kLocalHeaderSize + e.name.size();
    put16(x, 0x5455);
    put16(x + 2, 13);
    x[4] = 7; // modification, access and change times follow
    put32(x + 5, static_cast<uint32_t>(e.mtime));
    put32(x + 9, static_cast<uint32_t>(e.atime));
    put32(x + 13, static_cast<uint32_t>(e.ctime));
    return write(h, kLocalHeaderSize + e.name.size() + kLocalExtraSize);
}

bool TZip::putextended(const ZipEntryRecord& e)
{
    uint8_t d[kDescriptorSize];
    put32(d, 0x08074b50);
    put32(d + 4, e.crc);
    put32(d + 8, e.compressedSize);
    put32(d + 12, e.uncompressedSize);
    return write(d, sizeof d);
}

// Repeats the local header's facts and adds the attributes and the local header's offset. The
// three zeros are comment length, disk number and internal attributes.
bool TZip::putcentral(const ZipEntryRecord& e)
{
    uint8_t h[kCentralHeaderSize + kMaxNameLength + 1 + kCentralExtraSize];
    put32(h, 0x02014b50);
    put16(h + 4, kVersionMadeBy);
    put16(h + 6, kVersionNeeded);
    put16(h + 8, e.flags);
    put16(h + 10, e.method);
    put16(h + 12, e.dosTime);
    put16(h + 14, e.dosDate);
    put32(h + 16, e.crc);
    put32(h + 20, e.compressedSize);
    put32(h + 24, e.uncompressedSize);
    put16(h + 28, static_cast<uint32_t>(e.name.size()));
    put16(h + 30, kCentralExtraSize);
    put16(h + 32, 0);
    put16(h + 34, 0);
    put16(h + 36, 0);
    put32(h + 38, e.externalAttributes);
    put32(h + 42, e.offset);
    std::memcpy(h + kCentralHeaderSize, e.name.data(), e.name.size());
    uint8_t* x = h + kCentralHeaderSize + e.name.size();
    put16(x, 0x5455);
    put16(x + 2, 5);
    x[4] = 7; // as in the local field, though only the modification time follows
    put32(x + 5, static_cast<uint32_t>(e.mtime));
    return write(h, kCentralHeaderSize + e.name.size() + kCentralExtraSize);
}

bool TZip::putend(uint32_t count, uint64_t size, uint64_t offset)
{
    // Disk numbers and comment length stay zero. The count fits its 16 bits because Add refuses
    // entries beyond gMaxEntries.
    uint8_t h[kEndRecordSize] = {};
    put32(h, 0x06054b50);
    put16(h + 8, count);
    put16(h + 10, count);
    put32(h + 12, static_cast<uint32_t>(size));
    put32(h + 16, static_cast<uint32_t>(offset));
    return write(h, sizeof h);
}

// Writes a provisional local header, the data, then the truth about it: either by rewriting that
// header or by a descriptor behind the data. The record joins entries_ only at the very end, so an
// entry that failed never appears in the central directory.
ZRESULT TZip::Add(const char* name, void* source, unsigned size, int kind)
{
    if (oerr_) {
        return kZipPreviousError;
    }
    if (hasPutCentral_) {
        return kZipAlreadyEnded;
    }
    if (!name) {
        return kZipBadArguments;
    }
    std::string entryName(name, strnlen(name, kMaxNameLength));
    if (entryName.empty()) {
        return kZipBadArguments;
    }
    for (char& c : entryName) {
        // The format separates path parts with '/', so backslashes are turned into it.
        if (c == '\\') {
            c = '/';
        }
    }
    const bool folder = kind == kSourceFolder;
    if (folder && entryName.back() != '/') {
        entryName += '/';
    }
    if (entries_.size() >= gMaxEntries.load()) {
        return kZipWriteFailed;
    }

    // Reset for each entry; the size, attributes and times are set anew by whichever open function
    // runs below.
    bytesRead_ = 0;
    crc_ = 0;
    compressedSize_ = 0;
    readError_ = false;
    ZRESULT r;
    switch (kind) {
    case kSourceStream:
        r = open_handle(static_cast<FILE*>(source), size);
        break;
    case kSourcePath:
        r = source ? open_file(static_cast<const char*>(source)) : kZipBadArguments;
        break;
    case kSourceMemory:
        r = open_mem(source, size);
        break;
    case kSourceFolder:
        r = open_dir();
        break;
    case kSourceDeflated:
        r = open_deflated(static_cast<const DeflatedSource*>(source));
        break;
    default:
        r = kZipBadArguments;
        break;
    }
    // No iclose is needed here: an open function that fails leaves no source behind.
    if (r != kZipOK) {
        return r;
    }

    const bool encrypt = hasPassword_ && !folder;
    const uint64_t encryptionBytes = encrypt ? kEncryptionHeaderSize : 0;
    ZipEntryRecord e;
    e.flags = encrypt ? (kFlagDescriptor | kFlagEncrypted) : kFlagDescriptor;
    e.method = (folder || HasZipSuffix(entryName)) ? 0 : 8;
    if (kind == kSourceDeflated && (e.method != 8 || hasPassword_)) {
        // Data deflated beforehand fits only a plain deflated entry.
        iclose();
        return kZipBadArguments;
    }
    e.dosTime = dosTime_;
    e.dosDate = dosDate_;
    e.crc = 0;
    // The compressed size is known in advance only for stored data: 100 bytes with a password give
    // 112. A deflated entry gets 0 for now. Sizes beyond 32 bits are cut by the cast, but the
    // limit check below refuses them before the header is written.
    e.compressedSize =
        (e.method == 0 && sizeKnown_) ? static_cast<uint32_t>(expectedSize_ + encryptionBytes) : 0;
    e.uncompressedSize = sizeKnown_ ? static_cast<uint32_t>(expectedSize_) : kUnknownSize;
    e.externalAttributes = attributes_;
    e.mtime = static_cast<int32_t>(mtime_);
    e.atime = static_cast<int32_t>(atime_);
    e.ctime = static_cast<int32_t>(ctime_);
    e.name = entryName;

    // Refuse what the format cannot describe before writing anything.
    const uint64_t localOffset = written_;
    const uint64_t headerBytes = kLocalHeaderSize + entryName.size() + kLocalExtraSize;
    const uint64_t limit = gMaxOffset.load();
    const uint64_t knownStored = (e.method == 0 && sizeKnown_) ? expectedSize_ : 0;
    // Deflated data counts as 0 here, as its length is unknown; dataTooLarge watches it while it
    // is produced. Example: a deflated "a.txt" needs 30 + 5 + 17 header bytes and 16 for a
    // descriptor, so at least 68 bytes must remain below the limit.
    if ((sizeKnown_ && expectedSize_ > limit) ||
        start_ + localOffset + headerBytes + encryptionBytes + knownStored + kDescriptorSize >
            limit) {
        iclose();
        return kZipWriteFailed;
    }
    e.offset = static_cast<uint32_t>(start_ + localOffset);

    if (!putlocal(e)) {
        iclose();
        return oerr_;
    }
    written_ += headerBytes;

    // Keys start afresh from the password for each entry. Encryption is switched on only now and
    // off right after the data, because the local header and the descriptor must stay readable.
    if (encrypt) {
        keys_.init(password_.c_str());
        uint8_t header[kEncryptionHeaderSize];
        std::random_device random;
        for (size_t i = 0; i + 1 < sizeof header; i++) {
            header[i] = static_cast<uint8_t>(random());
        }
        // The last byte lets a reader check the password. With the descriptor flag set it is the
        // high byte of the DOS time, as the CRC is not known yet: time 0x6DAF gives 0x6D.
        header[sizeof header - 1] = static_cast<uint8_t>(dosTime_ >> 8);
        encrypting_ = true;
        const bool ok = write(header, sizeof header);
        if (!ok) {
            encrypting_ = false;
            iclose();
            return oerr_;
        }
        written_ += kEncryptionHeaderSize;
    }

    if (!folder) {
        // predeflated_ is tested first because such an entry has method 8 too and would otherwise
        // be sent to ideflate without an input.
        r = predeflated_    ? iprecompressed(written_)
            : e.method == 0 ? istore(written_)
                            : ideflate(written_);
    }
    encrypting_ = false;
    iclose();
    if (r != kZipOK) {
        discardEntry(localOffset);
        return r;
    }
    written_ += compressedSize_;
    if (e.method == 8) {
        e.flags |= kFlagMaximumCompression;
    }
    e.crc = crc_;
    e.compressedSize = static_cast<uint32_t>(compressedSize_ + encryptionBytes);
    e.uncompressedSize = static_cast<uint32_t>(bytesRead_);

    // A plain entry in a seekable output gets its local header rewritten with the real CRC and
    // sizes and needs no descriptor. Encrypted entries keep the descriptor even there, since their
    // check byte was chosen for the flag being set.
    if (canSeek_ && !encrypt) {
        if (!(e.flags & kFlagEncrypted)) {
            e.flags &= static_cast<uint16_t>(~(kFlagEncrypted | kFlagDescriptor));
        }
        if (oseek(localOffset) != kZipOK) {
            return oerr_;
        }
        if (!putlocal(e)) {
            return oerr_;
        }
        // Returns to the end of the data; without it the next entry would overwrite this one.
        if (oseek(written_) != kZipOK) {
            return oerr_;
        }
    } else {
        // The local header already went out: only a matching stored size may follow it.
        const uint32_t firstCompressed =
            (e.method == 0 && sizeKnown_) ? static_cast<uint32_t>(expectedSize_ + encryptionBytes)
                                          : 0;
        // A stored entry has no end mark of its own, so the size already sent must be right. If
        // 100 bytes were announced and 90 came, the archive is given up with a latched error. A
        // stored stream of unknown size was announced as 0 and passes only when empty.
        if (e.method == 0 && firstCompressed != e.compressedSize) {
            oerr_ = kZipCannotChange;
            return oerr_;
        }
        // The local header went out without this bit, and the central record must agree with it.
        e.flags &= static_cast<uint16_t>(~kFlagMaximumCompression);
        if (!putextended(e)) {
            return oerr_;
        }
        written_ += kDescriptorSize;
    }
    if (oerr_) {
        return oerr_;
    }
    entries_.push_back(std::move(e));
    return kZipOK;
}

ZRESULT TZip::AddCentral()
{
    if (hasPutCentral_) {
        return kZipOK;
    }
    // Set before writing, so that the directory goes out once: ZipGetMemory followed by CloseZipZ
    // does not append a second one. From here on Add answers kZipAlreadyEnded.
    hasPutCentral_ = true;
    const uint64_t centralStart = written_;
    const uint32_t count = static_cast<uint32_t>(entries_.size());
    for (const ZipEntryRecord& e : entries_) {
        if (!putcentral(e)) {
            entries_.clear();
            return oerr_ ? oerr_ : kZipWriteFailed;
        }
        written_ += kCentralHeaderSize + e.name.size() + kCentralExtraSize;
    }
    entries_.clear();
    // Example: a single "a.txt" with 100 deflated bytes in a new seekable file puts the directory
    // at 52 + 100 = 152. Its size is 46 + 5 + 9 = 60, and with the 22-byte end record the archive
    // is 234 bytes long.
    const uint64_t centralSize = written_ - centralStart;
    if (centralSize > gMaxOffset.load() || start_ + centralStart > gMaxOffset.load()) {
        return kZipWriteFailed;
    }
    if (!putend(count, centralSize, start_ + centralStart)) {
        return oerr_ ? oerr_ : kZipWriteFailed;
    }
    written_ += kEndRecordSize;
    return kZipOK;
}

ZRESULT TZip::Close()
{
    ZRESULT r = AddCentral();
    if (out_) {
        // The result is checked because buffered data may reach the disk only now, so a full disk
        // can first show here. A caller's stream is flushed but left open.
        const bool failed = ownsOut_ ? std::fclose(out_) != 0 : std::fflush(out_) != 0;
        out_ = nullptr;
        ownsOut_ = false;
        if (failed && r == kZipOK) {
            r = kZipWriteFailed;
        }
    }
    // Reports an error latched by an earlier Add even when the directory itself was written
    // without trouble.
    if (r == kZipOK && oerr_) {
        r = oerr_;
    }
    return r;
}

ZRESULT TZip::GetMemory(void** buffer, unsigned long* len)
{
    // Runs before the kind check, so asking a file archive for its memory also ends it for further
    // additions.
    ZRESULT r = AddCentral();
    if (!isMemory_) {
        *buffer = nullptr;
        *len = static_cast<unsigned long>(written_);
        return kZipNotMemoryArchive;
    }
    *buffer = mem_;
    *len = static_cast<unsigned long>(written_);
    if (r == kZipOK && oerr_) {
        r = oerr_;
    }
    return r;
}

HZIP createZip(void* target, unsigned size, int kind, const char* password)
{
    TZip* zip = new TZip(password);
    const ZRESULT r = zip->Create(target, size, kind);
    gLastResultZ = r;
    if (r != kZipOK) {
        // On failure the object goes at once, and its destructor closes nothing that belongs to
        // the caller.
        delete zip;
        return nullptr;
    }
    return new QVZipHandle{kZipHandleWriter, zip};
}

// The writer behind a handle, or the code that refuses the handle.
ZRESULT writerOf(HZIP zip, TZip** out)
{
    if (!zip) {
        return kZipBadArguments;
    }
    if (zip->kind != kZipHandleWriter) {
        return kZipWrongHandleKind;
    }
    *out = static_cast<TZip*>(zip->archive);
    return kZipOK;
}

// All adding functions come through here, so each leaves its result for FormatZipMessageZ, success
// included.
ZRESULT addTo(HZIP zip, const char* name, void* source, unsigned size, int kind)
{
    TZip* z = nullptr;
    ZRESULT r = writerOf(zip, &z);
    if (r == kZipOK) {
        r = z->Add(name, source, size, kind);
    }
    gLastResultZ = r;
    return r;
}

} // namespace

HZIP CreateZip(const char* path, const char* password)
{
    return createZip(const_cast<char*>(path), 0, kOutputPath, password);
}

HZIP CreateZipHandle(FILE* stream, const char* password)
{
    return createZip(stream, 0, kOutputStream, password);
}

HZIP CreateZip(void* buffer, unsigned size, const char* password)
{
    return createZip(buffer, size, kOutputMemory, password);
}

ZRESULT ZipAdd(HZIP zip, const char* name, const char* path)
{
    return addTo(zip, name, const_cast<char*>(path), 0, kSourcePath);
}

ZRESULT ZipAdd(HZIP zip, const char* name, void* data, unsigned len)
{
    return addTo(zip, name, data, len, kSourceMemory);
}

ZRESULT ZipAddHandle(HZIP zip, const char* name, FILE* stream)
{
    return addTo(zip, name, stream, 0, kSourceStream);
}

ZRESULT ZipAddHandle(HZIP zip, const char* name, FILE* stream, unsigned len)
{
    return addTo(zip, name, stream, len, kSourceStream);
}

bool ZipEntryIsStored(const char* name)
{
    return name && HasZipSuffix(name);
}

bool ZipDeflateFile(const char* path, uint64_t maxSize, ZipDeflatedFile* out)
{
    // out must not be null. It is cleared first so that an object used before cannot pass old data
    // off as this file's; after a failure only ok is meaningful.
    out->data.clear();
    out->crc = 0;
    out->size = 0;
    out->ok = false;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        return false;
    }
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    // Taken before the first read, because reading may move the access time that the entry
    // records.
    out->mode = static_cast<uint32_t>(st.st_mode);
    out->atime = static_cast<int64_t>(st.st_atime);
    out->mtime = static_cast<int64_t>(st.st_mtime);
    out->ctime = static_cast<int64_t>(st.st_ctime);
    z_stream z{};
    if (deflateInit2(&z, kCompressionLevel, Z_DEFLATED, -MAX_WBITS, kZipDeflateMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        std::fclose(f);
        return false;
    }
    std::vector<uint8_t> in(kBufferSize);
    uint8_t chunk[kBufferSize];
    bool good = true;
    bool finished = false;
    uLong crc = crc32(0L, Z_NULL, 0);
    // The same feeding as an entry deflated while it is written, so the bytes are the same.
    while (good && !finished) {
        const size_t n = std::fread(in.data(), 1, in.size(), f);
        if (n < in.size() && std::ferror(f)) {
            good = false;
            break;
        }
        out->size += n;
        // Compares the bytes really read rather than the length from fstat, since the file may
        // still be growing.
        if (out->size > maxSize) {
            good = false;
            break;
        }
        crc = crc32(crc, in.data(), static_cast<uInt>(n));
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = chunk;
            z.avail_out = kBufferSize;
            const int ret = deflate(&z, flush);
            if (ret == Z_STREAM_ERROR) {
                good = false;
                break;
            }
            out->data.insert(out->data.end(), chunk, chunk + (kBufferSize - z.avail_out));
            if (ret == Z_STREAM_END) {
                finished = true;
            }
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::fclose(f);
    if (!good) {
        out->data.clear();
        out->data.shrink_to_fit();
        return false;
    }
    out->crc = static_cast<uint32_t>(crc);
    out->ok = true;
    return true;
}

bool ZipReadyFileMatches(ZipReadyFile* ready, const char* path)
{
    struct stat st;
    // The change time is not compared, so a chmod after deflating does not waste the stream: the
    // content is unchanged, and the new mode is picked up below.
    if (!ready || !ready->file.ok || !path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_dev) != ready->device ||
        static_cast<uint64_t>(st.st_ino) != ready->inode ||
        static_cast<uint64_t>(st.st_size) != ready->file.size ||
        static_cast<int64_t>(st.st_mtim.tv_sec) != ready->file.mtime ||
        static_cast<int64_t>(st.st_mtim.tv_nsec) != ready->mtimeNanoseconds) {
        return false;
    }
    ready->file.mode = static_cast<uint32_t>(st.st_mode);
    ready->file.atime = static_cast<int64_t>(st.st_atime);
    ready->file.mtime = static_cast<int64_t>(st.st_mtime);
    ready->file.ctime = static_cast<int64_t>(st.st_ctime);
    return true;
}

ZRESULT ZipAddDeflated(HZIP zip, const char* name, const ZipDeflatedFile& file)
{
    // A local wrapper is enough, as Add has finished with it when addTo returns.
    DeflatedSource source{&file};
    return addTo(zip, name, &source, 0, kSourceDeflated);
}

ZRESULT ZipAddFolder(HZIP zip, const char* name)
{
    return addTo(zip, name, nullptr, 0, kSourceFolder);
}

ZRESULT ZipGetMemory(HZIP zip, void** buffer, unsigned long* len)
{
    TZip* z = nullptr;
    ZRESULT r = writerOf(zip, &z);
    // When the call is refused here, whichever of the two outputs was given is cleared, so the
    // caller does not go on with old values.
    if (r != kZipOK || !buffer || !len) {
        if (buffer) {
            *buffer = nullptr;
        }
        if (len) {
            *len = 0;
        }
        if (r == kZipOK) {
            r = kZipBadArguments;
        }
    } else {
        r = z->GetMemory(buffer, len);
    }
    gLastResultZ = r;
    return r;
}

ZRESULT CloseZipZ(HZIP zip)
{
    TZip* z = nullptr;
    ZRESULT r = writerOf(zip, &z);
    if (r == kZipOK) {
        // The handle is freed whatever Close answers, so it must not be used again even after an
        // error. A handle of the reader half is refused above and left untouched.
        r = z->Close();
        delete z;
        delete zip;
    }
    gLastResultZ = r;
    return r;
}

bool IsZipHandleZ(HZIP zip)
{
    return zip && zip->kind == kZipHandleWriter;
}

unsigned FormatZipMessageZ(ZRESULT code, char* buffer, unsigned size)
{
    if (code == 1) {
        code = gLastResultZ;
    }
    // The reader-only password code has no message in this half and yields the text for an unknown
    // code.
    return qvZipFormatMessage(code, false, buffer, size);
}

void qvZipSetFormatLimitsForTesting(uint32_t maxEntries, uint64_t maxOffset)
{
    gMaxEntries = maxEntries ? maxEntries : kFormatMaxEntries;
    gMaxOffset = maxOffset ? maxOffset : kFormatMaxOffset;
}

#pragma once
// Deflates a file while its writer is still appending to it, so that a large part is
// compressed during the conversion and the archive step only copies the finished stream
// (ZipReadyFile, given to qv_zip_folder). The stream is the one the zip writer would make from
// the finished file: the same zlib settings, fed with Z_NO_FLUSH, whose output does not depend
// on how the input is cut.
//
// Order: open() once the writer has created the file; deflateUpTo(n) with a length the writer
// has already written (writtenLength() read after its writes returned), as often as wanted;
// finish() after the writer has closed the file. The file is read back through a descriptor of
// its own, from the page cache, without moving its access time (the archive records it).
//
// Errors: any failure (a read, zlib, the compressed stream passing its cap, the file replaced
// or cut) turns the deflater off for good: finish() then yields nothing and the archive step
// deflates the file itself, as it does for every other file. Nothing is logged; the output
// never depends on it.
//
// Concurrency: none inside; the caller serialises deflateUpTo and finish. writtenLength only
// asks the system about the open descriptor and may run beside them. Reading below a length
// the writer has finished writing is safe while it appends beyond it.
//
// Ownership: owns its read descriptor, its buffers and the stream until finish() hands the
// stream over.
#include <cstdint>
#include <vector>

#include "foundation/zip/QVZip.h"

struct z_stream_s;

class QVZipAppendDeflater {
public:
    // maxCompressed caps the stream held in memory; past it the deflater turns off.
    explicit QVZipAppendDeflater(uint64_t maxCompressed);
    ~QVZipAppendDeflater();
    QVZipAppendDeflater(const QVZipAppendDeflater&) = delete;
    QVZipAppendDeflater& operator=(const QVZipAppendDeflater&) = delete;

    // Opens path for reading and starts the stream. False (and off) when it cannot, or when
    // already opened once.
    bool open(const char* path);
    // The file's length now, -1 when not open.
    int64_t writtenLength() const;
    // Deflates the file's bytes up to length (bytes below what was already deflated are not
    // read again). False when off.
    bool deflateUpTo(uint64_t length);
    // After the writer closed the file at path: deflates the rest, ends the stream and hands it
    // over as out's entry entryName, with the file's size, CRC and identity. False (out left
    // alone) when off or when the file is no longer the one read. Closes the descriptor either
    // way; later calls answer false.
    bool finish(const char* path, const char* entryName, ZipReadyFile* out);
    // True once anything failed or the stream was handed over or given up.
    bool isOff() const { return off_; }
    // Bytes of the file deflated so far.
    uint64_t consumed() const { return consumed_; }

private:
    // Feeds bytes with Z_NO_FLUSH (or ends the stream with finishing); false on a zlib failure
    // or the cap.
    bool feed(const uint8_t* bytes, size_t count, bool finishing);
    // Frees the stream and turns off; the descriptor stays open until finish or destruction so
    // that writtenLength never races with its close.
    void turnOff();

    const uint64_t maxCompressed_;
    int fd_ = -1;
    z_stream_s* z_ = nullptr;
    std::vector<uint8_t> input_;
    std::vector<uint8_t> output_;
    std::vector<uint8_t> stream_;
    uint32_t crc_ = 0;
    uint64_t consumed_ = 0;
    bool opened_ = false;
    bool off_ = false;
};

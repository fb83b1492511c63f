#pragma once
// The rows of the one all-in-one sheet, written as their pages are merged: a file beside the
// part, inside the document's work folder, that takes each merged page's rendered rows and is
// read back once when the part is assembled. Keeping the rows here instead of as page objects
// lets a document of thousands of pages become one sheet in flat memory.
//
// Errors: sticky. A file that cannot be created, a short write, a failed flush or a short read
// sets the flag, and it never clears; every later call is accepted and does nothing useful.
//
// Concurrency: none of its own; its writer uses it under the document's mutex, then while
// packaging.
//
// Ownership: a plain value owned by its writer. The file is removed by remove() and, at the
// latest, by the destructor, so no path leaves it behind (the work folder goes anyway).
#include <cstdint>
#include <cstdio>
#include <string>

class QVExcelSheetSpill {
public:
    // Creates (or empties) the file at path; its folder must exist.
    explicit QVExcelSheetSpill(std::string path);
    ~QVExcelSheetSpill();
    QVExcelSheetSpill(const QVExcelSheetSpill&) = delete;
    QVExcelSheetSpill& operator=(const QVExcelSheetSpill&) = delete;

    // The open stream to write into, borrowed; null once removed or when it could not be
    // created. Writes made through it count in size() and are checked by finish().
    FILE* stream() { return file_; }
    // Bytes written so far, buffered ones included; 0 without a stream.
    uint64_t size();
    // Appends bytes; false (and the flag set) when they could not be written.
    bool append(const char* bytes, size_t count);
    // Pushes the buffered bytes to the file so that they can be read back; false when the
    // flag is set or the flush failed.
    bool finish();
    // Appends the bytes [offset, offset + length) to `out`, after finish(); false (and the
    // flag set) when they could not all be read.
    bool readInto(uint64_t offset, uint64_t length, std::string& out);
    // Marks the spill failed, for a write through stream() that the caller saw fail.
    void fail() { failed_ = true; }
    // Closes and deletes the file; later calls find no stream.
    void remove();

private:
    std::string path_;
    FILE* file_ = nullptr;
    bool failed_ = false;
};

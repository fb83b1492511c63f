#pragma once
// The workbook's shared-string table, streamed into xl/sharedStrings.xml while the conversion
// runs: the part is begun when the document is made, page workers collect entries (each
// taking its index in the same locked step that appends it), every merge of the document
// writes what is pending, and the packaging step ends the part.
//
// Errors: a sticky flag. A part that could not be opened, or a write, flush or close that
// failed, sets it; writeStringItemsEnd() then answers false so that the package step fails the
// conversion instead of shipping an empty or cut table.
//
// The part is also deflated as it is written: a thread of the table's own, woken after merges,
// reads back what reached the file and feeds it to the part's zip stream, so that packaging only
// copies the stream (takeDeflatedPart) instead of deflating the whole table after the last page,
// and no page worker spends its time on it. The stream is the one the zip step would make; any
// failure of it only leaves the zip step to deflate the part itself.
//
// Concurrency: one mutex guards the pending list, the count and the flags; a second one, taken
// first when both are held, guards the writer; a third, taken last, guards the zip stream. A
// merge takes the pending entries in one short step and writes them holding only the writer's
// mutex, so page workers collecting entries never wait for the file, and a merge that finds the
// writer busy leaves at once. Batches leave in the order they were taken, which is collection
// order. A merge only wakes the deflating thread, never
// waits for it; ending the part stops and joins it. Callers never hold the document's own mutex
// while calling in.
//
// Ownership: reference-counted. The table retains its folder and the pending items; written
// items are released. It owns its deflating thread (joined when the part ends or the table
// goes) and the zip stream until takeDeflatedPart hands it over.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/core/QVObject.h"
#include "foundation/zip/QVZip.h"
#include "foundation/zip/QVZipAppendDeflater.h"
#include "xlsx/options/QVExcelOptionValues.h"

class QVArray;
class QVString;
class QVXMLFileWriter;

class QVExcelSharedStrings : public QVObject {
public:
    // Retains the folder; nothing pending, count 0, no writer. The entries are written under
    // the options (default font size and name); the first form takes the default options.
    explicit QVExcelSharedStrings(QVString* workFolder);
    QVExcelSharedStrings(QVString* workFolder, const QVExcelOptionValues& options);
    ~QVExcelSharedStrings() override;

    QVExcelSharedStrings* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Creates "<work folder>/xl" and opens "xl/sharedStrings.xml" (UTF-8 byte order mark),
    // then writes the declaration and the `sst` start tag. Answers whether the part is open; a
    // failure sets the error flag. Only the first call does anything.
    bool writeStringItemsBegin();
    // Appends the items (QVExcelStringItem) and answers the index of the first of them, the
    // count before the call. A null or empty list changes nothing and answers -1.
    int collectStringItemsFromArray(QVArray* items);
    // Entries collected so far.
    int getStringItemCount();
    // Writes every pending entry in collection order and releases it. True when something was
    // written; false when nothing was pending, no part is open, or another worker is writing
    // (it then writes these entries too). Entries collected after the part failed to open are
    // dropped, since they can never be written.
    bool writeInOrderIfReady();
    // Writes what is still pending, ends `sst` and closes the part. True only when the part
    // was opened and every byte reached the file. Also ends the part's zip stream.
    bool writeStringItemsEnd();
    // After writeStringItemsEnd: moves the part's finished zip stream into ready (its entry
    // named as in the package) and answers true; false, nothing added, when there is none (the
    // stream failed, grew past its cap, or was already taken).
    bool takeDeflatedPart(ZipReadyFiles* ready);
    // Lets go of the entries not yet written, keeping their numbers taken (output without a
    // shared-strings part).
    void dropPending();
    // The sticky error flag.
    bool hasError();

    // Borrowed.
    QVString* workFolder() const { return workFolder_; }

private:
    // Under writeMutex_ (not mutex_): takes the pending entries and writes them.
    bool writePendingLocked();
    // Under mutex_.
    void dropPendingLocked();
    // Under writeMutex_, after a batch: what the file holds now, for the zip stream.
    void noteWrittenLocked();
    // The deflating thread's loop, and its end (joined; without deflateMutex_).
    void deflateLoop();
    void stopDeflating();

    QVString* workFolder_ = nullptr;
    const QVExcelOptionValues options_;
    QVArray* pending_ = nullptr;
    QVXMLFileWriter* writer_ = nullptr;
    int total_ = 0;
    bool begun_ = false;
    // The part was begun but could not be opened: entries are numbered, never kept.
    bool openFailed_ = false;
    bool error_ = false;
    // The part's path, kept for the zip stream's last check.
    std::string partPath_;
    // The zip stream and what it is given (under deflateMutex_); the length the file is known
    // to hold, set under writeMutex_.
    QVZipAppendDeflater deflater_;
    std::atomic<uint64_t> written_{0};
    ZipReadyFile deflated_;
    bool hasDeflated_ = false;
    bool stopDeflating_ = false;
    std::condition_variable deflateWake_;
    std::thread deflateThread_;
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::mutex deflateMutex_;
};

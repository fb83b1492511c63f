#pragma once
// The process-wide holder of the running word-processing conversion's options (DOCX and plain
// text). The exporter reads it once, as values() when the conversion begins, and hands those
// values to the document, which keeps its own copy for the page analysis; nothing below the
// exporter reads the holder.
//
// Life cycle: the converter destroys and re-creates the holder and calls setOptions() before
// every word-processing request, while no conversion runs; during a conversion it is only read,
// so it has no lock of its own.
//
// Ownership: the holder belongs to the process (DestoryInstance frees it). The options record is
// borrowed and never freed here; it must outlive the conversion's begin.
#include "converter/base/options/QVPDFFormatOptions.h"

class QVDocxManager {
public:
    QVDocxManager(const QVDocxManager&) = delete;
    QVDocxManager& operator=(const QVDocxManager&) = delete;

    // The holder, created on first use without options. Borrowed.
    static QVDocxManager* SharedInstance();
    // Frees the holder and clears the process-wide pointer; nothing when there is none.
    static void DestoryInstance();

    // Stores the pointer (borrowed); null stands for the defaults.
    void setOptions(QVPDF2WordOptions* options) { wordOptions_ = options; }
    // The stored record, or null before setOptions().
    QVPDF2WordOptions* options() const { return wordOptions_; }
    // A copy of the stored record, or the defaults without one.
    QVPDF2WordOptions values() const;

private:
    QVDocxManager() = default;
    ~QVDocxManager() = default;

    QVPDF2WordOptions* wordOptions_ = nullptr;
};

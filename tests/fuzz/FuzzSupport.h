#pragma once
// Set-up shared by the fuzz targets: the reader's messages are dropped (printing thousands of
// them per second would be all a fuzzer measures), and the process-wide configuration reads
// the built resource bundle so that CMap and Unicode-map look-ups reach real files.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"
#include "tests/support/EngineConfiguration.h"

inline void vcFuzzDropError(void*, ErrorCategory, int, char*)
{ }

inline void vcFuzzSetup()
{
    static const bool done = [] {
        setErrorCallback(vcFuzzDropError, nullptr);
        testsupport::setUpEngineConfiguration();
        return true;
    }();
    (void)done;
}

// Opens bytes (which must outlive *doc) as a whole document, as the reader opens a file, into
// *doc. Page 1 of it, owned by *doc; null when the document does not open or has no page.
inline Page* vcFuzzOpenFirstPage(std::vector<char>& bytes, std::unique_ptr<PDFDoc>* doc)
{
    Object dict;
    dict.initNull();
    *doc = std::make_unique<PDFDoc>(
        new MemStream(bytes.data(), 0, static_cast<unsigned>(bytes.size()), &dict), nullptr,
        nullptr, nullptr);
    if (!(*doc)->isOk() || (*doc)->getNumPages() < 1) {
        return nullptr;
    }
    return (*doc)->getCatalog()->getPage(1);
}

// Decoded output beyond this is legal but only costs time here.
constexpr size_t kVcFuzzMaxOutput = 8u << 20;

// Reads str from reset() to its end (at most kVcFuzzMaxOutput bytes): by characters when block
// is 0, otherwise through getBlock in pieces of that size.
inline std::string vcFuzzRead(Stream* str, int block)
{
    std::string out;
    str->reset();
    if (block <= 0) {
        int c;
        while (out.size() < kVcFuzzMaxOutput && (c = str->getChar()) != EOF) {
            out += static_cast<char>(c);
        }
    } else {
        std::string buf(static_cast<size_t>(block), '\0');
        while (out.size() < kVcFuzzMaxOutput) {
            int n = str->getBlock(&buf[0], block);
            if (n <= 0) {
                break;
            }
            out.append(buf.data(), static_cast<size_t>(n));
        }
    }
    str->close();
    return out;
}

// A decoder must give the same bytes when read again through reset(), whether by characters or
// by blocks of an odd size that split its units; a difference stops the process as a finding.
inline void vcFuzzCheckReadsAgree(const char* target, Stream* str, int block)
{
    std::string first = vcFuzzRead(str, 0);
    std::string second = vcFuzzRead(str, block);
    if (first.size() < kVcFuzzMaxOutput && second.size() < kVcFuzzMaxOutput && first != second) {
        std::fprintf(stderr, "%s: a second reading after reset() gave other bytes (%zu, %zu)\n",
                     target, first.size(), second.size());
        std::abort();
    }
}

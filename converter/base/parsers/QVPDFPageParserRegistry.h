#pragma once
// The one table of page parsers of the office formats, and the choice of the parser that serves
// a request. A format registers its parsers (text, OCR, ...) under its family ("spreadsheet"
// for xlsx and csv) or under one output-format code; the document exporter asks, page by page,
// for the parser of its code and family that serves the request's options. A request that no
// parser serves is refused at start, like an unknown code.
//
// Choice: the code's own parsers first, then the family's, each list in the order of
// registration; the first whose `serves` accepts the options (an empty `serves` accepts every
// request) is the one. Replacing a parser keeps its place in the list. A format's text parser
// serves text requests and its OCR parser OCR requests (the two predicates below), so either
// may be registered first.
//
// OCR: the OCR parsers come with the OCR library (QVOCRParserModule.h). A lookup for an OCR
// request loads it first, once, and loading registers them; when it cannot load, the request
// finds what is registered without it. A request without OCR never loads it.
//
// Concurrency: registration and lookup take one lock and may come from any thread; a lookup
// answers a copy, so a parser replaced meanwhile serves the pages that already chose it.
//
// Ownership: the factory answers a new parser that the caller deletes through the base; the
// document and the cancel flag it is given are borrowed by the parser.
#include <atomic>
#include <functional>

class QVPDFExportDocument;
class QVPDFOptions;
class QVPDFPageParserBase;

struct QVPDFPageParserFactory {
    // Whether the parser serves a request with these options (null options: the defaults).
    std::function<bool(const QVPDFOptions* options)> serves;
    // A new parser for one page of document, or null when document is not of its format.
    std::function<QVPDFPageParserBase*(QVPDFExportDocument* document, std::atomic<bool>* cancelFlag,
                                       const QVPDFOptions* options)>
        make;
};

// Registers (or replaces) under key, a format code or a family, the parser called name; a
// factory without make removes it. Null or empty key or name change nothing.
void QVRegisterPDFPageParser(const char* key, const char* name, QVPDFPageParserFactory factory);
// The same when key has no parser called name yet; true when it registered.
bool QVRegisterPDFPageParserIfAbsent(const char* key, const char* name,
                                     QVPDFPageParserFactory factory);
// Whether a request with these options asks for the text recognised in the page's picture
// (null options: the defaults, which do not).
bool QVPDFRequestWantsOCR(const QVPDFOptions* options);
// Whether it asks for the text the page draws: every request that does not ask for OCR.
bool QVPDFRequestWantsText(const QVPDFOptions* options);

// The parser that serves a request in code (may be null) of family with options, as chosen
// above; a factory without make when none does.
QVPDFPageParserFactory QVFindPDFPageParser(const char* code, const char* family,
                                           const QVPDFOptions* options);

#pragma once
// Streaming XML writer: markup goes straight into one file, in call order, with no document
// tree. Output is compact (no line breaks, no indentation). A start tag stays open after
// writeStartElement* so that attributes and namespace declarations can follow it.
//
// Errors: the writer keeps a sticky error flag. A path that cannot be opened, a short write,
// a failed flush, a failed close or an unregistered namespace on a start tag sets it, and it
// never clears until init(). Writes without an open stream do nothing. closeFile() and
// writeEndDocument() answer true only when the file was opened and every byte reached it;
// hasError() answers the flag at any time.
//
// Numbers formatted by the *Format operations always use '.' as the decimal point, whatever
// the process locale.
//
// Escaped text (character data, attribute values, namespace URIs) is first mended by
// QVXMLSafeText, so a part is always well-formed: a malformed UTF-8 sequence becomes U+FFFD and
// a control character other than tab, line feed and carriage return vanishes. Valid UTF-8
// passes unchanged. Names, comments, CDATA and raw writes are written as given.
//
// A writer and its copies share one stream: the first closeFile() closes it for all of them,
// and the last one destroyed closes it when nobody did. One thread uses a writer at a time.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/core/QVObject.h"

class QVString;

class QVXMLFileWriter : public QVObject {
public:
    // Opens `path` ("wb", created or truncated) and, when `bom` is true and the file opened,
    // writes the UTF-8 byte order mark. The path is retained. When the file cannot be opened
    // the writer exists without a stream: every call is accepted, nothing is written, and the
    // error flag is set.
    QVXMLFileWriter(QVString* path, bool bom);
    // A writer without path or stream; it writes nothing.
    QVXMLFileWriter();
    // Writes into `stream`, which stays the caller's: neither this writer nor its copies close
    // it (closeFile() flushes it and lets it go). No byte order mark. A null stream gives a
    // writer without stream whose error flag is set.
    explicit QVXMLFileWriter(FILE* stream);
    // The same state as `other` (depth, flags, element stack, namespaces, a copy of the path),
    // writing to the same open stream.
    explicit QVXMLFileWriter(const QVXMLFileWriter* other);
    QVXMLFileWriter(const QVXMLFileWriter&) = delete;
    QVXMLFileWriter& operator=(const QVXMLFileWriter&) = delete;
    // Closes the stream when this is its last holder.
    ~QVXMLFileWriter() override;

    // A new writer in the same state on the same stream, owned by the caller.
    QVXMLFileWriter* copy() override;
    QVXMLFileWriter* retain() override;
    // "P15QVXMLFileWriter".
    const char* idClassName() override;
    // "QVXMLFileWriter".
    const char* className() override;
    // "(\n" while logging is on, otherwise idClassName(). Static text; never freed.
    const char* descriptionN(int level) override;

    // Back to the state of a new writer without stream; a stream held is let go (and closed
    // when this was its last holder). Clears the error flag.
    void init();
    // init(), then the opening step of QVXMLFileWriter(path, bom).
    void initWithPath(QVString* path, bool bom);
    // True while the stream is open.
    bool isOk();
    // Closes the stream now (for every copy); later writes do nothing. Answers true when the
    // file was opened and every write, the flush and the close succeeded.
    bool closeFile();
    // The sticky error flag: opening, writing, flushing or closing failed at some point.
    bool hasError() const;
    // Does nothing: output goes to the stream as it is written.
    void synchronizeFile();

    // Namespaces. setPrefix registers `uri` under `prefix` ("" for the default namespace); the
    // declaration is written on the next start tag and forgotten when that element ends.
    void setPrefix(const char* prefix, const char* uri);
    void setDefaultNamespace(const char* uri);
    // Register only while a start tag is open (declared on the next start tag, not this one).
    void writeNamespace(const char* prefix, const char* uri);
    void writeDefaultNamespace(const char* uri);
    // Borrowed text of the registry, valid until the registry next changes; null when unknown.
    const char* getPrefix(const char* uri);
    const char* getNamespaceURI(const char* prefix);
    // Treats everything registered so far as declared by an enclosing element outside this
    // file (page fragments call it once after registering the package's namespaces).
    void pushNamespaceStack();
    void popNamespaceStack();
    // Declares the registered namespaces not yet declared since the top mark.
    void writeNamespaceAttributes();
    // One declaration: " xmlns:prefix=\"uri\"" (" xmlns=\"uri\"" for an empty prefix).
    void writeNamespaceToStream(const char* prefix, const char* uri);

    // Document. The declaration is written with a blank before "?>" and no line break. With
    // no encoding the version written is "1.0" whatever `version` says.
    void writeStartDocumentWithEncodingAndVersion(const char* encoding, const char* version,
                                                  const char* standalone);
    void writeStartDocumentWithEncodingAndVersion(const char* encoding, const char* version);
    void writeStartDocumentWithVersion(const char* version);
    void writeStartDocument();
    // Ends every open element, then closes the stream; answers as closeFile().
    bool writeEndDocument();

    // Elements. An unregistered namespace given to a start tag is a programming error: it logs
    // "Unknown namespace URI", sets the error flag and writes the name without prefix. Given to
    // an end tag, an empty element or an attribute, it writes the name without prefix.
    void writeStartElementWithNamespace(const char* uri, const char* name);
    void writeStartElement(const char* name);
    // Ends the innermost element: "/>" while its start tag is open, else its end tag. With no
    // element open nothing is written (the depth still drops while above 0).
    void writeEndElement();
    // Ends the innermost element with the given namespace and name: the start tag, if open, is
    // closed with ">" and a separate end tag follows.
    void writeEndElementWithNamespace(const char* uri, const char* name);
    void writeEndElement(const char* name);
    void writeEmptyElementWithNamespace(const char* uri, const char* name);
    void writeEmptyElement(const char* name);
    // ">" when a start tag is open.
    void writeCloseStartElement();
    // "/>" or ">" whatever the state; depth and stacks unchanged.
    void writeCloseElement(bool empty);
    // Stack bookkeeping only; nothing is written.
    void pushElementStack(const char* uri, const char* name);
    void popElementStack();

    // Attributes: only while a start tag is open, silently ignored otherwise. The value is
    // escaped; a null value writes an empty value.
    void writeAttributeWithNamespace(const char* uri, const char* name, const char* value);
    void writeAttribute(const char* name, const char* value);
    // printf-style values, at most 10,238 bytes of text; a null or empty format writes nothing.
    void writeAttributeWithNamespaceFormat(const char* uri, const char* name, const char* format,
                                           ...) QV_PRINTF_FORMAT(4, 5);
    void writeAttributeFormat(const char* name, const char* format, ...) QV_PRINTF_FORMAT(3, 4);

    // Text. Character data closes an open start tag and is escaped.
    void writeCharacters(const char* text);
    // At most 1,022 bytes of text; a null or empty format does nothing at all.
    void writeCharactersFormat(const char* format, ...) QV_PRINTF_FORMAT(2, 3);
    void writeEscape(const char* text);
    void writeEscapeCharacters(const char* text, unsigned long length);
    void writeComment(const char* text);
    void writeCData(const char* text);
    void writeProcessingInstruction(const char* target, const char* data);
    // Raw bytes; an open start tag stays open.
    void write(const char* text);
    void write(QVString* text);
    void writeNChars(const char* bytes, unsigned long count);
    // Both texts are empty in this writer.
    void writeLineBreak();
    void writeIndentation();
    // Appends another file's bytes unchanged (no markup, the start-tag state untouched).
    // False when the path is null, the stream is closed, the file cannot be read, or the copy
    // was cut short by a read or write failure.
    bool writeFile(const char* path);
    // Block copy of the rest of `source` into the output; false when it was cut short.
    bool fallbackWriteInChunks(FILE* source);

    // Elements started and not yet ended. Fragment writers preset it before writing.
    int32_t depth = 0;

private:
    struct Stream;
    struct ElementEntry {
        std::string name;
        std::string uri;
        bool hasUri = false;
    };
    struct NamespaceEntry {
        std::string prefix;
        std::string uri;
        // The caller's pointer, for a cheap first comparison (callers pass static URIs).
        const char* uriKey = nullptr;
        bool declared = false;
    };

    void resetState();
    void openPath(bool bom);
    void releaseStream();
    bool put(const char* bytes, size_t count);
    bool put(const char* text);
    void closeOpenStartTag();
    // The latest registration of `uri` (or of `prefix`), null when there is none.
    const NamespaceEntry* entryForUri(const char* uri) const;
    const NamespaceEntry* entryForPrefix(const char* prefix) const;
    void putQualifiedName(const char* uri, const char* name);
    // Forgets the registrations at indexes [from, to).
    void removeRegistryEntries(size_t from, size_t to);
    void writeAttributeFormatV(const char* uri, const char* name, const char* format, va_list args);

    QVString* path_ = nullptr;
    Stream* stream_ = nullptr;
    bool startTagOpen_ = false;
    // Set when this writer never got a stream for its path; copies share the stream's flag.
    bool openFailed_ = false;
    // Only the first elementCount_ entries are live; popped slots keep their string capacity
    // so that a deep or long document does not allocate per element.
    std::vector<ElementEntry> elements_;
    size_t elementCount_ = 0;
    // Registration order. Lookups scan it from the end, so the latest registration of a URI or
    // prefix answers, and removing an inner one uncovers the outer one again.
    std::vector<NamespaceEntry> registry_;
    std::vector<size_t> marks_;
};

#include "foundation/writers/QVXMLFileWriter.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLSafeText.h"

// The two namespaces that Namespaces in XML reserves; registered by every writer and never
// declared in the output.
static const char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
static const char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";

// Room for formatted values: attribute values and character data are cut to these sizes.
static const size_t kAttributeFormatBufferSize = 10240;
static const size_t kCharactersFormatBufferSize = 1024;

// Pieces up to this size skip the general write call.
static const size_t kSmallWrite = 16;

// Copy block of a fragment whose size cannot be learned.
static const size_t kChunkSize = 4096;

// One open file shared by a writer and its copies.
struct QVXMLFileWriter::Stream {
    FILE* file = nullptr;
    std::atomic<int> holders{1};
    bool failed = false;
    // The caller's stream: flushed, never closed here.
    bool borrowed = false;
};

namespace {

// Formats into `buffer` (of `size` bytes, at most size - 1 bytes of text); empty on failure.
void formatInto(char* buffer, size_t size, const char* format, va_list args)
{
    buffer[0] = '\0';
    QVCLocaleScope scope; // numbers always carry '.'
    if (std::vsnprintf(buffer, size, format, args) < 0) {
        buffer[0] = '\0';
    }
}

// What escaping does with each byte of a mended text: 0 copies it, 1..4 replace it. Bytes
// that XML cannot carry are gone before (QVXMLSafeText).
enum : unsigned char { kKeep = 0, kQuot = 1, kAmp = 2, kLt = 3, kGt = 4 };

struct EscapeTable {
    unsigned char action[256];
    EscapeTable()
    {
        for (int c = 0; c < 256; ++c) {
            action[c] = kKeep;
        }
        action[static_cast<unsigned char>('"')] = kQuot;
        action[static_cast<unsigned char>('&')] = kAmp;
        action[static_cast<unsigned char>('<')] = kLt;
        action[static_cast<unsigned char>('>')] = kGt;
    }
};

const EscapeTable kEscape;

struct Replacement {
    const char* text;
    size_t length;
};

const Replacement kReplacements[] = {
    {"", 0}, {"&quot;", 6}, {"&amp;", 5}, {"&lt;", 4}, {"&gt;", 4},
};

const char* stringText(QVString* s)
{
    return s ? static_cast<const char*>(*s) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life

QVXMLFileWriter::QVXMLFileWriter()
{
    resetState();
}

QVXMLFileWriter::QVXMLFileWriter(QVString* path, bool bom)
{
    resetState();
    if (path) {
        path_ = path->retain();
    }
    openPath(bom);
}

QVXMLFileWriter::QVXMLFileWriter(FILE* stream)
{
    resetState();
    if (!stream) {
        openFailed_ = true;
        return;
    }
    stream_ = new Stream();
    stream_->file = stream;
    stream_->borrowed = true;
}

QVXMLFileWriter::QVXMLFileWriter(const QVXMLFileWriter* other)
    : QVObject(const_cast<QVXMLFileWriter*>(other))
{
    if (!other) {
        resetState();
        return;
    }
    depth = other->depth;
    if (other->path_) {
        path_ = new QVString(other->path_);
    }
    stream_ = other->stream_;
    if (stream_) {
        stream_->holders.fetch_add(1);
    }
    startTagOpen_ = other->startTagOpen_;
    openFailed_ = other->openFailed_;
    elements_.assign(other->elements_.begin(),
                     other->elements_.begin() + static_cast<std::ptrdiff_t>(other->elementCount_));
    elementCount_ = other->elementCount_;
    registry_ = other->registry_;
    marks_ = other->marks_;
}

QVXMLFileWriter::~QVXMLFileWriter()
{
    QV_LOG("~QVXMLFileWriter()");
    releaseStream();
    QVReleaseAndClear(path_);
    QV_LOG("~QVXMLFileWriter()-end");
}

QVXMLFileWriter* QVXMLFileWriter::copy()
{
    return new QVXMLFileWriter(this);
}

QVXMLFileWriter* QVXMLFileWriter::retain()
{
    QVObject::retain();
    return this;
}

const char* QVXMLFileWriter::idClassName()
{
    return typeid(QVXMLFileWriter*).name();
}

const char* QVXMLFileWriter::className()
{
    return "QVXMLFileWriter";
}

const char* QVXMLFileWriter::descriptionN(int)
{
    if (QVLogIsEnabled()) {
        return "(\n";
    }
    return idClassName();
}

void QVXMLFileWriter::resetState()
{
    depth = 0;
    startTagOpen_ = false;
    openFailed_ = false;
    elementCount_ = 0;
    registry_.clear();
    marks_.clear();
    setPrefix("xml", kXmlNamespace);
    setPrefix("xmlns", kXmlnsNamespace);
    marks_.push_back(registry_.size());
}

void QVXMLFileWriter::init()
{
    releaseStream();
    QVReleaseAndClear(path_);
    resetState();
}

void QVXMLFileWriter::initWithPath(QVString* path, bool bom)
{
    init();
    if (path) {
        path_ = path->retain();
    }
    openPath(bom);
}

void QVXMLFileWriter::openPath(bool bom)
{
    const char* path = stringText(path_);
    FILE* file = path ? qv_fopen_utf8(path, "wb") : nullptr;
    if (!file) {
        openFailed_ = true;
        QV_LOG("QVXMLFileWriter: Couldn't open file '%s'", path ? path : "(null)");
        return;
    }
    stream_ = new Stream();
    stream_->file = file;
    if (bom) {
        put("\xEF\xBB\xBF", 3);
    }
}

void QVXMLFileWriter::releaseStream()
{
    if (!stream_) {
        return;
    }
    if (stream_->holders.fetch_sub(1) == 1) {
        if (stream_->file && !stream_->borrowed) {
            std::fclose(stream_->file);
        }
        delete stream_;
    }
    stream_ = nullptr;
}

bool QVXMLFileWriter::isOk()
{
    if (stream_ && stream_->file) {
        return true;
    }
    QV_LOG("QVXMLFileWriter: fileHandle == NULL");
    return false;
}

bool QVXMLFileWriter::closeFile()
{
    if (!stream_) {
        return false;
    }
    if (stream_->file) {
        // A full disk often shows only when the buffered bytes are pushed out.
        if (std::fflush(stream_->file) != 0 || std::ferror(stream_->file)) {
            stream_->failed = true;
        }
        if (!stream_->borrowed && std::fclose(stream_->file) != 0) {
            stream_->failed = true;
        }
        stream_->file = nullptr;
    }
    return !hasError();
}

bool QVXMLFileWriter::hasError() const
{
    return openFailed_ || (stream_ && stream_->failed);
}

void QVXMLFileWriter::synchronizeFile()
{ }

// ---------------------------------------------------------------------------------------------
// Output primitives

bool QVXMLFileWriter::put(const char* bytes, size_t count)
{
    if (!stream_ || !stream_->file) {
        return false;
    }
    // A writer is used by one thread at a time, so the stream's lock is not needed; markup
    // comes in many tiny pieces, which go byte by byte into the stream's buffer.
    FILE* file = stream_->file;
    if (count <= kSmallWrite) {
        for (size_t i = 0; i < count; ++i) {
            if (putc_unlocked(bytes[i], file) == EOF) {
                stream_->failed = true;
                return false;
            }
        }
        return true;
    }
    if (fwrite_unlocked(bytes, 1, count, file) != count) {
        stream_->failed = true;
        return false;
    }
    return true;
}

bool QVXMLFileWriter::put(const char* text)
{
    return text ? put(text, std::strlen(text)) : true;
}

void QVXMLFileWriter::closeOpenStartTag()
{
    if (startTagOpen_) {
        put(">", 1);
        startTagOpen_ = false;
    }
}

void QVXMLFileWriter::writeEscapeCharacters(const char* text, unsigned long length)
{
    if (!text || !stream_ || !stream_->file) {
        return;
    }
    // A part is read by a strict XML parser: stray bytes, cut sequences and control characters
    // from a PDF would make the whole part unreadable, so every text is mended first.
    std::string mended;
    if (!QVXMLSafeText::isClean(text, length)) {
        QVXMLSafeText::appendMended(text, length, mended);
        text = mended.data();
        length = mended.size();
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char action = kEscape.action[bytes[i]];
        if (action == kKeep) {
            continue;
        }
        put(text + runStart, i - runStart);
        put(kReplacements[action].text, kReplacements[action].length);
        runStart = i + 1;
    }
    put(text + runStart, length - runStart);
}

void QVXMLFileWriter::writeEscape(const char* text)
{
    if (text) {
        writeEscapeCharacters(text, std::strlen(text));
    }
}

// ---------------------------------------------------------------------------------------------
// Namespaces

const QVXMLFileWriter::NamespaceEntry* QVXMLFileWriter::entryForUri(const char* uri) const
{
    if (!uri) {
        return nullptr;
    }
    for (size_t i = registry_.size(); i-- > 0;) {
        if (registry_[i].uriKey == uri) {
            return &registry_[i];
        }
    }
    for (size_t i = registry_.size(); i-- > 0;) {
        if (registry_[i].uri == uri) {
            return &registry_[i];
        }
    }
    return nullptr;
}

const QVXMLFileWriter::NamespaceEntry* QVXMLFileWriter::entryForPrefix(const char* prefix) const
{
    if (!prefix) {
        return nullptr;
    }
    for (size_t i = registry_.size(); i-- > 0;) {
        if (registry_[i].prefix == prefix) {
            return &registry_[i];
        }
    }
    return nullptr;
}

void QVXMLFileWriter::setPrefix(const char* prefix, const char* uri)
{
    if (!uri) {
        return;
    }
    NamespaceEntry entry;
    entry.prefix = prefix ? prefix : "";
    entry.uri = uri;
    entry.uriKey = uri;
    registry_.push_back(std::move(entry));
}

void QVXMLFileWriter::setDefaultNamespace(const char* uri)
{
    setPrefix("", uri);
}

void QVXMLFileWriter::writeNamespace(const char* prefix, const char* uri)
{
    if (startTagOpen_) {
        setPrefix(prefix, uri);
    }
}

void QVXMLFileWriter::writeDefaultNamespace(const char* uri)
{
    writeNamespace("", uri);
}

const char* QVXMLFileWriter::getPrefix(const char* uri)
{
    const NamespaceEntry* entry = entryForUri(uri);
    return entry ? entry->prefix.c_str() : nullptr;
}

const char* QVXMLFileWriter::getNamespaceURI(const char* prefix)
{
    const NamespaceEntry* entry = entryForPrefix(prefix);
    return entry ? entry->uri.c_str() : nullptr;
}

void QVXMLFileWriter::pushNamespaceStack()
{
    marks_.push_back(registry_.size());
}

void QVXMLFileWriter::popNamespaceStack()
{
    // The base mark stays: the two reserved namespaces live as long as the writer.
    if (marks_.size() <= 1) {
        return;
    }
    const size_t top = marks_.back();
    marks_.pop_back();
    const size_t below = marks_.back();
    if (top > below) {
        removeRegistryEntries(below, top);
    }
}

void QVXMLFileWriter::removeRegistryEntries(size_t from, size_t to)
{
    const size_t size = registry_.size();
    if (to > size) {
        to = size;
    }
    if (from >= to) {
        return;
    }
    registry_.erase(registry_.begin() + static_cast<std::ptrdiff_t>(from),
                    registry_.begin() + static_cast<std::ptrdiff_t>(to));
}

void QVXMLFileWriter::writeNamespaceToStream(const char* prefix, const char* uri)
{
    const NamespaceEntry* xmlns = entryForUri(kXmlnsNamespace);
    put(" ", 1);
    put(xmlns ? xmlns->prefix.c_str() : "xmlns");
    if (prefix && *prefix) {
        put(":", 1);
        put(prefix);
    }
    put("=\"", 2);
    writeEscape(uri);
    put("\"", 1);
}

void QVXMLFileWriter::writeNamespaceAttributes()
{
    for (size_t i = marks_.back(); i < registry_.size(); ++i) {
        NamespaceEntry& entry = registry_[i];
        if (entry.declared) {
            continue;
        }
        writeNamespaceToStream(entry.prefix.c_str(), entry.uri.c_str());
        entry.declared = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Document

void QVXMLFileWriter::writeStartDocumentWithEncodingAndVersion(const char* encoding,
                                                               const char* version,
                                                               const char* standalone)
{
    if (!stream_ || !stream_->file || std::fseek(stream_->file, 0, SEEK_END) != 0) {
        return;
    }
    put("<?xml version=\"");
    if (encoding) {
        put(version);
        put("\" encoding=\"");
        put(encoding);
        put("\"", 1);
    } else {
        put("1.0\"");
    }
    if (standalone) {
        put(" standalone=\"");
        put(standalone);
        put("\"", 1);
    }
    put(" ?>");
}

void QVXMLFileWriter::writeStartDocumentWithEncodingAndVersion(const char* encoding,
                                                               const char* version)
{
    writeStartDocumentWithEncodingAndVersion(encoding, version, nullptr);
}

void QVXMLFileWriter::writeStartDocumentWithVersion(const char* version)
{
    writeStartDocumentWithEncodingAndVersion(nullptr, version, nullptr);
}

void QVXMLFileWriter::writeStartDocument()
{
    writeStartDocumentWithEncodingAndVersion(nullptr, nullptr, nullptr);
}

bool QVXMLFileWriter::writeEndDocument()
{
    while (depth > 0) {
        writeEndElement();
    }
    return closeFile();
}

// ---------------------------------------------------------------------------------------------
// Elements

void QVXMLFileWriter::putQualifiedName(const char* uri, const char* name)
{
    if (uri) {
        const NamespaceEntry* entry = entryForUri(uri);
        if (entry && !entry->prefix.empty()) {
            put(entry->prefix.data(), entry->prefix.size());
            put(":", 1);
        }
    }
    put(name);
}

void QVXMLFileWriter::pushElementStack(const char* uri, const char* name)
{
    if (elementCount_ == elements_.size()) {
        elements_.emplace_back();
    }
    ElementEntry& entry = elements_[elementCount_++];
    entry.name.assign(name ? name : "");
    entry.hasUri = uri != nullptr;
    entry.uri.assign(uri ? uri : "");
}

void QVXMLFileWriter::popElementStack()
{
    if (elementCount_ > 0) {
        --elementCount_;
    }
}

void QVXMLFileWriter::writeStartElementWithNamespace(const char* uri, const char* name)
{
    closeOpenStartTag();
    writeLineBreak();
    writeIndentation();
    if (uri && !entryForUri(uri)) {
        // A programming error of the caller (every namespace is registered before use). The
        // part is marked failed rather than ending a process that may be converting other files.
        QV_LOG("Unknown namespace URI\n");
        if (stream_) {
            stream_->failed = true;
        } else {
            openFailed_ = true;
        }
    }
    put("<", 1);
    putQualifiedName(uri, name);
    pushElementStack(uri, name);
    startTagOpen_ = true;
    ++depth;
    writeNamespaceAttributes();
    pushNamespaceStack();
}

void QVXMLFileWriter::writeStartElement(const char* name)
{
    writeStartElementWithNamespace(nullptr, name);
}

void QVXMLFileWriter::writeEndElement()
{
    if (elementCount_ == 0) {
        if (depth > 0) {
            --depth;
        }
        return;
    }
    const ElementEntry& top = elements_[elementCount_ - 1];
    if (startTagOpen_) {
        put("/>", 2);
        startTagOpen_ = false;
        popElementStack();
        popNamespaceStack();
        --depth;
        return;
    }
    // Popped slots keep their text, so these pointers outlive the pop inside the call.
    writeEndElementWithNamespace(top.hasUri ? top.uri.c_str() : nullptr, top.name.c_str());
}

void QVXMLFileWriter::writeEndElementWithNamespace(const char* uri, const char* name)
{
    --depth;
    closeOpenStartTag();
    put("</", 2);
    putQualifiedName(uri, name);
    put(">", 1);
    popElementStack();
    popNamespaceStack();
}

void QVXMLFileWriter::writeEndElement(const char* name)
{
    writeEndElementWithNamespace(nullptr, name);
}

void QVXMLFileWriter::writeEmptyElementWithNamespace(const char* uri, const char* name)
{
    closeOpenStartTag();
    writeLineBreak();
    writeIndentation();
    put("<", 1);
    putQualifiedName(uri, name);
    put("/>", 2);
}

void QVXMLFileWriter::writeEmptyElement(const char* name)
{
    writeEmptyElementWithNamespace(nullptr, name);
}

void QVXMLFileWriter::writeCloseStartElement()
{
    closeOpenStartTag();
}

void QVXMLFileWriter::writeCloseElement(bool empty)
{
    if (empty) {
        put("/>", 2);
    } else {
        put(">", 1);
    }
    startTagOpen_ = false;
}

// ---------------------------------------------------------------------------------------------
// Attributes

void QVXMLFileWriter::writeAttributeWithNamespace(const char* uri, const char* name,
                                                  const char* value)
{
    if (!startTagOpen_) {
        return;
    }
    put(" ", 1);
    putQualifiedName(uri, name);
    put("=\"", 2);
    writeEscape(value);
    put("\"", 1);
}

void QVXMLFileWriter::writeAttribute(const char* name, const char* value)
{
    writeAttributeWithNamespace(nullptr, name, value);
}

void QVXMLFileWriter::writeAttributeFormatV(const char* uri, const char* name, const char* format,
                                            va_list args)
{
    if (!format || !*format) {
        return;
    }
    char buffer[kAttributeFormatBufferSize];
    formatInto(buffer, kAttributeFormatBufferSize - 1, format, args);
    writeAttributeWithNamespace(uri, name, buffer);
}

void QVXMLFileWriter::writeAttributeWithNamespaceFormat(const char* uri, const char* name,
                                                        const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeAttributeFormatV(uri, name, format, args);
    va_end(args);
}

void QVXMLFileWriter::writeAttributeFormat(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeAttributeFormatV(nullptr, name, format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------------------------
// Text

void QVXMLFileWriter::writeCharacters(const char* text)
{
    closeOpenStartTag();
    writeEscape(text);
}

void QVXMLFileWriter::writeCharactersFormat(const char* format, ...)
{
    if (!format || !*format) {
        return;
    }
    closeOpenStartTag();
    char buffer[kCharactersFormatBufferSize];
    va_list args;
    va_start(args, format);
    formatInto(buffer, kCharactersFormatBufferSize - 1, format, args);
    va_end(args);
    writeEscape(buffer);
}

void QVXMLFileWriter::writeComment(const char* text)
{
    closeOpenStartTag();
    put("<!--", 4);
    put(text);
    put("-->", 3);
}

void QVXMLFileWriter::writeCData(const char* text)
{
    closeOpenStartTag();
    put("<![CDATA[", 9);
    put(text);
    put("]]>", 3);
}

void QVXMLFileWriter::writeProcessingInstruction(const char* target, const char* data)
{
    closeOpenStartTag();
    put("<?", 2);
    put(target);
    put(" ", 1);
    put(data);
    put("?>", 2);
}

void QVXMLFileWriter::write(const char* text)
{
    put(text);
}

void QVXMLFileWriter::write(QVString* text)
{
    if (text) {
        put(static_cast<const char*>(*text), static_cast<size_t>(text->byteLength()));
    }
}

void QVXMLFileWriter::writeNChars(const char* bytes, unsigned long count)
{
    if (bytes) {
        put(bytes, count);
    }
}

void QVXMLFileWriter::writeLineBreak()
{ }

void QVXMLFileWriter::writeIndentation()
{ }

// ---------------------------------------------------------------------------------------------
// Splicing

bool QVXMLFileWriter::writeFile(const char* path)
{
    if (!path || !stream_ || !stream_->file) {
        return false;
    }
    FILE* source = qv_fopen_utf8(path, "r");
    if (!source) {
        return false;
    }
    bool complete = true;
    bool copied = false;
    if (std::fseek(source, 0, SEEK_END) == 0) {
        const long size = std::ftell(source);
        if (size > 0 && std::fseek(source, 0, SEEK_SET) == 0) {
            // Plain malloc: a buffer that cannot be had is answered by the block copy.
            char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
            if (buffer) {
                const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), source);
                if (!put(buffer, got)) {
                    complete = false;
                }
                std::free(buffer);
                copied = true;
                // The file may have grown or a read may have stopped early: copy the rest.
                if (complete) {
                    complete = fallbackWriteInChunks(source);
                }
            }
        }
    }
    if (!copied) {
        std::clearerr(source);
        std::rewind(source);
        complete = fallbackWriteInChunks(source);
    }
    std::fclose(source);
    if (!complete && stream_) {
        stream_->failed = true;
    }
    return complete;
}

bool QVXMLFileWriter::fallbackWriteInChunks(FILE* source)
{
    if (!source) {
        return false;
    }
    char block[kChunkSize];
    for (;;) {
        const size_t got = std::fread(block, 1, kChunkSize, source);
        if (got == 0) {
            break;
        }
        if (!put(block, got)) {
            return false;
        }
    }
    return !std::ferror(source);
}

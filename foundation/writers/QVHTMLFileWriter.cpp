// Streaming HTML writer with indentation, over the XML writer's stream and escaping.
#include "foundation/writers/QVHTMLFileWriter.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

constexpr size_t kAttributeBuffer = 10240;
constexpr size_t kTextBuffer = 1024;
constexpr char kLineBreak[] = "\n";
constexpr char kIndentation[] = "\t";

// Formats into buffer, keeping two bytes spare as the writers always have; '.' in every locale.
void formatInto(char* buffer, size_t size, const char* format, va_list args) QV_PRINTF_FORMAT(3, 0);
void formatInto(char* buffer, size_t size, const char* format, va_list args)
{
    std::memset(buffer, 0, size);
    QVCLocaleScope cLocale;
    std::vsnprintf(buffer, size - 1, format, args);
}

} // namespace

QVHTMLFileWriter::QVHTMLFileWriter(QVString* path, bool bom)
{
    initWithPath(path, bom);
}

QVHTMLFileWriter::QVHTMLFileWriter()
{
    init();
}

QVHTMLFileWriter::QVHTMLFileWriter(const QVHTMLFileWriter* other)
{
    if (!other) {
        init();
        return;
    }
    path_ = other->path_ ? other->path_->copy() : nullptr;
    sink_ = other->sink_ ? other->sink_->copy() : new QVXMLFileWriter();
    depth = other->depth;
    startTagOpen_ = other->startTagOpen_;
    lineBreakDue_ = other->lineBreakDue_;
    elements_ = other->elements_;
}

QVHTMLFileWriter::~QVHTMLFileWriter()
{
    QV_LOG("~QVHTMLFileWriter()");
    QVReleaseAndClear(sink_);
    QVReleaseAndClear(path_);
    QV_LOG("~QVHTMLFileWriter()-end");
}

QVHTMLFileWriter* QVHTMLFileWriter::copy()
{
    return new QVHTMLFileWriter(this);
}

QVHTMLFileWriter* QVHTMLFileWriter::retain()
{
    QVObject::retain();
    return this;
}

const char* QVHTMLFileWriter::idClassName()
{
    return typeid(QVHTMLFileWriter*).name();
}

const char* QVHTMLFileWriter::className()
{
    return "QVHTMLFileWriter";
}

const char* QVHTMLFileWriter::descriptionN(int)
{
    return QVLogIsEnabled() ? "(\n" : idClassName();
}

void QVHTMLFileWriter::init()
{
    QVReleaseAndClear(sink_);
    QVReleaseAndClear(path_);
    sink_ = new QVXMLFileWriter();
    depth = 0;
    startTagOpen_ = false;
    lineBreakDue_ = false;
    elements_.clear();
}

void QVHTMLFileWriter::initWithPath(QVString* path, bool bom)
{
    init();
    if (path) {
        path_ = path->retain();
    }
    QVReleaseAndClear(sink_);
    sink_ = new QVXMLFileWriter(path, bom);
    if (!sink_->isOk() && QVLogIsEnabled()) {
        QVLog("QVHTMLFileWriter: Couldn't open file '%s'",
              path ? QVString::CharsOf(path) : "(null)");
    }
}

bool QVHTMLFileWriter::isOk()
{
    if (sink_->isOk()) {
        return true;
    }
    QV_LOG("QVHTMLFileWriter: fileHandle == NULL");
    return false;
}

bool QVHTMLFileWriter::closeFile()
{
    return sink_->closeFile();
}

bool QVHTMLFileWriter::hasError() const
{
    return sink_->hasError();
}

void QVHTMLFileWriter::synchronizeFile()
{ }

void QVHTMLFileWriter::closeOpenStartTag()
{
    if (startTagOpen_) {
        sink_->write(">");
        startTagOpen_ = false;
    }
}

void QVHTMLFileWriter::lineBreakAndIndentation()
{
    writeLineBreak();
    writeIndentation();
}

void QVHTMLFileWriter::writeStartDocument()
{
    sink_->write("<!DOCTYPE html>");
}

bool QVHTMLFileWriter::writeEndDocument()
{
    while (depth > 0) {
        writeEndElement(false);
    }
    return closeFile();
}

void QVHTMLFileWriter::writeStartElementWithName(const char* name, bool isInline)
{
    closeOpenStartTag();
    if (!isInline) {
        lineBreakAndIndentation();
    }
    sink_->write("<");
    sink_->write(name);
    pushElementStack(name);
    startTagOpen_ = true;
    lineBreakDue_ = true;
    ++depth;
}

void QVHTMLFileWriter::writeStartElement(const char* name)
{
    writeStartElementWithName(name, false);
}

void QVHTMLFileWriter::writeEndElement(bool isInline)
{
    if (elements_.empty()) {
        // Nothing of ours to end: a preset depth just unwinds.
        if (depth > 0) {
            --depth;
        }
        return;
    }
    const std::string name = elements_.back();
    writeEndElementWithName(name.c_str(), isInline);
}

void QVHTMLFileWriter::writeEndElementWithName(const char* name, bool isInline)
{
    if (depth <= 0 && QVLogIsEnabled()) {
        QVLog("Error, QVHTMLFileWriter: Cannot write more end elements than start elements.");
    }
    --depth;
    if (startTagOpen_) {
        closeOpenStartTag();
    } else if (!isInline && lineBreakDue_) {
        lineBreakAndIndentation();
    }
    sink_->write("</");
    sink_->write(name);
    sink_->write(">");
    popElementStack();
    startTagOpen_ = false;
    lineBreakDue_ = true;
}

void QVHTMLFileWriter::writeEndElement(const char* name, bool isInline)
{
    writeEndElementWithName(name, isInline);
}

void QVHTMLFileWriter::writeEmptyElement(const char* name)
{
    closeOpenStartTag();
    lineBreakAndIndentation();
    sink_->write("<");
    sink_->write(name);
    sink_->write("/>");
    lineBreakDue_ = true;
}

void QVHTMLFileWriter::writeEmptyElementWithName(const char* name)
{
    writeEmptyElement(name);
}

void QVHTMLFileWriter::writeCloseStartElement()
{
    closeOpenStartTag();
}

void QVHTMLFileWriter::writeCloseElement(bool empty)
{
    sink_->write(empty ? "/>" : ">");
    startTagOpen_ = false;
}

void QVHTMLFileWriter::writeAttributeWithName(const char* name, const char* value)
{
    if (!name || !*name || !value || !*value) {
        return;
    }
    if (!startTagOpen_) {
        QV_LOG("Error, QVHTMLFileWriter: No open start element");
        return;
    }
    sink_->write(" ");
    sink_->write(name);
    sink_->write("=\"");
    sink_->writeEscape(value);
    sink_->write("\"");
}

void QVHTMLFileWriter::writeAttributeWithNameFormat(const char* name, const char* format, ...)
{
    if (!format || !*format) {
        return;
    }
    char buffer[kAttributeBuffer];
    va_list args;
    va_start(args, format);
    formatInto(buffer, sizeof buffer, format, args);
    va_end(args);
    writeAttributeWithName(name, buffer);
}

void QVHTMLFileWriter::writeCharacters(bool newLine, const char* text, bool raw)
{
    if (startTagOpen_) {
        sink_->write(">");
        startTagOpen_ = false;
        lineBreakDue_ = false;
    }
    if (newLine) {
        lineBreakAndIndentation();
        lineBreakDue_ = true;
    }
    if (!text) {
        return;
    }
    if (raw) {
        sink_->write(text);
    } else {
        sink_->writeEscape(text);
    }
}

void QVHTMLFileWriter::writeCharacters(const char* text, bool raw)
{
    writeCharacters(false, text, raw);
}

void QVHTMLFileWriter::writeCharactersFormatV(bool newLine, const char* format, va_list args)
{
    if (!format || !*format) {
        return;
    }
    if (startTagOpen_) {
        sink_->write(">");
        startTagOpen_ = false;
        lineBreakDue_ = false;
    }
    if (newLine) {
        lineBreakAndIndentation();
        lineBreakDue_ = true;
    }
    char buffer[kTextBuffer];
    formatInto(buffer, sizeof buffer, format, args);
    if (buffer[0]) {
        sink_->writeEscape(buffer);
    }
}

void QVHTMLFileWriter::writeCharactersFormat(const char* format, ...)
{
    if (!format || !*format) {
        return;
    }
    char buffer[kTextBuffer];
    va_list args;
    va_start(args, format);
    formatInto(buffer, sizeof buffer, format, args);
    va_end(args);
    if (buffer[0]) {
        writeCharacters(false, buffer, false);
    }
}

void QVHTMLFileWriter::writeComment(const char* text)
{
    closeOpenStartTag();
    lineBreakAndIndentation();
    sink_->write("<!--");
    sink_->write(text);
    sink_->write("-->");
}

void QVHTMLFileWriter::writeCommentFormat(const char* format, ...)
{
    if (!format || !*format) {
        return;
    }
    char buffer[kTextBuffer];
    va_list args;
    va_start(args, format);
    formatInto(buffer, sizeof buffer, format, args);
    va_end(args);
    writeComment(buffer);
}

void QVHTMLFileWriter::writeCData(const char* text)
{
    closeOpenStartTag();
    sink_->write("<![CDATA[");
    sink_->write(text);
    sink_->write("]]>");
    lineBreakDue_ = false;
}

void QVHTMLFileWriter::writeProcessingInstruction(const char* target, const char* data)
{
    closeOpenStartTag();
    sink_->write("<?");
    sink_->write(target);
    sink_->write(" ");
    sink_->write(data);
    sink_->write("?>");
    lineBreakDue_ = false;
}

void QVHTMLFileWriter::writeNewLineIndentation()
{
    closeOpenStartTag();
    lineBreakAndIndentation();
    lineBreakDue_ = true;
}

void QVHTMLFileWriter::writeLineBreak()
{
    sink_->write(kLineBreak);
}

void QVHTMLFileWriter::writeIndentation()
{
    for (int32_t i = 0; i < depth; ++i) {
        sink_->write(kIndentation);
    }
}

void QVHTMLFileWriter::writeEscape(const char* text)
{
    sink_->writeEscape(text);
}

void QVHTMLFileWriter::writeEscapeCharacters(const char* text, unsigned long length)
{
    sink_->writeEscapeCharacters(text, length);
}

void QVHTMLFileWriter::write(const char* text)
{
    sink_->write(text);
}

void QVHTMLFileWriter::write(QVString* text)
{
    sink_->write(text);
}

void QVHTMLFileWriter::writeNChars(const char* bytes, unsigned long count)
{
    if (bytes && count > 0) {
        sink_->writeNChars(bytes, count);
    }
}

bool QVHTMLFileWriter::writeFile(const char* path)
{
    return sink_->writeFile(path);
}

bool QVHTMLFileWriter::fallbackWriteInChunks(FILE* source)
{
    return sink_->fallbackWriteInChunks(source);
}

void QVHTMLFileWriter::pushElementStack(const char* name)
{
    elements_.emplace_back(name ? name : "");
}

void QVHTMLFileWriter::popElementStack()
{
    if (!elements_.empty()) {
        elements_.pop_back();
    }
}

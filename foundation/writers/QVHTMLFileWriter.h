#pragma once
// Streaming HTML writer: markup goes straight into one file in call order. Unlike the XML
// writer it indents: every element that is not written inline starts on a new line, indented
// with one tab per open element. A start tag stays open for attributes; an element is never
// collapsed to "/>".
//
// The bytes go through a QVXMLFileWriter, which owns the stream: escaping is the XML writer's,
// byte for byte, and so is the sticky error flag. A path that cannot be opened, a short write,
// a failed flush or a failed close makes closeFile() and writeEndDocument() answer false.
// A writer and its copies share one stream: the first closeFile() closes it for all of them,
// and the last one destroyed closes it when nobody did.
//
// Numbers formatted by the *Format operations always use '.' as the decimal point.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/core/QVObject.h"

class QVString;
class QVXMLFileWriter;

class QVHTMLFileWriter : public QVObject {
public:
    // Opens path ("wb"); with bom, writes EF BB BF first. The path is retained.
    QVHTMLFileWriter(QVString* path, bool bom);
    // A writer without stream; it writes nothing.
    QVHTMLFileWriter();
    // The same state (depth, flags, a copy of the element stack and the path) on the same
    // stream.
    explicit QVHTMLFileWriter(const QVHTMLFileWriter* other);
    QVHTMLFileWriter(const QVHTMLFileWriter&) = delete;
    QVHTMLFileWriter& operator=(const QVHTMLFileWriter&) = delete;
    ~QVHTMLFileWriter() override;

    // A new writer in the same state on the same stream, owned by the caller.
    QVHTMLFileWriter* copy() override;
    QVHTMLFileWriter* retain() override;
    const char* idClassName() override;
    // "QVHTMLFileWriter".
    const char* className() override;
    // "(\n" while logging is on, otherwise idClassName(). Static text.
    const char* descriptionN(int level) override;

    // The state of a new writer without stream (a stream held is let go).
    void init();
    // init(), then the opening step of the main constructor.
    void initWithPath(QVString* path, bool bom);
    // True while the stream is open.
    bool isOk();
    // Closes the stream now; true when it was opened and every byte reached the file.
    bool closeFile();
    // The sticky error flag.
    bool hasError() const;
    void synchronizeFile();

    // "<!DOCTYPE html>" without a line break.
    void writeStartDocument();
    // Ends every open element (not inline), then closes the stream; answers as closeFile().
    bool writeEndDocument();

    // Unless inline, a line break and the indentation come first.
    void writeStartElementWithName(const char* name, bool isInline);
    void writeStartElement(const char* name);
    // Ends the innermost element with its own name (nothing is written when none is open).
    void writeEndElement(bool isInline);
    // Ends the innermost element with the given name. A line break and the indentation come
    // first unless inline, unless the start tag is still open, and unless text was written
    // inline since the last markup.
    void writeEndElementWithName(const char* name, bool isInline);
    void writeEndElement(const char* name, bool isInline);
    // "<name/>" on a new line; depth and stack unchanged.
    void writeEmptyElement(const char* name);
    void writeEmptyElementWithName(const char* name);
    // ">" when a start tag is open.
    void writeCloseStartElement();
    // "/>" or ">" whatever the state.
    void writeCloseElement(bool empty);

    // Only while a start tag is open; a null or empty name or value writes nothing. The value
    // is escaped.
    void writeAttributeWithName(const char* name, const char* value);
    // The value formatted (at most 10,238 bytes); a null or empty format writes nothing.
    void writeAttributeWithNameFormat(const char* name, const char* format, ...)
        QV_PRINTF_FORMAT(3, 4);

    // Closes an open start tag, starts a new line when asked, then writes the text (escaped
    // unless raw).
    void writeCharacters(bool newLine, const char* text, bool raw);
    void writeCharacters(const char* text, bool raw);
    // Formatted text (at most 1,022 bytes), escaped. With newLine: the start tag is closed and
    // the new line written even when the text comes out empty.
    template <typename Bool, std::enable_if_t<std::is_same_v<Bool, bool>, int> = 0>
    void writeCharactersFormat(Bool newLine, const char* format, ...) QV_PRINTF_FORMAT(3, 4);
    // Formatted text written as writeCharacters(false, text, false) when it is not empty.
    void writeCharactersFormat(const char* format, ...) QV_PRINTF_FORMAT(2, 3);
    // On a new line, unescaped.
    void writeComment(const char* text);
    void writeCommentFormat(const char* format, ...) QV_PRINTF_FORMAT(2, 3);
    void writeCData(const char* text);
    void writeProcessingInstruction(const char* target, const char* data);
    // Closes an open start tag, then a line break and the indentation.
    void writeNewLineIndentation();
    // "\n"; one "\t" per open element.
    void writeLineBreak();
    void writeIndentation();
    void writeEscape(const char* text);
    void writeEscapeCharacters(const char* text, unsigned long length);
    // Raw bytes; an open start tag stays open.
    void write(const char* text);
    void write(QVString* text);
    void writeNChars(const char* bytes, unsigned long count);
    // Appends another file's bytes unchanged; false when it could not be read or written whole.
    bool writeFile(const char* path);
    bool fallbackWriteInChunks(FILE* source);
    // Stack bookkeeping only.
    void pushElementStack(const char* name);
    void popElementStack();

    // Elements started and not yet ended. Page-fragment writers preset it (to 5).
    int32_t depth = 0;

private:
    void writeCharactersFormatV(bool newLine, const char* format, va_list args);
    void closeOpenStartTag();
    void lineBreakAndIndentation();

    QVString* path_ = nullptr;
    QVXMLFileWriter* sink_ = nullptr;
    bool startTagOpen_ = false;
    bool lineBreakDue_ = false;
    std::vector<std::string> elements_;
};

template <typename Bool, std::enable_if_t<std::is_same_v<Bool, bool>, int>>
void QVHTMLFileWriter::writeCharactersFormat(Bool newLine, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeCharactersFormatV(newLine, format, args);
    va_end(args);
}

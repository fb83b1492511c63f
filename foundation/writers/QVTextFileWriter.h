#pragma once
// Streaming plain-text writer: text goes into one file byte for byte, without markup or
// escaping. The bytes go through a QVXMLFileWriter, which owns the stream and its sticky error
// flag: a path that cannot be opened, a short write, a failed flush or a failed close makes
// closeFile() answer false. A writer and its copies share one stream (the first closeFile()
// closes it for all; the last one destroyed closes it when nobody did).
#include <cstdint>
#include <cstdio>

#include "foundation/core/QVLog.h"
#include "foundation/core/QVObject.h"

class QVString;
class QVXMLFileWriter;

class QVTextFileWriter : public QVObject {
public:
    // Opens path ("wb"); with bom, writes EF BB BF first. The path is retained.
    QVTextFileWriter(QVString* path, bool bom);
    // A writer without stream; it writes nothing.
    QVTextFileWriter();
    // A writer on the same stream, with a copy of the path.
    explicit QVTextFileWriter(const QVTextFileWriter* other);
    QVTextFileWriter(const QVTextFileWriter&) = delete;
    QVTextFileWriter& operator=(const QVTextFileWriter&) = delete;
    ~QVTextFileWriter() override;

    // A new writer on the same stream, owned by the caller.
    QVTextFileWriter* copy() override;
    QVTextFileWriter* retain() override;
    const char* idClassName() override;
    // "QVTextFileWriter".
    const char* className() override;
    // "(\n". Static text.
    const char* descriptionN(int level) override;

    // True while the stream is open.
    bool isOk();
    // Closes the stream now; true when it was opened and every byte reached the file.
    bool closeFile();
    // The sticky error flag.
    bool hasError() const;
    void synchronizeFile();

    // The text unchanged; null writes nothing.
    void writeCharacters(const char* text);
    void write(const char* text);
    void write(QVString* text);
    // Formatted text (at most 5,118 bytes) unchanged; a null or empty format writes nothing.
    void writeCharactersFormat(const char* format, ...) QV_PRINTF_FORMAT(2, 3);
    // count bytes when bytes is not null and count > 0.
    void writeNChars(const char* bytes, int count);
    // "\n"; one "\t" per unit of the depth (which stays 0).
    void writeLineBreak();
    void writeIndentation();
    // Appends another file's bytes unchanged; false when it could not be read or written whole.
    bool writeFile(const char* path);
    bool fallbackWriteInChunks(FILE* source);

private:
    QVString* path_ = nullptr;
    QVXMLFileWriter* sink_ = nullptr;
    int32_t depth_ = 0;
};

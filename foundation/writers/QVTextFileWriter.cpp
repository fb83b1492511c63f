// Streaming plain-text writer over the XML writer's stream.
#include "foundation/writers/QVTextFileWriter.h"

#include <cstdarg>
#include <cstring>
#include <typeinfo>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

constexpr size_t kFormatBuffer = 5120;

} // namespace

QVTextFileWriter::QVTextFileWriter(QVString* path, bool bom)
{
    if (path) {
        path_ = path->retain();
    }
    sink_ = new QVXMLFileWriter(path, bom);
    if (!sink_->isOk() && QVLogIsEnabled()) {
        QVLog("QVTextFileWriter: Couldn't open file '%s'",
              path ? QVString::CharsOf(path) : "(null)");
    }
}

QVTextFileWriter::QVTextFileWriter() : sink_(new QVXMLFileWriter())
{ }

QVTextFileWriter::QVTextFileWriter(const QVTextFileWriter* other)
{
    QV_LOG("QVTextFileWriter QVTextFileWriter()");
    path_ = other && other->path_ ? other->path_->copy() : nullptr;
    sink_ = other && other->sink_ ? other->sink_->copy() : new QVXMLFileWriter();
    depth_ = other ? other->depth_ : 0;
}

QVTextFileWriter::~QVTextFileWriter()
{
    QV_LOG("QVTextFileWriter ~QVTextFileWriter()");
    QVReleaseAndClear(sink_);
    QVReleaseAndClear(path_);
}

QVTextFileWriter* QVTextFileWriter::copy()
{
    return new QVTextFileWriter(this);
}

QVTextFileWriter* QVTextFileWriter::retain()
{
    QVObject::retain();
    return this;
}

const char* QVTextFileWriter::idClassName()
{
    return typeid(QVTextFileWriter*).name();
}

const char* QVTextFileWriter::className()
{
    return "QVTextFileWriter";
}

const char* QVTextFileWriter::descriptionN(int)
{
    return "(\n";
}

bool QVTextFileWriter::isOk()
{
    if (sink_->isOk()) {
        return true;
    }
    QV_LOG("QVTextFileWriter: fileHandle == NULL");
    return false;
}

bool QVTextFileWriter::closeFile()
{
    return sink_->closeFile();
}

bool QVTextFileWriter::hasError() const
{
    return sink_->hasError();
}

void QVTextFileWriter::synchronizeFile()
{ }

void QVTextFileWriter::writeCharacters(const char* text)
{
    sink_->write(text);
}

void QVTextFileWriter::write(const char* text)
{
    sink_->write(text);
}

void QVTextFileWriter::write(QVString* text)
{
    sink_->write(text);
}

void QVTextFileWriter::writeCharactersFormat(const char* format, ...)
{
    if (!format || !*format) {
        return;
    }
    char buffer[kFormatBuffer];
    std::memset(buffer, 0, sizeof buffer);
    va_list args;
    va_start(args, format);
    {
        QVCLocaleScope cLocale;
        std::vsnprintf(buffer, sizeof buffer - 1, format, args);
    }
    va_end(args);
    sink_->write(buffer);
}

void QVTextFileWriter::writeNChars(const char* bytes, int count)
{
    if (bytes && count > 0) {
        sink_->writeNChars(bytes, static_cast<unsigned long>(count));
    }
}

void QVTextFileWriter::writeLineBreak()
{
    sink_->write("\n");
}

void QVTextFileWriter::writeIndentation()
{
    for (int32_t i = 0; i < depth_; ++i) {
        sink_->write("\t");
    }
}

bool QVTextFileWriter::writeFile(const char* path)
{
    return sink_->writeFile(path);
}

bool QVTextFileWriter::fallbackWriteInChunks(FILE* source)
{
    return sink_->fallbackWriteInChunks(source);
}

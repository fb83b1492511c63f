#include "docx/writers/text2docx/QVText2DocxRunText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"

QVText2DocxRunText::QVText2DocxRunText()
    : language(new QVString(-1, "en-US")), text_(new QVString())
{ }

QVText2DocxRunText::~QVText2DocxRunText()
{
    QVReleaseAndClear(text_);
    QVReleaseAndClear(language);
}

QVText2DocxRunText* QVText2DocxRunText::copy()
{
    auto* run = new QVText2DocxRunText();
    run->rProperty = rProperty;
    run->setRunText(text_);
    if (language != nullptr) {
        QVReleaseAndClear(run->language);
        run->language = new QVString(language);
    }
    run->spaceWidth = spaceWidth;
    run->spaceWidthAtStart = spaceWidthAtStart;
    run->textWidth = textWidth;
    run->insideSpacing = insideSpacing;
    run->outsideSpacing = outsideSpacing;
    run->hasLeadingSpace = hasLeadingSpace;
    run->hasTrailingSpace = hasTrailingSpace;
    run->textScanIndex = textScanIndex;
    run->textScanCount = textScanCount;
    return run;
}

QVRect QVText2DocxRunText::displayRect()
{
    return geometry.frame;
}

void QVText2DocxRunText::setRunText(QVString* text)
{
    if (text != text_ || text_ == nullptr) {
        QVString* copied = text != nullptr ? new QVString(text) : new QVString();
        QVReleaseAndClear(text_);
        text_ = copied;
    }
    const int64_t bytes = text_->byteLength();
    if (bytes == 0) {
        hasLeadingSpace = hasTrailingSpace = false;
        return;
    }
    const char* chars = QVString::CharsOf(text_);
    if (chars[0] == ' ') {
        hasLeadingSpace = true;
    }
    if (chars[bytes - 1] == ' ') {
        hasTrailingSpace = true;
    }
}

void QVText2DocxRunText::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("w:r");
    QVDocx_RPr property = rProperty;
    const int64_t characters = text_ != nullptr ? text_->length() : 0;
    property.characterSpacing =
        characters >= 2 ? outsideSpacing / static_cast<float>(characters) : outsideSpacing;
    writeProperty(property, writer);
    writer->writeStartElement("w:t");
    const char* chars = QVString::CharsOf(text_);
    writer->writeCharacters(chars != nullptr ? chars : "");
    writer->writeEndElement();
    writer->writeEndElement();
}

void QVText2DocxRunText::writeProperty(const QVDocx_RPr& property, QVXMLFileWriter* writer)
{
    // Bytewise: an unequal copy only costs a new rendering.
    if (!hasRendered_ || std::memcmp(&renderedFor_, &property, sizeof property) != 0) {
        hasRendered_ = false;
        char* bytes = nullptr;
        size_t size = 0;
        if (FILE* stream = open_memstream(&bytes, &size)) {
            auto* memory = new QVXMLFileWriter(stream);
            QVText2DocxUtilities::WriteRProperty(property, memory);
            const bool ok = memory->closeFile();
            memory->release();
            hasRendered_ = std::fclose(stream) == 0 && ok;
            rendered_.assign(bytes != nullptr ? bytes : "", size);
            std::free(bytes);
        }
        std::memcpy(&renderedFor_, &property, sizeof property);
    }
    if (!hasRendered_) {
        QVText2DocxUtilities::WriteRProperty(property, writer);
        return;
    }
    writer->writeCloseStartElement();
    writer->writeNChars(rendered_.data(), rendered_.size());
}

void QVText2DocxRunText::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    const char* chars = QVString::CharsOf(text_);
    if (writer != nullptr && chars != nullptr && chars[0] != '\0') {
        writer->writeCharacters(chars);
    }
}

void QVText2DocxRunText::optimizePropertyAtStart(bool)
{
    spaceWidthAtStart = spaceWidth;
    const float size = rProperty.fontSize;
    const double standard = std::round(static_cast<double>(size) * 2.0) / 2.0;
    float newInside = insideSpacing;
    float newSpace = spaceWidth;
    // A size of 0 (or not a number) has no factor: the widths stay as they are.
    if (size > 0.0f && std::isfinite(size)) {
        const double factor = standard / static_cast<double>(size);
        const auto standardWidth = static_cast<float>(factor * static_cast<double>(textWidth));
        newInside = (textWidth - standardWidth) + insideSpacing;
        newSpace = static_cast<float>(factor * static_cast<double>(spaceWidth));
        textWidth = standardWidth;
        rProperty.fontSize = static_cast<float>(standard);
        rProperty.reservedSize = static_cast<float>(standard);
    }
    spaceWidth = newSpace;
    insideSpacing = newInside;
    rProperty.characterSpacing = newInside;
    if (spaceWidthAtStart < 0.1f) {
        spaceWidthAtStart = newSpace;
    }
}

QVText2DocxRunText* QVText2DocxRunText::splitBankSpaceRunTextBehind()
{
    if (pdfScanLength <= 1) {
        return nullptr;
    }
    const int64_t bytes = text_->byteLength();
    const char* chars = QVString::CharsOf(text_);
    if (bytes > 0 && std::isspace(static_cast<unsigned char>(chars[bytes - 1]))) {
        const int64_t characters = text_->length();
        insideSpacing -= characters > 0 ? insideSpacing / static_cast<float>(characters) : 0.0f;
        QVString shorter(static_cast<long>(bytes - 1), chars);
        setRunText(&shorter);
        textWidth -= spaceWidth;
        geometry.frame.size.width -= spaceWidth;
        geometry.xRight = geometry.xLeft + textWidth;
        --pdfScanLength;
    }
    auto* space = new QVText2DocxRunText();
    QVString blank(-1, " ");
    space->setRunText(&blank);
    space->isAnnotation = isAnnotation;
    space->pdfScanIndex = pdfScanIndex + pdfScanLength;
    space->pdfScanLength = 1;
    space->rProperty = rProperty;
    space->rProperty.characterSpacing = 0.0f;
    QVPDFCTMInfo& g = space->geometry;
    const float x = geometry.frame.origin.x + geometry.frame.size.width;
    g.xLeft = x;
    g.frame = QVRect{{x, geometry.frame.origin.y}, {spaceWidth, geometry.frame.size.height}};
    g.xRight = x + spaceWidth;
    g.bottomLeft = QVPoint{x, geometry.frame.origin.y + geometry.frame.size.height};
    g.fontSize = geometry.fontSize;
    space->textWidth = spaceWidth;
    space->spaceWidth = spaceWidth;
    return space;
}

int QVText2DocxRunText::RotationOfRunTextArray(QVArray* runs)
{
    static const int kAngles[] = {0, 90, 180, 270};
    int64_t counts[4] = {};
    for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
        auto* run = runs->objectAtIndexAs<QVText2DocxRunText>(i);
        if (run == nullptr) {
            continue;
        }
        const float r = run->geometry.rotation;
        const int group = r > 85 && r < 95     ? 1
                          : r > 175 && r < 185 ? 2
                          : r > 265 && r < 275 ? 3
                                               : 0;
        ++counts[group];
    }
    int best = 0;
    for (int group = 1; group < 4; ++group) {
        if (counts[group] >= counts[best]) {
            best = group;
        }
    }
    return counts[best] > 0 ? kAngles[best] : 0;
}

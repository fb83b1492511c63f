/*
 * Gives floating drawings their neutral defaults and turns a drawing's number and layer into its
 * stacking order. ZIndexFor scales the number and shifts it into the layer's range, zIndex()
 * applies that to the run's own fields, and RelativeHeightFor lifts the result into an unsigned
 * range. Field copying sits apart from copy() so that a subclass can fill its own new object
 * through copyPictFieldsFrom.
 */
#include "docx/tables/drawings/QVDocxRunPict.h"

#include <cstdint>
#include <cstdio>
#include <typeinfo>

#include "foundation/core/QVLog.h"

const int64_t kQVDocx_PictIndexStep = 1024;

namespace {

// Offsets of the two layers' number spaces, so that every drawing behind the text stays
// below every drawing in front of it.
constexpr int64_t kBehindTextBase = 251657216;
constexpr int64_t kInFrontOfTextBase = 251659264;

} // namespace

QVDocxRunPict::QVDocxRunPict() = default;

QVDocxRunPict::~QVDocxRunPict() = default;

QVDocxRunPict* QVDocxRunPict::copy()
{
    auto* copied = new QVDocxRunPict();
    copied->copyPictFieldsFrom(this);
    return copied;
}

void QVDocxRunPict::copyPictFieldsFrom(const QVDocxRunPict* source)
{
    copyRunFieldsFrom(source);
    // Only the pointer is copied, without a retain, so the copy depends on the paragraph staying
    // alive just as the source does.
    anchorParagraph = source->anchorParagraph;
    anchorOffset = source->anchorOffset;
    anchorParagraphTop = source->anchorParagraphTop;
    pictZIndex = source->pictZIndex;
    pictLayer = source->pictLayer;
}

const char* QVDocxRunPict::keepDescription(const char* text)
{
    try {
        // The assignment may have to allocate; if that throws, the class name is answered instead
        // and no exception leaves.
        keptDescription_ = text;
    } catch (...) {
        return idClassName();
    }
    return keptDescription_.c_str();
}

QVDocxRunPict* QVDocxRunPict::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunPict::idClassName()
{
    return typeid(QVDocxRunPict*).name();
}

const char* QVDocxRunPict::className()
{
    return "QVDocxRunPict";
}

const char* QVDocxRunPict::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    std::snprintf(description_, sizeof description_, "pdfScanIndex: %d",
                  static_cast<int>(pdfScanIndex));
    return description_;
}

void QVDocxRunPict::writeWithXMLWriter(QVXMLFileWriter*)
{ }

void QVDocxRunPict::writeWithWriter_TXT(QVTextFileWriter*, bool)
{ }

void QVDocxRunPict::writeWithWriter_HTML(QVHTMLFileWriter*, bool)
{ }

QVRect QVDocxRunPict::displayRect()
{
    return QVRectZero;
}

QVDocxRunPictInfo* QVDocxRunPict::getPictInfo()
{
    return nullptr;
}

int64_t QVDocxRunPict::ZIndexFor(int64_t number, int32_t layer)
{
    // The page hands out small numbers; a hostile count still must not overflow.
    constexpr int64_t kLimit = INT64_MAX / (2 * 1024) - kInFrontOfTextBase;
    const int64_t n = number > kLimit ? kLimit : (number < -kLimit ? -kLimit : number);
    if (layer == kLayerBehindText) {
        // Number 3 behind the text gives 3072 - 251657216 = -251654144; in front it gives 3072 +
        // 251659264 = 251662336.
        return n * kQVDocx_PictIndexStep - kBehindTextBase;
    }
    if (layer == kLayerInFrontOfText) {
        return n * kQVDocx_PictIndexStep + kInFrontOfTextBase;
    }
    return number;
}

int64_t QVDocxRunPict::RelativeHeightFor(int64_t z)
{
    const int64_t lift = kBehindTextBase;
    // The lift is positive, so the sum can overflow only upwards, and that is tested before
    // adding. A z of -251654144 becomes 3072, and 251662336 becomes 503319552.
    const int64_t height = z > INT64_MAX - lift ? INT64_MAX : z + lift;
    return height < 0 ? 0 : (height > int64_t(UINT32_MAX) ? int64_t(UINT32_MAX) : height);
}

int64_t QVDocxRunPict::zIndex() const
{
    return ZIndexFor(pictZIndex, pictLayer);
}

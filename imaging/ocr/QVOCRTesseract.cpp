#include "imaging/ocr/QVOCRTesseract.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/pageiterator.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVDictionary.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCREngine.h"
#include "imaging/ocr/QVOCRLineImages.h"
#include "imaging/ocr/QVOCRPageInk.h"
#include "imaging/ocr/QVOCRPageRotation.h"
#include "imaging/ocr/QVOCRSpecks.h"
#include "imaging/ocr/QVOCRTesseractDelegate.h"

const char* const kQVOCRParamTesseditPagesegMode = "tessedit_pageseg_mode";
const char* const kQVOCRParamUserDefinedDpi = "user_defined_dpi";

namespace {

// Engine parameters that each engine keeps for itself. Many of the engine's parameters are
// process-wide: setting one from a page worker would change the engines of every other worker
// while they recognise, so only these are accepted.
constexpr const char* kPerEngineParameters[] = {
    "tessedit_pageseg_mode",   "user_defined_dpi",          "tessedit_char_whitelist",
    "tessedit_char_blacklist", "tessedit_char_unblacklist", "preserve_interword_spaces",
    "tessedit_do_invert",      "thresholding_method",       "load_system_dawg",
    "load_freq_dawg",
};

// The skew is measured on the page's ink (QVOCRInkOfPage): pixels darker than this grey level,
// as the image library's own deskewing takes them.
constexpr int kSkewInkThreshold = 130;
// The skew search on the ink: swept over +/- 12 degrees in 1-degree steps on a copy reduced 4
// times, then refined by halving down to 0.01 degree on a copy reduced twice. At the OCR
// resolution (300 dpi by default) text lines stay several pixels high in both.
constexpr int kSkewSweepReduction = 4;
constexpr int kSkewSearchReduction = 2;
constexpr float kSkewSweepRange = 12.0f;
constexpr float kSkewSweepDelta = 1.0f;
constexpr float kSkewMinSearchDelta = 0.01f;
// Below this confidence (the search's best score against its worst) the page holds too little
// text in lines to tell a skew, e.g. a photograph or a blank page: it is left as it is. The
// image library's own deskewing uses the same bound.
constexpr float kMinSkewConfidence = 3.0f;
// A page is straightened only past this skew, in degrees: below it a line across an A4 page
// drifts by less than 3.2 points, a quarter of a 10-point text line, so sparse-text lines stay
// whole, and the page is not resampled for nothing.
constexpr float kMinStraightenAngle = 0.3f;

constexpr float kPi = 3.14159265358979323846f;

// The text's own resolution is read off its letters: the x-height of body text (9 to 12
// points) is about half its size, 0.075 inch at 11 points. The marks of lower-case letters
// without ascenders make up about half of a text's letter-sized marks, so the 30th
// percentile of the marks' heights falls among them whatever the language's mix.
constexpr double kBodyXHeightInches = 0.075;
constexpr double kXHeightPercentile = 0.3;
// Marks counted as letters, on the ink reduced twice: at least 3 pixels high (specks and
// dots are not), at most 4 times as wide as high (rules and dashes are not), at most an
// eighth of the page high (vertical rules, pictures). Fewer than kMinTextMarks: no text to
// tell by.
constexpr int kTextReduction = 2;
constexpr int kMinMarkHeight = 3;
constexpr int kMaxMarkAspect = 4;
constexpr int kMaxMarkPageShare = 8;
constexpr size_t kMinTextMarks = 50;
// The text's own resolution replaces the one given only past this factor: a scan declared at
// a resolution a third of its own, not a page set in large type.
constexpr unsigned kTextResolutionMismatch = 2;

// A page without colour (every pixel grey) as an 8-bit grey image, NEW; null when the page
// has colour or is not 32-bit. The engine thresholds and reads each channel of a colour image
// apart; a scan of grey pixels costs it a third of that as one channel, as when it reads the
// grey scan itself.
Pix* greyOfColourlessPage(Pix* pix)
{
    if (pix == nullptr || pixGetDepth(pix) != 32) {
        return nullptr;
    }
    const l_int32 width = pixGetWidth(pix);
    const l_int32 height = pixGetHeight(pix);
    const l_int32 wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* line = data + int64_t(y) * wpl;
        for (l_int32 x = 0; x < width; ++x) {
            const l_uint32 word = line[x];
            const l_uint32 red = word >> 24;
            if (((word >> 16) & 0xFF) != red || ((word >> 8) & 0xFF) != red) {
                return nullptr;
            }
        }
    }
    return pixGetRGBComponent(pix, COLOR_RED);
}

bool isPerEngineParameter(const char* name)
{
    for (const char* known : kPerEngineParameters) {
        if (std::strcmp(known, name) == 0) {
            return true;
        }
    }
    return false;
}

// Recognition runs on the calling thread only: the engine's parallel loops ask for teams of a
// fixed size, which page workers would multiply (and whose spinning threads slow a busy
// machine down badly). With no active parallel level allowed, every loop of this thread runs
// as a team of one. Both settings belong to the calling thread's own OpenMP data environment:
// other threads and the process environment are left as they are.
void keepEngineOnThisThread()
{
    omp_set_max_active_levels(0);
    omp_set_num_threads(1);
}

} // namespace

QVOCRTesseract::QVOCRTesseract(const char* languageA, QVDictionary* variablesA, QVArray* configsA,
                               const char* tessdataPathA, QVOCRPageSegmentationMode mode,
                               QVOCREngineMode engineModeA)
{
    const char* path = tessdataPathA != nullptr ? tessdataPathA : "";
    tessdataPath = new QVString(static_cast<long>(std::strlen(path)), path);
    variables = variablesA != nullptr ? variablesA : new QVDictionary();
    configs = configsA != nullptr ? configsA : new QVArray();
    engineMode = engineModeA;
    cachedVariables = new QVDictionary();

    engine = new QVOCREngine();
    monitor = new tesseract::ETEXT_DESC();
    monitor->cancel = &QVOCRTesseract::tesseractCancelCallbackFunction;
    monitor->cancel_this = this;

    sourceResolution = 72;
    setPageSegmentationMode(mode);
    setLanguage(languageA);
    // Judged on the language asked for: a failed initialisation empties `language`, and the
    // parsers still lay out the page's text by the language its user chose.
    char asked[128] = {};
    std::snprintf(asked, sizeof asked, "%.*s", kMaxLanguageLength,
                  languageA != nullptr ? languageA : "");
    isCJKLanguage = std::strcmp(asked, "chi_sim") == 0 || std::strcmp(asked, "chi_tra") == 0 ||
                    std::strcmp(asked, "jpn") == 0 || std::strcmp(asked, "kor") == 0;
}

bool QVOCRTesseract::ShouldStraighten(float skewDegrees)
{
    return std::fabs(skewDegrees) > kMinStraightenAngle;
}

unsigned QVOCRTesseract::TextResolution(Pix* ink)
{
    if (ink == nullptr || pixGetDepth(ink) != 1) {
        return 0;
    }
    // Halved, a mark keeps any pixel of ink it had (rank 1), and costs a quarter.
    Pix* reduced = pixReduceRankBinary2(ink, 1, nullptr);
    if (reduced == nullptr) {
        return 0;
    }
    Boxa* marks = pixConnCompBB(reduced, 8);
    const l_int32 pageHeight = pixGetHeight(reduced);
    pixDestroy(&reduced);
    if (marks == nullptr) {
        return 0;
    }
    std::vector<l_int32> heights;
    const l_int32 count = boxaGetCount(marks);
    for (l_int32 i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(marks, i, &x, &y, &w, &h) != 0) {
            continue;
        }
        if (h >= kMinMarkHeight && w <= kMaxMarkAspect * h && h <= pageHeight / kMaxMarkPageShare) {
            heights.push_back(h);
        }
    }
    boxaDestroy(&marks);
    if (heights.size() < kMinTextMarks) {
        return 0;
    }
    const auto at = heights.begin() + std::ptrdiff_t(double(heights.size()) * kXHeightPercentile);
    std::nth_element(heights.begin(), at, heights.end());
    return unsigned(std::lround(double(*at) * kTextReduction / kBodyXHeightInches));
}

unsigned QVOCRTesseract::engineResolution() const
{
    return textResolution_ != 0 ? textResolution_ : sourceResolution;
}

void QVOCRTesseract::adoptTextResolution(unsigned text)
{
    if (textResolutionCeiling <= sourceResolution || textResolution_ != 0) {
        return;
    }
    if (text < kTextResolutionMismatch * sourceResolution) {
        return;
    }
    textResolution_ = std::min({text, textResolutionCeiling, kMaxSourceResolution});
    QV_LOG("QVOCRTesseract: the text reads as print at %u dpi, not %u", textResolution_,
           sourceResolution);
    tellEngineResolution(textResolution_);
}

bool QVOCRTesseract::hasOrientationData() const
{
    // With an empty folder the engine looks in its own default place, which is not checked.
    if (tessdataPath->byteLength() == 0) {
        return true;
    }
    const std::string osd = std::string(tessdataPath->UTF8String()) + "/osd.traineddata";
    return access(osd.c_str(), R_OK) == 0;
}

QVOCRTesseract::~QVOCRTesseract()
{
    freeTesseract();
    delegate = nullptr;
    QVReleaseAndClear(tessdataPath);
    QVReleaseAndClear(variables);
    QVReleaseAndClear(configs);
    QVReleaseAndClear(cachedVariables);
    freeCurrentImage();
    pixDestroy(&waitingPage_);
    pixDestroy(&recognizedInk);
}

void QVOCRTesseract::freeCurrentImage()
{
    if (currentPix_ != nullptr) {
        pixDestroy(&currentPix_);
    } else {
        std::free(currentImage.pixels);
    }
    currentImage = QVOCRImageBuffer{};
}

Pix* QVOCRTesseract::pagePix() const
{
    if (waitingPage_ != nullptr) {
        return waitingPage_;
    }
    return engineReady_ ? engine->GetInputImage() : nullptr;
}

void QVOCRTesseract::giveEngineThePage()
{
    if (waitingPage_ == nullptr || !engineReady_) {
        return;
    }
    try {
        engine->Clear();
        engine->SetImage(waitingPage_);
        engine->SetSourceResolution(static_cast<int>(waitingResolution_));
    } catch (const std::exception& e) {
        QV_LOG("Can't set image: %s", e.what());
    }
    pixDestroy(&waitingPage_);
}

void QVOCRTesseract::tellEngineResolution(unsigned dpi)
{
    waitingResolution_ = dpi;
    if (engineReady_ && waitingPage_ == nullptr && currentImage.pixels != nullptr) {
        engine->SetSourceResolution(static_cast<int>(dpi));
    }
}

void QVOCRTesseract::freeTesseract()
{
    if (engine != nullptr) {
        engine->End();
        delete engine;
        engine = nullptr;
    }
    if (monitor != nullptr) {
        monitor->cancel = nullptr;
        monitor->cancel_this = nullptr;
        delete monitor;
        monitor = nullptr;
    }
    engineReady_ = false;
}

void QVOCRTesseract::setLanguage(const char* languageA)
{
    if (languageA == nullptr) {
        language[0] = '\0';
        freeTesseract();
        return;
    }
    std::snprintf(language, sizeof language, "%.*s", kMaxLanguageLength, languageA);
    resetEngine();
}

void QVOCRTesseract::resetEngine()
{
    initFailure_[0] = '\0';
    // A wrapper whose earlier initialisation failed starts over with a fresh engine.
    if (engine == nullptr) {
        engine = new QVOCREngine();
    }
    if (monitor == nullptr) {
        monitor = new tesseract::ETEXT_DESC();
        monitor->cancel = &QVOCRTesseract::tesseractCancelCallbackFunction;
        monitor->cancel_this = this;
    }
    if (configEngine()) {
        engineReady_ = true;
        loadVariables();
        setOtherCachedValues();
        isRecognized = false;
        isLayoutAnalyzed = false;
        return;
    }
    QV_LOG("ERROR! Can't init Tesseract engine.");
    std::snprintf(initFailure_, sizeof initFailure_,
                  "The OCR language data for \"%s\" could not be loaded.", language);
    language[0] = '\0';
    pageSegmentationMode = 1;
    engineMode = 1;
    freeTesseract();
}

bool QVOCRTesseract::configEngine()
{
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (int i = 0; i < variables->count(); ++i) {
        QVString* name = variables->key(i);
        auto* value = dynamic_cast<QVString*>(variables->value(i));
        if (name == nullptr || value == nullptr) {
            continue;
        }
        if (!isPerEngineParameter(name->UTF8String())) {
            QV_LOG("QVOCRTesseract: process-wide parameter %s not set", name->UTF8String());
            continue;
        }
        names.emplace_back(name->UTF8String());
        values.emplace_back(value->UTF8String());
    }
    std::vector<std::string> configTexts;
    for (int64_t i = 0; i < configs->count(); ++i) {
        if (auto* config = dynamic_cast<QVString*>(configs->objectAtIndex(static_cast<long>(i)))) {
            configTexts.emplace_back(config->UTF8String());
        }
    }
    std::vector<char*> configPointers;
    for (std::string& text : configTexts) {
        configPointers.push_back(text.data());
    }
    const char* path = tessdataPath->byteLength() > 0 ? tessdataPath->UTF8String() : nullptr;
    try {
        const int result =
            engine->Init(path, language, static_cast<tesseract::OcrEngineMode>(engineMode),
                         configPointers.empty() ? nullptr : configPointers.data(),
                         static_cast<int>(configPointers.size()), &names, &values, false);
        return result == 0;
    } catch (const std::exception& e) {
        QV_LOG("QVOCRTesseract: initialisation threw: %s", e.what());
    } catch (...) {
        QV_LOG("QVOCRTesseract: initialisation threw");
    }
    return false;
}

void QVOCRTesseract::loadVariables()
{
    for (int i = 0; i < cachedVariables->count(); ++i) {
        QVString* name = cachedVariables->key(i);
        auto* value = dynamic_cast<QVString*>(cachedVariables->value(i));
        if (name != nullptr && value != nullptr) {
            engine->SetVariable(name->UTF8String(), value->UTF8String());
        }
    }
}

void QVOCRTesseract::setOtherCachedValues()
{
    setEngineRect(recognitionRect);
    const std::string mode = std::to_string(pageSegmentationMode);
    engine->SetVariable(kQVOCRParamTesseditPagesegMode, mode.c_str());
}

void QVOCRTesseract::setPageSegmentationMode(QVOCRPageSegmentationMode mode)
{
    if (mode == pageSegmentationMode) {
        return;
    }
    pageSegmentationMode = mode;
    const std::string text = std::to_string(mode);
    QVString value(static_cast<long>(text.size()), text.c_str());
    setVariableValue(&value, kQVOCRParamTesseditPagesegMode);
}

bool QVOCRTesseract::setVariableValue(QVString* value, const char* name)
{
    if (value == nullptr || name == nullptr) {
        return false;
    }
    if (!isPerEngineParameter(name)) {
        QV_LOG("QVOCRTesseract: process-wide parameter %s not set", name);
        return false;
    }
    isRecognized = false;
    isLayoutAnalyzed = false;
    QVString* kept = value->copy();
    cachedVariables->setObjectForKey(kept, name);
    kept->release();
    if (engineReady_) {
        return engine->SetVariable(name, value->UTF8String());
    }
    return true;
}

void QVOCRTesseract::setSourceResolution(unsigned dpi)
{
    if (dpi == sourceResolution) {
        return;
    }
    if (dpi > kMaxSourceResolution) {
        QV_LOG("Source resolution is too big: %ld > %ld", static_cast<long>(dpi),
               static_cast<long>(kMaxSourceResolution));
        dpi = kMaxSourceResolution;
    } else if (dpi < kMinSourceResolution) {
        QV_LOG("Source resolution is too small: %ld < %ld", static_cast<long>(dpi),
               static_cast<long>(kMinSourceResolution));
        dpi = kMinSourceResolution;
    }
    sourceResolution = dpi;
    // The engine takes a resolution only with an image; setEngineImage passes it on.
    if (currentImage.pixels != nullptr) {
        tellEngineResolution(dpi);
    }
}

void QVOCRTesseract::setEngineSourceResolution(unsigned dpi)
{
    if (currentImage.pixels != nullptr) {
        tellEngineResolution(dpi);
    }
}

void QVOCRTesseract::setEngineImage(QVOCRImageBuffer& image)
{
    // A new page is measured anew; its straightened or turned copies keep what it measured.
    textResolution_ = 0;
    pageStart_ = std::chrono::steady_clock::now();
    recognitionPastBudget = false;
    inkMarksPastBudget = 0;
    layoutBlocksPastBudget = 0;
    installImage(image, nullptr);
}

void QVOCRTesseract::replaceImage(Pix* page)
{
    // The page the engine and the wrapper held goes first: a page 3 times A4 at 300 dpi is
    // over 300 MB, and the peak stays at one copy more than before.
    engine->Clear();
    pixDestroy(&waitingPage_);
    freeCurrentImage();
    // A colour page's words are the current image's pixels as they are; a grey page (a
    // straightened grey scan) is kept as one byte per pixel, not widened to four.
    QVOCRImageBuffer buffer;
    if (pixGetDepth(page) == 32 && pixGetWpl(page) == pixGetWidth(page)) {
        buffer.pixels = reinterpret_cast<unsigned char*>(pixGetData(page));
        buffer.width = pixGetWidth(page);
        buffer.height = pixGetHeight(page);
        buffer.bytesPerPixel = 4;
        buffer.bytesPerRow = buffer.width * 4;
        buffer.dpi = pixGetXRes(page);
        buffer.orientation = QVOCRImageOrientationPixWord;
        currentPix_ = pixClone(page);
    } else {
        buffer = greyImageBufferFromPix(page);
    }
    if (buffer.pixels == nullptr) {
        buffer = imageBufferFromPix(page);
    }
    installImage(buffer, page);
}

void QVOCRTesseract::installImage(QVOCRImageBuffer& image, Pix* same)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        QV_LOG("ERROR: Image has invalid size or data!");
        std::free(image.pixels);
        image.pixels = nullptr;
        return;
    }
    if (image.pixels == currentImage.pixels && image.width == currentImage.width &&
        image.height == currentImage.height && image.bytesPerRow == currentImage.bytesPerRow) {
        return;
    }
    recognitionRect =
        QVRectMake(0.0f, 0.0f, static_cast<float>(image.width), static_cast<float>(image.height));
    imageSize = QVSizeMake(static_cast<float>(image.width), static_cast<float>(image.height));
    // The pixels of a page turned by replaceImage belong to the page's image, already kept.
    Pix* owner = same != nullptr && currentPix_ != nullptr ? currentPix_ : nullptr;
    if (!engineReady_) {
        if (owner != nullptr) {
            freeCurrentImage();
        } else {
            std::free(image.pixels);
        }
        image.pixels = nullptr;
        return;
    }

    Pix* pix = nullptr;
    if (delegate != nullptr) {
        const QVOCRImageBuffer substitute =
            delegate->QVOCRTesseractDelegate_ThresholdedImageForTesseract(this, image);
        if (substitute.pixels != nullptr) {
            imageSize = QVSizeMake(static_cast<float>(substitute.width),
                                   static_cast<float>(substitute.height));
            Pix* converted = PixForImageBuffer(substitute);
            if (converted != nullptr) {
                pix = pixConvertTo1(converted, 128);
                pixDestroy(&converted);
            }
            if (pix == nullptr) {
                QV_LOG("WARNING: Can't create Pix for custom thresholded image!");
                imageSize =
                    QVSizeMake(static_cast<float>(image.width), static_cast<float>(image.height));
            }
        }
    }
    // A rendered page without colour becomes a grey image at once, without a colour image
    // between; a colour page's own pixels become the image's words, without a copy.
    if (pix == nullptr && same == nullptr) {
        pix = PixGreyForColourlessBuffer(image);
        if (pix == nullptr && (owner = PixTakingImageBuffer(image)) != nullptr) {
            pix = pixClone(owner);
        }
    }
    if (pix == nullptr) {
        pix = same != nullptr ? pixClone(same) : PixForImageBuffer(image);
        if (pix == nullptr) {
            QV_LOG("ERROR: Failed to create Pix from image buffer!");
            if (owner != nullptr && owner == currentPix_) {
                freeCurrentImage();
            } else if (owner != nullptr) {
                pixDestroy(&owner);
            } else {
                std::free(image.pixels);
            }
            image.pixels = nullptr;
            return;
        }
        if (Pix* grey = greyOfColourlessPage(pix)) {
            pixCopyResolution(grey, pix);
            pixDestroy(&pix);
            pix = grey;
        }
    }
    // The engine gets the page when it first reads it (giveEngineThePage).
    engine->Clear();
    pixDestroy(&waitingPage_);
    waitingPage_ = pix;
    waitingResolution_ = engineResolution();
    // A page from replaceImage follows a current image already freed.
    if (same == nullptr) {
        freeCurrentImage();
        currentPix_ = owner;
    }
    currentImage = image;
    isRecognized = false;
    isLayoutAnalyzed = false;
}

void QVOCRTesseract::setEngineRect(QVRect rect)
{
    if (!engineReady_ || currentImage.width <= 0 || currentImage.height <= 0) {
        return;
    }
    // A new page resets the engine's rectangle to the whole page.
    giveEngineThePage();
    float x = rect.origin.x, y = rect.origin.y;
    float w = rect.size.width, h = rect.size.height;
    const auto cw = static_cast<float>(currentImage.width);
    const auto ch = static_cast<float>(currentImage.height);
    if (imageSize.width != cw || imageSize.height != ch) {
        const float sx = imageSize.width / cw;
        const float sy = imageSize.height / ch;
        x *= sx;
        w *= sx;
        y *= sy;
        h *= sy;
    }
    x = std::fmin(std::fmax(x, 0.0f), imageSize.width);
    y = std::fmin(std::fmax(y, 0.0f), imageSize.height);
    w = std::fmin(std::fmax(w, 0.0f), imageSize.width - x);
    h = std::fmin(std::fmax(h, 0.0f), imageSize.height - y);
    engine->SetRectangle(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                         static_cast<int>(h));
}

void QVOCRTesseract::clearPage()
{
    if (engineReady_) {
        engine->Clear();
    }
}

Pix* QVOCRTesseract::inputImage() const
{
    return pagePix();
}

bool QVOCRTesseract::readLayout()
{
    keepEngineOnThisThread();
    giveEngineThePage();
    tesseract::PageIterator* it = nullptr;
    try {
        it = engine->AnalyseLayout();
    } catch (const std::exception& e) {
        QV_LOG("QVOCRTesseract: layout analysis threw: %s", e.what());
    }
    if (it == nullptr) {
        QV_LOG("Can't analyse layout. Make sure 'osd.traineddata' is available in 'tessdata'.");
        return false;
    }
    tesseract::Orientation o = tesseract::ORIENTATION_PAGE_UP;
    tesseract::WritingDirection d = tesseract::WRITING_DIRECTION_LEFT_TO_RIGHT;
    tesseract::TextlineOrder t = tesseract::TEXTLINE_ORDER_TOP_TO_BOTTOM;
    float radians = 0.0f;
    it->Orientation(&o, &d, &t, &radians);
    delete it;
    orientation = static_cast<int32_t>(o);
    writingDirection = static_cast<int32_t>(d);
    textlineOrder = static_cast<int32_t>(t);
    // The engine gives radians; the wrapper keeps degrees.
    deskewAngle = radians * 180.0f / kPi;
    return true;
}

void QVOCRTesseract::analyzeLayout()
{
    if (isLayoutAnalyzed) {
        return;
    }
    if (!engineReady_) {
        QV_LOG("Error! Cannot perform layout analysis because the engine is not properly "
               "configured!");
        return;
    }
    if (!inkWithinBudget()) {
        return;
    }
    straightenSkew();
    keepEngineOnThisThread();
    giveEngineThePage();
    int found = -1;
    try {
        found = static_cast<QVOCREngine*>(engine)->findLines();
    } catch (const std::exception& e) {
        QV_LOG("QVOCRTesseract: layout analysis threw: %s", e.what());
    }
    if (found != 0) {
        QV_LOG("Can't analyse layout of the page.");
        return;
    }
    isLayoutAnalyzed = true;
}

void QVOCRTesseract::fixOrientationIfNeed()
{
    if (isLayoutAnalyzed) {
        return;
    }
    if (!engineReady_) {
        QV_LOG("Error! Cannot perform layout analysis because the engine is not properly "
               "configured!");
        return;
    }
    orientation = 0;
    writingDirection = 0;
    textlineOrder = 0;
    deskewAngle = 0.0f;
    // The orientation model reads the page's layout, as long on noise as the layout itself.
    if (!inkWithinBudget()) {
        return;
    }
    // Without the orientation model the engine would analyse the layout anyway and the page
    // would be turned by a guess: only the skew is mended then.
    if (!hasOrientationData()) {
        QV_LOG("Can't analyse layout. Make sure 'osd.traineddata' is available in 'tessdata'.");
        straightenSkew();
        return;
    }
    const QVOCRPageSegmentationMode remembered = pageSegmentationMode;
    setPageSegmentationMode(kQVOCRPageSegOSD);
    if (!readLayout()) {
        setPageSegmentationMode(remembered);
        straightenSkew();
        return;
    }
    const unsigned char* page = currentImage.pixels;
    static_cast<QVOCREngine*>(engine)->clearResults();
    setPageSegmentationMode(remembered);
    // The skew is measured on the upright page, whose lines run across.
    if (orientation != 0) {
        turnUpright();
    }
    straightenSkew();
    // Changing the mode cleared the flag; the layout of a page left as it was stays analysed
    // (a turned or straightened page is a new image, analysed when it is recognised).
    if (currentImage.pixels == page) {
        isLayoutAnalyzed = true;
    }
}

void QVOCRTesseract::turnUpright()
{
    Pix* input = pagePix();
    if (input == nullptr) {
        return;
    }
    Pix* upright = nullptr;
    switch (orientation) {
    case 1:
        upright = pixRotate90(input, -1);
        break;
    case 2:
        upright = pixRotate180(nullptr, input);
        break;
    case 3:
        upright = pixRotate90(input, 1);
        break;
    default:
        break;
    }
    if (upright == nullptr) {
        return;
    }
    replaceImage(upright);
    pixDestroy(&upright);
}

bool QVOCRTesseract::inkWithinBudget()
{
    if (inkMarksPastBudget != 0) {
        return false;
    }
    Pix* page = pagePix();
    Pix* ink = page != nullptr ? QVOCRInkOfPage(page, kSkewInkThreshold) : nullptr;
    l_int32 marks = 0;
    if (ink == nullptr || pixCountConnComp(ink, 8, &marks) != 0) {
        marks = 0;
    }
    pixDestroy(&ink);
    if (marks > l_int32(kMaxInkMarks)) {
        inkMarksPastBudget = unsigned(marks);
        QV_LOG("QVOCRTesseract: the page holds %d marks of ink, more than %u.", marks,
               kMaxInkMarks);
        return false;
    }
    return true;
}

bool QVOCRTesseract::measureSkew(Pix* ink, float* degrees)
{
    float angle = 0.0f, confidence = 0.0f;
    const bool found = pixFindSkewSweepAndSearch(ink, &angle, &confidence, kSkewSweepReduction,
                                                 kSkewSearchReduction, kSkewSweepRange,
                                                 kSkewSweepDelta, kSkewMinSearchDelta) == 0;
    if (!found || confidence < kMinSkewConfidence) {
        return false;
    }
    *degrees = angle;
    return true;
}

void QVOCRTesseract::straightenSkew()
{
    straighteningAngle = 0.0f;
    keepEngineOnThisThread();
    Pix* input = pagePix();
    Pix* ink = input != nullptr ? QVOCRInkOfPage(input, kSkewInkThreshold) : nullptr;
    if (ink == nullptr) {
        QV_LOG("Warning: no page image, cannot measure the skew.");
        return;
    }
    // The text's size is the same straight or skewed.
    const unsigned letters = TextResolution(ink);
    adoptTextResolution(letters);
    // Dust goes before the engine reads the page. A speck is small beside the page's letters,
    // whatever resolution the page was declared at.
    // The page is painted on where it lies: the page waiting for the engine is the wrapper's,
    // and the engine's own copy is replaced below. Held here, it outlives that.
    Pix* page = pixClone(input);
    const int specks = QVOCRPaintOutSpecks(page, ink, letters != 0 ? letters : engineResolution());
    float angle = 0.0f;
    const bool measured = measureSkew(ink, &angle);
    pixDestroy(&ink);
    if (measured) {
        deskewAngle = angle;
    }
    if (!measured || !ShouldStraighten(angle)) {
        if (specks > 0 && page != waitingPage_) {
            replaceImage(page);
        } else if (specks > 0) {
            // Cleaned where it waits: read at the resolution a replaced page is read at.
            tellEngineResolution(engineResolution());
            isRecognized = false;
            isLayoutAnalyzed = false;
        }
        pixDestroy(&page);
        return;
    }
    // Interpolated in the page's own depth, so strokes keep their weight; the page keeps its
    // size and its centre, and the corners brought in are white. A page of another depth goes
    // through the image library's area mapping.
    const float radians = angle * kPi / 180.0f;
    if (straightenGreyInPlace(page, radians)) {
        pixDestroy(&page);
        if (currentImage.pixels != nullptr) {
            straighteningAngle = angle;
        }
        return;
    }
    Pix* straight = QVOCRRotatePage(page, radians);
    if (straight == nullptr) {
        straight = pixRotate(page, radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
    }
    pixDestroy(&page);
    if (straight == nullptr) {
        return;
    }
    replaceImage(straight);
    pixDestroy(&straight);
    if (currentImage.pixels != nullptr) {
        straighteningAngle = angle;
    }
}

bool QVOCRTesseract::straightenGreyInPlace(Pix* page, float radians)
{
    if (pixGetDepth(page) != 8 || pixGetColormap(page) != nullptr) {
        return false;
    }
    const int64_t width = pixGetWidth(page);
    const int64_t height = pixGetHeight(page);
    if (width > INT32_MAX) {
        return false;
    }
    const auto bytes = size_t(width * height);
    // The turned page replaces the current image, whose own block takes its plain rows when it
    // is the wrapper's and large enough (a page drawn in colour without any has four bytes a
    // pixel): no new page of memory is touched.
    const bool reuse = currentPix_ == nullptr && currentImage.pixels != nullptr &&
                       int64_t(currentImage.bytesPerRow) * currentImage.height >= width * height;
    auto* rows =
        reuse ? currentImage.pixels : static_cast<unsigned char*>(QVOCRAllocatePagePixels(bytes));
    if (rows == nullptr || !QVOCRRotateGreyPageInPlace(page, radians, rows)) {
        if (!reuse) {
            std::free(rows);
        }
        return false;
    }
    // The page the engine held goes first, as in replaceImage; page itself is now the turned
    // page, held by the caller.
    engine->Clear();
    pixDestroy(&waitingPage_);
    if (reuse) {
        currentImage = QVOCRImageBuffer{};
        // Shrinking keeps the block where it is.
        if (auto* fitted = static_cast<unsigned char*>(std::realloc(rows, bytes))) {
            rows = fitted;
        }
    } else {
        freeCurrentImage();
    }
    QVOCRImageBuffer buffer;
    buffer.pixels = rows;
    buffer.width = int32_t(width);
    buffer.height = int32_t(height);
    buffer.bytesPerPixel = 1;
    buffer.bytesPerRow = int32_t(width);
    buffer.dpi = pixGetXRes(page);
    installImage(buffer, page);
    return true;
}

bool QVOCRTesseract::recognize()
{
    if (!engineReady_) {
        QV_LOG("Error! Cannot recognize text because the Tesseract engine is not properly "
               "configured!");
        return false;
    }
    isRecognized = false;
    pixDestroy(&recognizedInk);
    // The engine would seek the layout itself.
    if (inkMarksPastBudget != 0) {
        return false;
    }
    giveEngineThePage();
    const std::string dpi = std::to_string(engineResolution());
    engine->SetVariable(kQVOCRParamUserDefinedDpi, dpi.c_str());
    keepEngineOnThisThread();
    int result = -1;
    try {
        QVOCRStoredLineImages stored;
        // A page whose layout alone used up its budget is not read at all.
        countLayoutBlocks_ = true;
        result = armMonitor() ? -1 : engine->Recognize(monitor);
    } catch (const std::exception& e) {
        QV_LOG("Tesseract recognition failed with exception: %s", e.what());
        result = -1;
    } catch (...) {
        QV_LOG("Tesseract recognition failed with unknown exception!");
        result = -1;
    }
    countLayoutBlocks_ = false;
    isRecognized = result == 0 && layoutBlocksPastBudget == 0;
    if (!isRecognized) {
        passedBudget();
        QV_LOG("Tesseract engine failed to recognize! (Result code: %d)", result);
    }
    return isRecognized;
}

bool QVOCRTesseract::armMonitor()
{
    monitor->progress = 0;
    monitor->end_time = {};
    if (recognitionBudgetMs != 0) {
        monitor->end_time = pageStart_ + std::chrono::milliseconds(recognitionBudgetMs);
    }
    return monitor->deadline_exceeded();
}

bool QVOCRTesseract::passedBudget()
{
    recognitionPastBudget = recognitionPastBudget || monitor->deadline_exceeded();
    return recognitionPastBudget;
}

bool QVOCRTesseract::tesseractCancelCallbackFunction(void* wrapper, int words)
{
    return wrapper != nullptr &&
           static_cast<QVOCRTesseract*>(wrapper)->doTesseractCancelCallbackFunction(words);
}

bool QVOCRTesseract::doTesseractCancelCallbackFunction(int)
{
    if (countLayoutBlocks_) {
        countLayoutBlocks_ = false;
        const unsigned blocks = static_cast<QVOCREngine*>(engine)->layoutBlocks();
        if (maxLayoutBlocks != 0 && blocks > maxLayoutBlocks) {
            layoutBlocksPastBudget = blocks;
            QV_LOG("QVOCRTesseract: the page's layout holds %u blocks, more than %u.", blocks,
                   maxLayoutBlocks);
            return true;
        }
    }
    if (delegate == nullptr) {
        return false;
    }
    delegate->QVOCRTesseractDelegate_ProgressImageRecognitionForTesseract(this);
    return delegate->QVOCRTesseractDelegate_ShouldCancelImageRecognitionForTesseract(this);
}

unsigned QVOCRTesseract::progressPercent() const
{
    if (monitor == nullptr || monitor->progress < 0) {
        return 0;
    }
    return static_cast<unsigned>(monitor->progress);
}

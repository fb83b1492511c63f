#include "imaging/ocr/QVOCRTesseractAPI.h"

#include <cstdlib>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPIDelegate.h"

namespace {

// Where the build places the engine's language data inside the resource root.
constexpr const char kTessdataResource[] = "/Resources.bundle/QVPDFOCR.bundle/tessdata";

} // namespace

QVOCRTesseractAPI::QVOCRTesseractAPI(QVOCRTesseractAPIDelegate* delegateA, const char* language,
                                     QVDictionary* variables, QVArray* configs,
                                     const char* tessdataPath, QVOCRPageSegmentationMode mode,
                                     QVOCREngineMode engineMode)
    : delegate(delegateA)
{
    engine = new QVOCRTesseract(language, variables, configs, tessdataPath, mode, engineMode);
    engine->delegate = this;
    currentImageIndex = 0;
}

QVOCRTesseractAPI::~QVOCRTesseractAPI()
{
    delegate = nullptr;
    QVReleaseAndClear(results);
    if (engine != nullptr) {
        engine->delegate = nullptr;
    }
    QVReleaseAndClear(engine);
}

QVString* QVOCRTesseractAPI::GetOCRDefaultRootPath()
{
    QVString subPath(static_cast<long>(sizeof kTessdataResource - 1), kTessdataResource);
    return QVSystemResourceForPath(&subPath, 0);
}

void QVOCRTesseractAPI::startRecognizeImages(QVOCRImageBuffer* images, unsigned count, unsigned dpi,
                                             bool fixOrientation, bool skipGraphics)
{
    currentImageIndex = 0;
    QVReleaseAndClear(results);
    results = new QVArray();
    if (delegate != nullptr) {
        delegate->QVOCRTesseractAPI_WillStartRecognition(this);
    }
    for (unsigned i = 0; i < count; ++i) {
        currentImageIndex = i;
        if (delegate != nullptr) {
            delegate->QVOCRTesseractAPI_WillStartProcessPage(this, i);
        }
        engine->clearPage();
        QVOCRImageBuffer image = images != nullptr ? images[i] : QVOCRImageBuffer{};
        engine->setEngineImage(image);
        engine->setEngineSourceResolution(dpi);
        if (fixOrientation) {
            engine->fixOrientationIfNeed();
            if (delegate != nullptr) {
                delegate->QVOCRTesseractAPI_DidAnalyzeLayoutPage(this, i);
            }
        } else {
            engine->analyzeLayout();
        }
        if (engine->recognize()) {
            QVArray* blocks = engine->getRecognizedBlocksByIteratorLevel();
            if (blocks == nullptr) {
                blocks = new QVArray();
            }
            if (!skipGraphics) {
                QVArray* pictures = engine->findMissedGraphics(static_cast<long>(blocks->count()));
                if (pictures != nullptr) {
                    blocks->addObjectsFromArray(pictures);
                    pictures->release();
                }
            }
            results->addObject(blocks);
            if (delegate != nullptr) {
                delegate->QVOCRTesseractAPI_ProcessProgress(this, i, blocks);
            }
            blocks->release();
        } else {
            QV_LOG("startRecognizeImages error: No words found or recognition failed");
        }
        if (delegate != nullptr) {
            delegate->QVOCRTesseractAPI_DidEndProcessPage(this, i);
        }
    }
    if (delegate != nullptr) {
        delegate->QVOCRTesseractAPI_DidEndRecognition(this);
    }
}

void QVOCRTesseractAPI::QVOCRTesseractDelegate_ProgressImageRecognitionForTesseract(
    QVOCRTesseract* wrapper)
{
    if (delegate != nullptr && wrapper != nullptr) {
        delegate->QVOCRTesseractAPI_ProcessProgress(this, currentImageIndex,
                                                    wrapper->progressPercent());
    }
}

bool QVOCRTesseractAPI::QVOCRTesseractDelegate_ShouldCancelImageRecognitionForTesseract(
    QVOCRTesseract*)
{
    return cancelFlag != nullptr && cancelFlag->load(std::memory_order_relaxed);
}

QVOCRImageBuffer QVOCRTesseractAPI::QVOCRTesseractDelegate_ThresholdedImageForTesseract(
    QVOCRTesseract*, QVOCRImageBuffer image)
{
    if (delegate == nullptr) {
        return QVOCRImageBuffer{};
    }
    return delegate->QVOCRTesseractAPI_GetThresholdedImage(this, currentImageIndex, image);
}

#pragma once
// The OCR service of the page parsers: one engine wrapper, the recognition of a list of page
// images, and every stage and every page's blocks reported to a QVOCRTesseractAPIDelegate. It
// is the wrapper's own delegate and forwards its progress and substitute-image requests.
//
// Threads: a driver, its wrapper and its delegate live on one page worker; every delegate
// call comes on the thread that called startRecognizeImages, before it returns. The engine's
// cancel question is answered by cancelFlag, which another thread may set: the engine then
// stops after the word it is reading, and the page is not recognised.
//
// Ownership: the page parser creates the driver with new and deletes it. The driver owns one
// reference to `engine` and to `results`; the delegate and cancelFlag are borrowed. The pixels of every image
// given to startRecognizeImages pass to the engine wrapper, which frees them: callers never
// free a page they have handed over.
#include <atomic>

#include "imaging/ocr/QVOCRImageBuffer.h"
#include "imaging/ocr/QVOCRTesseractDelegate.h"
#include "imaging/ocr/QVOCRTypes.h"

class QVArray;
class QVDictionary;
class QVOCRTesseract;
class QVOCRTesseractAPIDelegate;
class QVString;

class QVOCRTesseractAPI : public QVOCRTesseractDelegate {
public:
    // Creates the engine wrapper with these arguments (variables and configs: one reference
    // each passes to it; null for none) and becomes its delegate.
    QVOCRTesseractAPI(QVOCRTesseractAPIDelegate* delegate, const char* language,
                      QVDictionary* variables, QVArray* configs, const char* tessdataPath,
                      QVOCRPageSegmentationMode mode, QVOCREngineMode engineMode);
    ~QVOCRTesseractAPI() override;
    QVOCRTesseractAPI(const QVOCRTesseractAPI&) = delete;
    QVOCRTesseractAPI& operator=(const QVOCRTesseractAPI&) = delete;

    // The language-data folder of the engine's resources; new (the caller releases it), or
    // null.
    static QVString* GetOCRDefaultRootPath();

    // Recognises count images in order, reporting each to the delegate (see the header's
    // Threads). The pixels of every image pass to the engine wrapper.
    void startRecognizeImages(QVOCRImageBuffer* images, unsigned count, unsigned dpi,
                              bool fixOrientation, bool skipGraphics);

    void QVOCRTesseractDelegate_ProgressImageRecognitionForTesseract(
        QVOCRTesseract* engine) override;
    bool QVOCRTesseractDelegate_ShouldCancelImageRecognitionForTesseract(
        QVOCRTesseract* engine) override;
    QVOCRImageBuffer QVOCRTesseractDelegate_ThresholdedImageForTesseract(
        QVOCRTesseract* engine, QVOCRImageBuffer image) override;

    unsigned currentImageIndex = 0;
    QVOCRTesseract* engine = nullptr;
    // One block array per recognised image of the last run.
    QVArray* results = nullptr;
    QVOCRTesseractAPIDelegate* delegate = nullptr;
    // Set, the recognition in progress stops (borrowed; null: never).
    std::atomic<bool>* cancelFlag = nullptr;
};

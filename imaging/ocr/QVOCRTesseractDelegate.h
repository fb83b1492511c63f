#pragma once
// What the engine wrapper asks of its owner while it works: progress during recognition,
// whether to stop, and a substitute thresholded image for the one it was given. Every call
// comes on the thread that drives the wrapper.
#include "imaging/ocr/QVOCRImageBuffer.h"

class QVOCRTesseract;

class QVOCRTesseractDelegate {
public:
    virtual ~QVOCRTesseractDelegate() = default;
    virtual void QVOCRTesseractDelegate_ProgressImageRecognitionForTesseract(
        QVOCRTesseract* engine) = 0;
    // True stops the recognition in progress.
    virtual bool QVOCRTesseractDelegate_ShouldCancelImageRecognitionForTesseract(
        QVOCRTesseract* engine) = 0;
    // An image to recognise instead of `image`, already thresholded, or an empty buffer for
    // none. Its pixels stay the delegate's.
    virtual QVOCRImageBuffer QVOCRTesseractDelegate_ThresholdedImageForTesseract(
        QVOCRTesseract* engine, QVOCRImageBuffer image) = 0;
};

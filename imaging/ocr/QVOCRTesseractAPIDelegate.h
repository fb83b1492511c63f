#pragma once
// The receiver of a recognition run: the OCR page parsers implement it. Every call comes on the
// thread that called QVOCRTesseractAPI::startRecognizeImages, before that call returns; `index`
// is the 0-based index of the image in the run.
//
// Ownership: the blocks array of the block event is borrowed for the call (the receiver retains
// what it keeps). GetThresholdedImage's answer keeps its pixels with the delegate.
// GetRectangles answers a C-heap array the caller frees with free.
#include "foundation/graphics/QVGeometry.h"
#include "imaging/ocr/QVOCRImageBuffer.h"

class QVArray;
class QVOCRTesseractAPI;

class QVOCRTesseractAPIDelegate {
public:
    virtual ~QVOCRTesseractAPIDelegate() = default;
    virtual void QVOCRTesseractAPI_WillStartRecognition(QVOCRTesseractAPI* api) = 0;
    virtual void QVOCRTesseractAPI_WillStartProcessPage(QVOCRTesseractAPI* api, unsigned index) = 0;
    // Only after an orientation fix.
    virtual void QVOCRTesseractAPI_DidAnalyzeLayoutPage(QVOCRTesseractAPI* api, unsigned index) = 0;
    // A substitute thresholded image, or an empty buffer.
    virtual QVOCRImageBuffer QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI* api,
                                                                   unsigned index,
                                                                   QVOCRImageBuffer image) = 0;
    virtual QVRect* QVOCRTesseractAPI_GetRectangles(QVOCRTesseractAPI* api, unsigned index,
                                                    QVOCRImageBuffer image, unsigned dpi,
                                                    unsigned* count) = 0;
    virtual void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned index,
                                                   unsigned progress) = 0;
    virtual void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned index,
                                                   QVArray* blocks) = 0;
    virtual void QVOCRTesseractAPI_DidEndProcessPage(QVOCRTesseractAPI* api, unsigned index) = 0;
    virtual void QVOCRTesseractAPI_DidEndRecognition(QVOCRTesseractAPI* api) = 0;
};

#pragma once
// The OCR engine as the wrapper holds it: tesseract's TessBaseAPI with its results clearable
// on their own, so that a layout analysed for orientation detection is dropped without
// dropping the page image.
#include <tesseract/baseapi.h>

class QVOCREngine : public tesseract::TessBaseAPI {
public:
    void clearResults() { ClearResults(); }
};

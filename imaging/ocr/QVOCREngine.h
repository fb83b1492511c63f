#pragma once
// The OCR engine as the wrapper holds it: tesseract's TessBaseAPI with its results clearable
// on their own, so that a layout analysed for orientation detection is dropped without
// dropping the page image, and its layout found on its own.
#include <tesseract/baseapi.h>

class QVOCREngine : public tesseract::TessBaseAPI {
public:
    void clearResults() { ClearResults(); }
    // The page's blocks and lines, as recognition reads them, without the paragraphs that
    // AnalyseLayout also finds; 0 on success.
    int findLines() { return FindLines(); }
};

#pragma once
// The OCR engine as the wrapper holds it: tesseract's TessBaseAPI with its results clearable
// on their own, so that a layout analysed for orientation detection is dropped without
// dropping the page image, and its layout found on its own.
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

class QVOCREngine : public tesseract::TessBaseAPI {
public:
    void clearResults() { ClearResults(); }
    // The page's blocks and lines, as recognition reads them, without the paragraphs that
    // AnalyseLayout also finds; 0 on success.
    int findLines() { return FindLines(); }
    // The blocks of the layout recognition is reading, counted without reading them: asked
    // before its first word, when the engine has set the page's words up; 0 before that.
    unsigned layoutBlocks() const
    {
        if (page_res_ == nullptr) {
            return 0;
        }
        // The iterator's scale and rectangle place boxes, which counting does not ask for.
        tesseract::PageIterator it(page_res_, tesseract_, 1, 1, 0, 0, 1, 1);
        unsigned blocks = 0;
        if (!it.Empty(tesseract::RIL_BLOCK)) {
            do {
                ++blocks;
            } while (it.Next(tesseract::RIL_BLOCK));
        }
        return blocks;
    }
};

#pragma once
// One OCR engine (tesseract's TessBaseAPI) with its progress monitor, behind a small stateful
// interface: language, engine mode, page segmentation mode and variables; a page image and its
// resolution; layout analysis, straightening a skewed page and optionally turning one that lies
// on its side or upside down; recognition; and, on the
// engine's results, the page's blocks (QVOCRTesseractBlocks.cpp), the pixel measurements of
// colours, bold and ruling lines (QVOCRTesseractMeasure.cpp) and the picture services
// (QVOCRTesseractPictures.cpp).
//
// Threads: one wrapper is used by one thread at a time, never by two (each page worker has its
// own). The wrapper changes nothing process-wide: the language-data folder goes to the engine's
// initialisation (the environment is not written), only variables that the engine keeps per
// instance are accepted (some of its parameters are process-wide), and recognition runs on the
// calling thread alone (the engine's parallel loops are kept to one thread for that thread).
//
// Ownership: the wrapper owns its engine, its monitor, tessdataPath, variables, configs and
// cachedVariables, and the pixels of currentImage: an image given to setEngineImage passes to
// the wrapper, which frees it when the next image replaces it, when it is destroyed, or at once
// when it cannot use it. The delegate is borrowed. Returned arrays and blocks are new, with one
// reference for the caller; imageComponentRectangles answers a C-heap array freed with free.
#include <chrono>
#include <cstdint>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "imaging/ocr/QVOCRImageBuffer.h"
#include "imaging/ocr/QVOCRTypes.h"

class QVArray;
class QVDictionary;
class QVOCRRecognizedBlock;
class QVOCRTesseractDelegate;
class QVString;
struct Pix;
namespace tesseract {
class ETEXT_DESC;
class TessBaseAPI;
} // namespace tesseract

// The engine variable that holds the page segmentation mode.
extern const char* const kQVOCRParamTesseditPagesegMode;
// The engine variable that holds the resolution recognition assumes.
extern const char* const kQVOCRParamUserDefinedDpi;

class QVOCRTesseract : public QVObject {
public:
    // The time one page's OCR may take, from the page given (setEngineImage) to its last
    // re-reading, in milliseconds. A dense A4 page of 10-point text at 300 dpi is read in about
    // 10 seconds on one core of a loaded machine; a scan of nothing but noise, where the engine
    // takes every speck for a letter, goes on for many minutes. Past it the page fails
    // (recognitionPastBudget) instead of holding its worker.
    static constexpr unsigned kRecognitionBudgetMs = 120000;
    // Marks of ink (connected specks and strokes) a page may hold before its layout is sought,
    // which the time budget cannot stop. A dense A4 page of 10-point text at 300 dpi holds about
    // 4,500, a page of 5.5-point figures in 1,400 cells 6,800, and 6-point text filling an A3
    // page would hold about 50,000; a scan of 12% random specks holds 578,000, on which the
    // layout alone takes 6-10 seconds and finds 5,000 text blocks. Counting them takes 0.01 to
    // 0.03 seconds on a text page, 0.15 on the specks.
    static constexpr unsigned kMaxInkMarks = 100000;
    // Text blocks the page's layout may hold when recognition starts. After the last word, the
    // engine finds paragraphs in a pass that neither its deadline nor its cancel hook stops,
    // and whose every step walks the page's blocks from the first: in sparse-text segmentation
    // (one block a line) 480 blocks cost 1.3 seconds, 1,400 (a table of 5.5-point figures)
    // 51 seconds, the 5,000 of a noise scan most of an hour. Dense text pages measure 56 to 118
    // blocks, a 60-row table 480; automatic segmentation finds fewer.
    static constexpr unsigned kMaxLayoutBlocks = 2000;
    // Resolutions the engine is given, in dots per inch.
    static constexpr unsigned kMinSourceResolution = 70;
    static constexpr unsigned kMaxSourceResolution = 2400;
    // Longest language string kept, in bytes.
    static constexpr int kMaxLanguageLength = 127;

    // Takes one reference of variables and configs (empty ones are made when null), copies the
    // rest and initialises the engine. A failed initialisation leaves the wrapper without an
    // engine; initFailure() then says why.
    QVOCRTesseract(const char* language, QVDictionary* variables, QVArray* configs,
                   const char* tessdataPath, QVOCRPageSegmentationMode mode,
                   QVOCREngineMode engineMode);
    ~QVOCRTesseract() override;

    // Copies at most kMaxLanguageLength bytes and re-initialises the engine; null empties the
    // language and leaves the wrapper without an engine.
    void setLanguage(const char* language);
    void setPageSegmentationMode(QVOCRPageSegmentationMode mode);
    // Keeps the value for later initialisations and sets it on the engine. Null values and
    // names the engine keeps process-wide are refused (false).
    bool setVariableValue(QVString* value, const char* name);
    // Clamped to kMinSourceResolution..kMaxSourceResolution.
    void setSourceResolution(unsigned dpi);
    // Passes dpi to the engine unchanged, without storing it.
    void setEngineSourceResolution(unsigned dpi);
    // Takes over the image's pixels (see Ownership) and makes it the engine's input. A colour
    // page of 4 bytes a pixel in rows without padding is rewritten in place as the image
    // library's words (the record's orientation then says so) rather than copied.
    void setEngineImage(QVOCRImageBuffer& image);
    // Restricts recognition to a rectangle of currentImage pixels.
    void setEngineRect(QVRect rect);
    void clearPage();
    // Layout analysis of the current image, at most once per image: the engine finds its blocks
    // and lines, which recognition then reads. A page skewed by more than ShouldStraighten
    // allows is straightened first and becomes the current image. The engine's paragraphs are
    // left to recognition, which finds them from the text: found before it, from boxes alone,
    // they cost time growing with the square of a block's words and cannot be interrupted (a
    // scan of noise holds hundreds of thousands); orientation and direction keep their values.
    // A page of more marks of ink than kMaxInkMarks is not analysed (inkMarksPastBudget).
    void analyzeLayout();
    // Orientation detection instead of layout analysis: a page found lying on its side or
    // upside down is turned upright, then straightened like analyzeLayout does; either becomes
    // the current image. The recognised blocks are then in the pixels of that image: the
    // straightened page keeps the size and centre of the page it came from. A page of more
    // marks of ink than kMaxInkMarks is left as it is (inkMarksPastBudget).
    void fixOrientationIfNeed();
    // True when the engine recognised the current image. The engine stops when the page's
    // budget (recognitionBudgetMs, counted from setEngineImage) has passed, or when the
    // delegate's cancel question says so, and the page is then not recognised. Nor is a page
    // past kMaxInkMarks, or whose layout holds more blocks than maxLayoutBlocks
    // (layoutBlocksPastBudget): the engine stops before its first word.
    bool recognize();
    // Whether a page measured at this skew (degrees, either sign) is straightened.
    static bool ShouldStraighten(float skewDegrees);
    // The resolution at which the text of a page's ink (1 bit per pixel, ink set) would be
    // print of an ordinary body size, from the height of its letters; 0 when the ink holds
    // too few letter-sized marks to tell.
    static unsigned TextResolution(Pix* ink);
    // The resolution the engine is told for the current image: sourceResolution, or the text's
    // own (see textResolutionCeiling).
    unsigned engineResolution() const;

    // The monitor's cancel hook: wrapper is the QVOCRTesseract. The engine asks it after each
    // word it reads.
    static bool tesseractCancelCallbackFunction(void* wrapper, int words);
    bool doTesseractCancelCallbackFunction(int words);

    // --- Results (QVOCRTesseractBlocks.cpp) ---
    // The page's blocks in reading order, new; null without an engine.
    QVArray* getRecognizedBlocksByIteratorLevel();
    // The words sparse-text segmentation left out of the recognised page: letter-sized ink
    // outside every block of `blocks` (the page's, borrowed), each stretch read again as one
    // line. New, one reference for the caller; null without an engine or a recognised page.
    // The engine's results are the last stretch's afterwards: call it once the page's blocks
    // and pictures are taken.
    QVArray* recognizeMissedWords(QVArray* blocks);
    // Reads each word of `blocks` (borrowed) recognised with doubt again, as one line with its
    // nearest neighbour to the left on its row (the engine reads a number alone on its line
    // worse than beside a label), and keeps the reading the engine is surer of. The engine's
    // results are replaced as above.
    void rereadDoubtfulWords(QVArray* blocks);

    // --- Pixel measurements (QVOCRTesseractMeasure.cpp) ---
    void updateBlockColor(QVOCRRecognizedBlock* block);
    bool isFontBold(QVRect rect);
    void updateBlockPathLineWidth(QVOCRRecognizedBlock* block);

    // --- Pictures (QVOCRTesseractPictures.cpp) ---
    // Picture blocks for ink outside every text line, new; null without a thresholded image.
    QVArray* findMissedGraphics(long blockCount);
    // A new picture block.
    static QVOCRRecognizedBlock* newImageBlock(QVOCRPageIteratorLevel level, QVRect rect,
                                               QVSize size);
    // The text-line component boxes grown by 1 pixel; C-heap, freed with free; null and 0
    // when there are none.
    QVRect* imageComponentRectangles(unsigned* count);
    // Writes the block's area of the page image, text of other blocks painted out, to path.
    bool saveBlockPixImageRecover(QVOCRRecognizedBlock* block, QVArray* blocks, const char* path);

    bool hasEngine() const { return engineReady_; }
    // The monitor's percentage of words done in the recognition in progress.
    unsigned progressPercent() const;
    // Why the last initialisation failed (names the language), or null.
    const char* initFailure() const { return initFailure_[0] != '\0' ? initFailure_ : nullptr; }
    // The engine's input image (borrowed from the engine, valid until the next image), or null.
    Pix* inputImage() const;

    char language[128] = {};
    QVString* tessdataPath = nullptr;
    QVOCREngineMode engineMode = kQVOCREngineLSTM;
    QVRect recognitionRect = QVRectZero;
    int32_t orientation = 0;
    int32_t writingDirection = 0;
    int32_t textlineOrder = 0;
    float deskewAngle = 0.0f;
    // The turn, in degrees, that straightened the current image; 0 when it was not turned.
    float straighteningAngle = 0.0f;
    QVOCRTesseractDelegate* delegate = nullptr;
    bool isCJKLanguage = false;
    int32_t wordMergeFactor = 0;
    tesseract::TessBaseAPI* engine = nullptr;
    tesseract::ETEXT_DESC* monitor = nullptr;
    QVDictionary* variables = nullptr;
    QVArray* configs = nullptr;
    QVDictionary* cachedVariables = nullptr;
    QVSize imageSize = QVSizeZero;
    bool isRecognized = false;
    // The budget of each page's recognition, in milliseconds (kRecognitionBudgetMs; 0: none).
    unsigned recognitionBudgetMs = kRecognitionBudgetMs;
    // The current page's recognition stopped because it passed recognitionBudgetMs; cleared by
    // a new page.
    bool recognitionPastBudget = false;
    // The budget of a page's layout blocks (kMaxLayoutBlocks; 0: none).
    unsigned maxLayoutBlocks = kMaxLayoutBlocks;
    // The current page's marks when past kMaxInkMarks, else 0: its layout was not sought.
    // Cleared by a new page.
    unsigned inkMarksPastBudget = 0;
    // The current page's layout blocks when past maxLayoutBlocks, else 0: the page was not
    // read. Cleared by a new page.
    unsigned layoutBlocksPastBudget = 0;
    // The thresholded page of the last recognition, kept before a re-reading replaces the
    // engine's results (the engine would threshold the whole page again); null otherwise.
    Pix* recognizedInk = nullptr;
    bool isLayoutAnalyzed = false;
    unsigned sourceResolution = 72;
    // When above sourceResolution: the finest resolution the engine may be told instead, when
    // layout analysis finds the page's text at least twice ordinary print size at
    // sourceResolution (pixels of a fine scan declared coarse, like a scan wrapped at 96 per
    // inch). The engine's layout takes marks longer than a fraction of an inch at its
    // resolution for ruling lines and removes them: told 96 for a 300-dpi scan, the strokes of
    // digits beside a rule go with the rule. Blocks stay in the image's pixels. 0: never.
    unsigned textResolutionCeiling = 0;
    QVOCRPageSegmentationMode pageSegmentationMode = 0;
    QVOCRImageBuffer currentImage = QVOCRImageBuffer{};

private:
    void resetEngine();
    bool configEngine();
    void loadVariables();
    void setOtherCachedValues();
    void freeTesseract();
    // Runs layout analysis and stores its four results; false without a layout.
    bool readLayout();
    void freeCurrentImage();
    // The language-data folder holds the orientation model.
    bool hasOrientationData() const;
    // setEngineImage, given the image also as the engine's image type (borrowed) when the
    // caller has it, which spares converting the buffer again.
    void installImage(QVOCRImageBuffer& image, Pix* same);
    // Makes page (borrowed; a clone is kept, its pixels are not copied) the current image and
    // the engine's, in place of the page they held: the upright or straightened page.
    void replaceImage(Pix* page);
    // The page as the engine is to read it (borrowed): the one waiting for the engine, else the
    // engine's input image; null without a page.
    Pix* pagePix() const;
    // Gives the waiting page to the engine, with the resolution it is to be read at. The engine
    // copies a page it is given: a page is given once, when the engine first reads it, after the
    // wrapper has cleaned, turned or straightened it.
    void giveEngineThePage();
    // The resolution the engine reads the current page at: told now when the engine holds the
    // page, else with the page.
    void tellEngineResolution(unsigned dpi);
    // Counts the current image's marks of ink before its layout is sought; false, with
    // inkMarksPastBudget set, when they pass kMaxInkMarks.
    bool inkWithinBudget();
    // Sets the monitor's deadline to the end of the current page's budget (none without one)
    // before the engine reads; true when the budget has already passed.
    bool armMonitor();
    // The page's budget has passed (recognitionPastBudget is then set): re-readings stop.
    bool passedBudget();
    // Turns the current image upright by the detected orientation's quarter turns.
    void turnUpright();
    // The skew of the current image's ink in degrees; false when too little text lies in
    // lines to tell.
    bool measureSkew(Pix* ink, float* degrees);
    // Tells the engine the text's own resolution (TextResolution of the page's ink) when
    // textResolutionCeiling allows one.
    void adoptTextResolution(unsigned text);
    // Paints the page's dust out (QVOCRSpecks.h), measures the skew (kept in deskewAngle) and,
    // when ShouldStraighten, makes the page turned straight the current image (the turn in
    // straighteningAngle); a page only cleaned becomes the current image too.
    void straightenSkew();
    // Straightens an 8-bit grey page (a clone of the current page, borrowed) where it lies and
    // makes it the current image, its plain rows in the current image's own block when that
    // block can hold them. False, nothing changed, for a page of another kind or without memory
    // for the rows.
    bool straightenGreyInPlace(Pix* page, float radians);

    // The engine exists and its initialisation succeeded.
    bool engineReady_ = false;
    // The text's own resolution adopted for the current image, or 0.
    unsigned textResolution_ = 0;
    // The engine's next question to the cancel hook is its first in the page's recognition,
    // before any word is read: the layout's blocks are counted then.
    bool countLayoutBlocks_ = false;
    // When the current page was given: its budget counts from here.
    std::chrono::steady_clock::time_point pageStart_ = {};
    // The current page not yet given to the engine (owned), or null.
    Pix* waitingPage_ = nullptr;
    // The resolution the engine is told with the waiting page.
    unsigned waitingResolution_ = 0;
    // The image that owns currentImage's pixels when they are its words (owned), or null when
    // they are the wrapper's malloc'd block.
    Pix* currentPix_ = nullptr;
    char initFailure_[256] = {};
};

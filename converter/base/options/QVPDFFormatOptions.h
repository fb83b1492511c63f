#pragma once
// The per-format sub-records of QVPDFOptions: plain structures, each with defaults and a
// constructor that copies another record of its kind (null gives the defaults). Character
// fields are always NUL-terminated; an over-long source is cut between characters
// (qv_utf8_copy).
#include <cstddef>

struct QVPDF2WordOptions {
    QVPDF2WordOptions() = default;
    explicit QVPDF2WordOptions(const QVPDF2WordOptions* other);

    bool isTrimmingBlankSpaceCharacters = true;
    bool isMergeParagraphs = true;
    bool optimizeRunTextProperties = true;
    int outlineMode = 1;
    bool reservedA = true;
    bool enableShapeToImage = true;
    bool reservedB = false;
    bool enableMergeIntersectImages = true;
    int htmlLayoutMode = 0;
    int htmlNavigationBar = 1;
    int htmlMergeResource = 0;
    int htmlPackage = 0;
    int htmlTextFlowParagraph = 0;
};

// The presentation pipeline takes nothing from its record.
struct QVPDF2PowerPointOptions { };

struct QVPDF2ExcelOptions {
    QVPDF2ExcelOptions() = default;
    explicit QVPDF2ExcelOptions(const QVPDF2ExcelOptions* other);

    int formatStyle = 0;
    int thousandSeparator = 0;
    bool allInOneSheet = false;
    bool allInOneSheetAddToRow = true;
    bool validNumbers = true;
    int overlapText = 0;
    bool collectCGPaths = false;
    bool collectFills = false;
    int zipCSV = 0;
};

struct QVPDF2ImageOptions {
    QVPDF2ImageOptions();
    explicit QVPDF2ImageOptions(const QVPDF2ImageOptions* other);

    int dpi = 300;
    int formatIndex = 0;
    float quality = 1.0f;
    char namePrefix[256];
    int zipOutput = 0;
};

struct QVPDF2ElementOptions {
    QVPDF2ElementOptions();
    explicit QVPDF2ElementOptions(const QVPDF2ElementOptions* other);

    int zipOutput = 0;
    float quality = 1.0f;
    char namePrefix[256];
};

struct QVPDFOCROptions {
    QVPDFOCROptions();
    explicit QVPDFOCROptions(const QVPDFOCROptions* other);

    int dpi = 300;
    int preprocessing = 0;
    int reserved = 1;
    int engineMode = 1;
    char language[128];
    float minConfidence = 50.0f;
};

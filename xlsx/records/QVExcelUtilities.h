#pragma once
// Small records, defaults and names shared by the spreadsheet model: column letters and cell
// names of sheet references, the default font, the font and alignment records of the styles
// part, and the horizontal alignment names. Nothing here keeps state; any thread may call it.
//
// Ownership: functions answering QVString* give autoreleased strings (the calling thread's
// current pool owns them). Records are plain values.
#include <cstdint>

class QVArray;
class QVString;

// A font of the styles part. The conversion fills size, name, bold and italic.
struct QVExcel_Font {
    double size;
    // NUL-terminated UTF-8, at most 255 bytes.
    char name[256];
    unsigned char bold;
    unsigned char italic;
};

// An alignment of a cell format. indent is always 0 in this engine.
struct QVExcel_Xf_Alignment {
    // NUL-terminated, at most 63 bytes each.
    char vertical[64];
    char horizontal[64];
    int indent;
    unsigned char wrapText;
};

// Horizontal alignment of a cell: 0 left, 1 center, 2 right.
typedef int QVExcel_Xf_Alignment_Horizontal;
enum : QVExcel_Xf_Alignment_Horizontal {
    QVExcel_Xf_Alignment_Horizontal_Left = 0,
    QVExcel_Xf_Alignment_Horizontal_Center = 1,
    QVExcel_Xf_Alignment_Horizontal_Right = 2,
};
// "left", "center", "right", indexed by QVExcel_Xf_Alignment_Horizontal.
extern const char* const QVExcel_Xf_Alignment_Horizontal_Strings[3];
// The name of a horizontal value; "left" for a value outside 0..2.
const char* QVExcel_Xf_Alignment_HorizontalName(QVExcel_Xf_Alignment_Horizontal horizontal);

// The column letters of a 1-based column: 1 A, 26 Z, 27 AA, 703 AAA, 16384 XFD. Empty for 0
// or less. Autoreleased.
QVString* QVExcel_ConvertColmun2Letter(int column);
// The same letters written into `out` (at least 8 bytes; a 32-bit column needs 7 letters).
// Answers the number of letters written, without the terminating NUL.
int QVExcel_ColumnLetters(int column, char out[8]);

// Sizes differ by at most 0.1 and the names are byte-for-byte equal.
bool QVExcel_IsEqualFont(QVExcel_Font a, QVExcel_Font b);
// A zeroed record holding the two names (each cut to 63 bytes; null gives "") and the flag.
QVExcel_Xf_Alignment QVExcel_CreateExcelXFAlignment(const char* horizontal, const char* vertical,
                                                    bool wrapText);
// Equal horizontal names, vertical names and wrap flags.
bool QVExcel_IsEqualAlignment(QVExcel_Xf_Alignment a, QVExcel_Xf_Alignment b);

class QVExcelUtilities {
public:
    QVExcelUtilities() = delete;

    // The column letters followed by the row in decimal: (12, 3) gives "C12". Autoreleased.
    static QVString* getColumnRowName(int row, int column);
    // 10.0.
    static double defaultFontSize();
    // "Arial", autoreleased.
    static QVString* defaultFontName();
    // "Arial", constant text.
    static const char* defaultFontNameChars();
    // A zeroed record with size 12.0, name "Arial", not bold, not italic.
    static QVExcel_Font defaultExcelFont();
    // A zeroed record with the size and the name (cut to 255 bytes; null gives "").
    static QVExcel_Font makeExcelFont(double size, const char* name, bool bold, bool italic);
    // Gives every cell of one sheet column (QVExcelCell elements) the horizontal alignment its
    // column's text edges show. Defined with the alignment detection (xlsx/sheet/). Returns 0.
    static int UpdateColumnCellsAlignment(QVArray* cells);
};

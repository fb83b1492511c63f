#include "xlsx/records/QVExcelUtilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

const char* const QVExcel_Xf_Alignment_Horizontal_Strings[3] = {"left", "center", "right"};

const char* QVExcel_Xf_Alignment_HorizontalName(QVExcel_Xf_Alignment_Horizontal horizontal)
{
    if (horizontal < 0 || horizontal > 2) {
        return QVExcel_Xf_Alignment_Horizontal_Strings[0];
    }
    return QVExcel_Xf_Alignment_Horizontal_Strings[horizontal];
}

int QVExcel_ColumnLetters(int column, char out[8])
{
    // Base 26 with the digits A..Z standing for 1..26, built from the right.
    char reversed[8];
    int count = 0;
    unsigned int n = column > 0 ? static_cast<unsigned int>(column) : 0u;
    while (n > 0 && count < 7) {
        reversed[count++] = static_cast<char>('A' + (n - 1) % 26);
        n = (n - 1) / 26;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = reversed[count - 1 - i];
    }
    out[count] = '\0';
    return count;
}

QVString* QVExcel_ConvertColmun2Letter(int column)
{
    char letters[8];
    const int count = QVExcel_ColumnLetters(column, letters);
    return _QVString(count, letters);
}

bool QVExcel_IsEqualFont(QVExcel_Font a, QVExcel_Font b)
{
    // The sizes come from text measurements; a tenth of a point is no visible difference.
    // A hair of slack keeps 11.9 and 12.0 equal despite binary rounding.
    return std::fabs(a.size - b.size) <= 0.1 + 1e-9 &&
           std::strncmp(a.name, b.name, sizeof(a.name)) == 0;
}

QVExcel_Xf_Alignment QVExcel_CreateExcelXFAlignment(const char* horizontal, const char* vertical,
                                                    bool wrapText)
{
    QVExcel_Xf_Alignment alignment;
    std::memset(&alignment, 0, sizeof(alignment));
    qv_utf8_copy(alignment.horizontal, sizeof(alignment.horizontal), horizontal);
    qv_utf8_copy(alignment.vertical, sizeof(alignment.vertical), vertical);
    alignment.wrapText = wrapText ? 1 : 0;
    return alignment;
}

bool QVExcel_IsEqualAlignment(QVExcel_Xf_Alignment a, QVExcel_Xf_Alignment b)
{
    return std::strncmp(a.horizontal, b.horizontal, sizeof(a.horizontal)) == 0 &&
           std::strncmp(a.vertical, b.vertical, sizeof(a.vertical)) == 0 &&
           (a.wrapText != 0) == (b.wrapText != 0);
}

QVString* QVExcelUtilities::getColumnRowName(int row, int column)
{
    char letters[8];
    QVExcel_ColumnLetters(column, letters);
    return _QVString("%s%d", letters, row);
}

double QVExcelUtilities::defaultFontSize()
{
    return 10.0;
}

QVString* QVExcelUtilities::defaultFontName()
{
    return _QVStringFromChar(defaultFontNameChars());
}

const char* QVExcelUtilities::defaultFontNameChars()
{
    return "Arial";
}

QVExcel_Font QVExcelUtilities::defaultExcelFont()
{
    return makeExcelFont(12.0, defaultFontNameChars(), false, false);
}

QVExcel_Font QVExcelUtilities::makeExcelFont(double size, const char* name, bool bold, bool italic)
{
    QVExcel_Font font;
    std::memset(&font, 0, sizeof(font));
    font.size = size;
    qv_utf8_copy(font.name, sizeof(font.name), name);
    font.bold = bold ? 1 : 0;
    font.italic = italic ? 1 : 0;
    return font;
}

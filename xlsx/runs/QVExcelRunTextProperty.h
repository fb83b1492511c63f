#pragma once
// The run property of a positioned text: font name, size, colour, bold and italic. Its
// equality tests decide which runs may be glued or merged into one cell and whether a shared
// string is plain or rich text.
//
// A property without a colour (color null) counts as black everywhere: it compares equal to
// black and writes as black.
//
// Ownership: reference-counted; the property retains its names and colour. Getters never
// retain.
#include "foundation/core/QVObject.h"

class QVColor;
class QVString;

class QVExcelRunTextProperty : public QVObject {
public:
    // Size 12, no names, no colour, neither bold nor italic.
    QVExcelRunTextProperty();
    // A deep copy: size, flags, copies of the three names and a new colour equal to the
    // other's (none when the other has none). Null gives the defaults.
    explicit QVExcelRunTextProperty(const QVExcelRunTextProperty* other);
    ~QVExcelRunTextProperty() override;

    // A deep copy owned by the caller.
    QVExcelRunTextProperty* copy() override;
    QVExcelRunTextProperty* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Each setter releases the old value and retains the new one (null allowed).
    void setFontName(QVString* name);
    void setReplaceFontName(QVString* name);
    void setFamilyName(QVString* name);
    void setColor(QVColor* newColor);

    // Sizes within 1 point, equal colours (within 0.01 a component) and equal family names
    // (byte comparison; a missing name compares as the empty text).
    bool isEqualToRPr(const QVExcelRunTextProperty* other) const;
    // Sizes within 1 point and equal colours; names do not matter.
    bool isSameToRPr(const QVExcelRunTextProperty* other) const;

    // Red, green and blue of the colour as 0-255 values (component × 255, truncated and kept
    // within 0..255); black when there is no colour.
    void rgbBytes(int rgb[3]) const;

    double fontSize = 12.0;
    QVString* fontName = nullptr;
    // The installed font that replaces a missing PDF font.
    QVString* replaceFontName = nullptr;
    // The page parsers store the same name as in fontName.
    QVString* familyName = nullptr;
    bool italic = false;
    bool bold = false;
    QVColor* color = nullptr;
};

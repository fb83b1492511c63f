#pragma once
// A floating text box: text the page analysis found rotated by about 90, 180 or 270 degrees,
// or gathered from annotations and shapes. It is written as a VML text-box shape (whatever the
// WordprocessingML revision) holding its paragraphs or page sections, and in plain text between
// braces. The static rotation vote tells the page whether most of its boxes lie turned.
//
// Ownership: reference-counted (QVDocxRunPict). The box owns its paragraph and section arrays
// and holds one reference to its info.
#include "docx/tables/drawings/QVDocxRunPict.h"

class QVArray;
class QVDocxTextBoxInfo;

class QVDocxRunTextBox : public QVDocxRunPict {
public:
    // No info, empty arrays.
    QVDocxRunTextBox();
    ~QVDocxRunTextBox() override;

    // A new box with the same run property, page rotation and OCR flag, the same arrays
    // (shared) and a copy of the info. Owned by the caller.
    QVDocxRunTextBox* copy() override;
    QVDocxRunTextBox* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTextBox".
    const char* className() override;

    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // "{", the content, "}"; the flag is not used.
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    // The info's text-box rectangle; zero without an info.
    QVRect displayRect() override;
    using QVDocxRunPict::displayRect;
    // Borrowed.
    QVDocxRunPictInfo* getPictInfo() override;

    // Retains info and releases the one held.
    void setPictInfo(QVDocxTextBoxInfo* info);
    // New array (caller releases) of every text run in the box.
    QVArray* allRunTextArray();
    // 0, 90, 180 or 270: the rotation most of the boxes share (85..95 is 90, 175..185 180,
    // 265..275 270, anything else 0, bounds exclusive); ties go to the first of 0, 90, 180,
    // 270; 0 for none.
    static int RotationOfRunTextBoxArray(QVArray* textBoxes);

    // The VML shape (w:r > w:pict > v:shape) and the box's content.
    void _writeTextBox(QVXMLFileWriter* writer);
    void _writeParagraphs(QVXMLFileWriter* writer);

    // One reference; may be null.
    QVDocxTextBoxInfo* pictInfo = nullptr;
    // Owned: QVDocxParagraph elements, used when pageSections is empty.
    QVArray* paragraphs = nullptr;
    // Owned: QVDocxPageSection elements.
    QVArray* pageSections = nullptr;
};

#pragma once
// A text box of a slide: a p:sp marked as a text box, placed by its box info (the offsets
// and extents turn with the box for 90, 180 and 270 degrees), with no fill and a text body
// that grows to fit its paragraphs.
//
// Ownership: reference-counted; the box retains its info.
#include "pptx/shapes/QVPPTXShape.h"

class QVPPTXParagraph;
class QVPPTXTextBoxInfo;

class QVPPTXTextbox : public QVPPTXShape {
public:
    explicit QVPPTXTextbox(int number);
    ~QVPPTXTextbox() override;

    QVPPTXTextbox* retain() override;
    const char* idClassName() override;
    // "QVPPTXTextbox".
    const char* className() override;

    // Keeps info (retained; null: none, so no a:xfrm is written).
    void setBoxInfo(QVPPTXTextBoxInfo* info);
    // Borrowed; may be null.
    QVPPTXTextBoxInfo* boxInfo() const { return info_; }

    void write_nvSpPr() override;
    void write_spPr() override;
    // a:bodyPr, a:lstStyle and the paragraphs; an empty a:p when no paragraph has a run, since
    // a text body holds at least one paragraph (ECMA-376 CT_TextBody).
    void write_txBody() override;

    // The paragraph (one line of the page, its runs left to right as drawn) in reading order
    // when it holds right-to-left text: a new paragraph (owned by the caller) with the same
    // paragraph property, rtl set when the line reads right to left, and one run per stretch
    // of one source run and one direction. Null when the paragraph holds no right-to-left
    // text and is written as it is.
    static QVPPTXParagraph* NewLogicalOrderParagraph(const QVPPTXParagraph* paragraph);

private:
    QVPPTXTextBoxInfo* info_ = nullptr;
};

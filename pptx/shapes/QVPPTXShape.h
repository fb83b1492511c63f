#pragma once
// Base of every slide element (text box, freeform, picture): a number that gives its XML id,
// its kind, a text body property and paragraphs, and the write hooks a kind fills in.
// writeShapeWith writes p:sp around the hooks nvSpPr, spPr, style and txBody, in that order.
//
// Ownership: reference-counted; the shape retains its paragraphs and, while it writes itself,
// the writer.
#include <vector>

#include "foundation/core/QVObject.h"
#include "pptx/text/QVPPTXUtilities.h"

class QVPPTXParagraph;
class QVXMLFileWriter;

enum QVPPTX_Shape_Type {
    QVPPTX_Shape_TextBox = 0,
    QVPPTX_Shape_Freeform = 1,
    QVPPTX_Shape_Picture = 2,
};

class QVPPTXShape : public QVObject {
public:
    // number: the slide's shape count when the shape is made.
    QVPPTXShape(int number, QVPPTX_Shape_Type kind);
    ~QVPPTXShape() override;

    QVPPTXShape* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // The XML id: the slide's group shape is 1, so shapes start at 2.
    int shapeId() const { return number + 2; }
    // Appends paragraph (retained); null is ignored.
    void addParagraph(QVPPTXParagraph* paragraph);
    const std::vector<QVPPTXParagraph*>& paragraphs() const { return paragraphs_; }

    // Keeps writer (retained, releasing one kept before) and writes the shape.
    virtual void writeShapeWith(QVXMLFileWriter* writer);
    virtual void write_nvSpPr() { }
    virtual void write_spPr() { }
    virtual void write_style() { }
    virtual void write_txBody() { }

    const int number;
    const QVPPTX_Shape_Type kind;
    QVPPTX_BodyPr bodyProperty;

protected:
    // Keeps writer for the hooks (retained).
    void keepWriter(QVXMLFileWriter* writer);
    // Borrowed; the writer of the write in progress.
    QVXMLFileWriter* writer() const { return writer_; }

private:
    QVXMLFileWriter* writer_ = nullptr;
    std::vector<QVPPTXParagraph*> paragraphs_;
};

#pragma once
// One slide: the shapes built from one PDF page in drawing order, the slide's image
// relationships, and the text box the page parser is still filling (the cached text box).
// The slide writes its own XML onto a part writer it is given; where the part lies and the
// relationships part around it are the document's.
//
// Concurrency: a slide belongs to the page worker that builds it; the document adds image
// relationships to it from that same thread.
//
// Ownership: reference-counted; the slide retains its shapes, the cached paragraphs and the
// box info. Operations answering a paragraph answer it borrowed.
#include <string>
#include <vector>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVPPTXParagraph;
class QVPPTXShape;
class QVPPTXTextBoxInfo;
class QVXMLFileWriter;

class QVPPTXPage : public QVObject {
public:
    // One relationship of the slide part.
    struct Relationship {
        std::string id;
        std::string type;
        std::string target;
    };

    // The id of the slide's layout relationship; image ids are drawn so as never to equal it.
    static const char* const kLayoutRelationshipId;

    // slideNumber: 1-based, the slide's place in the request order; it names the slide's part.
    explicit QVPPTXPage(int slideNumber);
    ~QVPPTXPage() override;

    QVPPTXPage* retain() override;
    const char* idClassName() override;
    // "QVPPTXPage".
    const char* className() override;

    int slideNumber() const { return slideNumber_; }
    // Appends shape (retained); null is ignored.
    void addShape(QVPPTXShape* shape);
    const std::vector<QVPPTXShape*>& shapes() const { return shapes_; }
    int shapeCount() const { return static_cast<int>(shapes_.size()); }

    // Appends the image relationship id → "../media/" + name. No test for an existing entry:
    // the document calls it once per new media id.
    void addRelationshipWithImagePath(const std::string& name, const std::string& id);
    // The image relationships in the order their ids were made.
    const std::vector<Relationship>& imageRelationships() const { return imageRelationships_; }

    // p:sld with the group shape, every shape in order and the colour-map override, on writer
    // (whose declaration is written); the document ends the part.
    void writePageSlide(QVXMLFileWriter* writer);

    // --- The cached text box of the page parser ---
    bool isTextBoxOpen() const { return textBoxOpen_; }
    // Opens a text box with info (retained) and no paragraphs; one still open is dropped.
    void openTextBox(QVPPTXTextBoxInfo* info);
    // Forgets the open box's info and paragraphs; nothing is added.
    void closeTextBox();
    // Borrowed; null while no box is open.
    QVPPTXTextBoxInfo* textBoxInfo() const { return textBoxInfo_; }
    const std::vector<QVPPTXParagraph*>& cachedParagraphs() const { return cachedParagraphs_; }
    // Appends a paragraph with a copy of the last one's property (the default for the first).
    QVPPTXParagraph* cachedTextBoxNewParagraph();
    // The last paragraph; a default one is appended first when there is none.
    QVPPTXParagraph* cachedTextBoxLastParagraph();
    // For every paragraph with runs: margin := its first run's top-left x − x.
    void cachedTextBoxUpdateParagraphsMarginLeft(float x);
    // The largest paragraph text width; 0 without paragraphs.
    float cachedTextBoxWidth() const;
    // The largest margin + text width; 0 without paragraphs.
    float cachedTextBoxWidthMax() const;
    // The sum of the paragraphs' line spacings.
    float cachedTextBoxHeight() const;
    // The union of the paragraphs' text frames; the zero rectangle without paragraphs.
    QVRect cachedTextBoxFrame() const;

private:
    const int slideNumber_;
    std::vector<QVPPTXShape*> shapes_;
    std::vector<Relationship> imageRelationships_;
    bool textBoxOpen_ = false;
    QVPPTXTextBoxInfo* textBoxInfo_ = nullptr;
    std::vector<QVPPTXParagraph*> cachedParagraphs_;
};

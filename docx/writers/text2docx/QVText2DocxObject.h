#pragma once
// Base of the text-to-DOCX tool's model objects (property objects, runs, paragraphs, page
// sections). Each writes itself as WordprocessingML and as plain text; the base writes nothing.
//
// Ownership: reference-counted (QVObject). The objects belong to the one call of the tool that
// built them and are used on its thread only.
#include "foundation/core/QVObject.h"

class QVTextFileWriter;
class QVXMLFileWriter;

class QVText2DocxObject : public QVObject {
public:
    QVText2DocxObject() = default;
    ~QVText2DocxObject() override = default;
    // A new, empty object owned by the caller.
    QVText2DocxObject* copy() override { return new QVText2DocxObject(); }
    QVText2DocxObject* retain() override
    {
        QVObject::retain();
        return this;
    }
    const char* className() override { return "QVText2DocxObject"; }

    virtual void writeWithXMLWriter(QVXMLFileWriter*) { }
    virtual void writeWithWriter_TXT(QVTextFileWriter*, bool) { }
};

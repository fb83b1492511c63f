#pragma once
// Base of every object of the word-processing page model (runs, lines, paragraphs, page
// sections, tables, separators, property objects). Each object writes itself three ways: as
// WordprocessingML into the page's XML writer, as plain text and as HTML. The base writes
// nothing in any of them.
//
// Ownership: reference-counted (QVObject). Model objects belong to the page that built them
// and are written on that page's worker thread only; nothing here takes a lock.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

struct QVDocx_SectPr;
class QVHTMLFileWriter;
class QVTextFileWriter;
class QVXMLFileWriter;

class QVDocxObject : public QVObject {
public:
    QVDocxObject();
    // Forgets sectionProperty; frees nothing through it.
    ~QVDocxObject() override;

    // A new QVDocxObject with both fields, owned by the caller.
    QVDocxObject* copy() override;
    QVDocxObject* retain() override;
    const char* idClassName() override;
    // "QVDocxObject".
    const char* className() override;

    // WordprocessingML.
    virtual void writeWithXMLWriter(QVXMLFileWriter* writer);
    // Plain text; each writer that uses the flag says what it means.
    virtual void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag);
    // HTML; the page writer passes true for the page's last section.
    virtual void writeWithWriter_HTML(QVHTMLFileWriter* writer, bool flag);

    // Frame of the column or section holding the object; the HTML writers set it on each child
    // just before writing it and lay the child out relative to it.
    QVRect containerFrame = QVRectZero;
    // The section properties of the page being written; not owned. Section and paragraph
    // writers set it on each child just before writing the child.
    QVDocx_SectPr* sectionProperty = nullptr;

protected:
    // Copies both fields of `source` into this object (for the copies of subclasses).
    void copyObjectFieldsFrom(const QVDocxObject* source);
};

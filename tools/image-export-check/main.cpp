// image-export-check: exports every image XObject of a PDF into a folder through the engine's
// image export and prints one line per image: "NUM GEN PATH" (PATH "-" when nothing was
// written). Used by tests/scripts/compare-images.py to check the files against another program.
//   image-export-check FILE FOLDER
// Exit status: 0 when the file opened, 1 when it could not, 2 for a usage error.
#include <cstdio>
#include <new>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/streams/Stream.h"

namespace {

bool isImageXObject(Object* obj)
{
    if (!obj->isStream() || !obj->getStream()->getDict()) {
        return false;
    }
    Object subtype;
    obj->getStream()->getDict()->lookup("Subtype", &subtype);
    bool image = subtype.isName("Image");
    subtype.free();
    return image;
}

void exportAll(XRef* xref, QVString* folder)
{
    for (int num = 1; num < xref->getSize(); ++num) {
        XRefEntry* entry = xref->getEntry(num);
        if (entry->type == xrefEntryFree) {
            continue;
        }
        int gen = entry->type == xrefEntryCompressed ? 0 : entry->gen;
        QVAutoReleasePoolScope pool;
        Object obj;
        try {
            xref->fetch(num, gen, &obj);
            if (isImageXObject(&obj)) {
                char name[32];
                std::snprintf(name, sizeof name, "obj%d", num);
                QVString* path =
                    XPDFExportPDFStreamToImageXObject(obj.getStream(), 0, name, folder);
                std::printf("%d %d %s\n", num, gen, path ? path->UTF8String() : "-");
            }
        } catch (GMemException&) {
            std::printf("%d %d -\n", num, gen);
        } catch (std::bad_alloc&) {
            std::printf("%d %d -\n", num, gen);
        }
        obj.free();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: image-export-check FILE FOLDER\n");
        return 2;
    }
    QVAutoReleasePoolScope pool;
    setErrorQuiet(true);
    QVString* path = new QVString(-1, argv[1]);
    XPDFDocument* doc = new XPDFDocument(path, nullptr, nullptr, nullptr);
    path->release();
    int status = 0;
    if (!doc->isOpenSuccess()) {
        std::fprintf(stderr, "image-export-check: cannot open '%s'\n", argv[1]);
        status = 1;
    } else {
        QVString* folder = new QVString(-1, argv[2]);
        exportAll(doc->getXRef(), folder);
        folder->release();
    }
    delete doc;
    return status;
}

// Form-field appearances: the input is written as the objects from 10 on of a one-page document
// whose AcroForm asks for appearances and offers two measured fonts; the page shows objects 10
// to 12 as annotations. The file has no cross-reference table, so the reader rebuilds one from
// the objects it finds, and the input may add, break or loop any of them.
#include <climits>
#include <string>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Widget objects beyond this only cost time here.
constexpr size_t kMaxInput = 64 * 1024;

volatile int sink;

const char kHead[] =
    "%PDF-1.7\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
    "/Annots [10 0 R 11 0 R 12 0 R] >>\nendobj\n"
    "4 0 obj\n<< /Fields [10 0 R 11 0 R 12 0 R] /NeedAppearances true "
    "/DR << /Font << /Helv 5 0 R /ZaDb 6 0 R >> >> /DA (/Helv 0 Tf 0 g) >>\nendobj\n"
    "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 40 "
    "/Widths [278 278 355 556 556 889 667 191 333] /Encoding /WinAnsiEncoding >>\nendobj\n"
    "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>\nendobj\n"
    "10 0 obj\n";

const char kTail[] = "\nendobj\ntrailer\n<< /Size 64 /Root 1 0 R >>\n%%EOF\n";

} // namespace

VC_FUZZ_TARGET(formfields)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > kMaxInput) {
        return 0;
    }
    std::string bytes = kHead;
    bytes.append(reinterpret_cast<const char*>(data), size);
    bytes += kTail;
    Object dict;
    dict.initNull();
    PDFDoc doc(new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict),
               nullptr, nullptr, nullptr);
    if (!doc.isOk()) {
        return 0;
    }
    Object page, annotsObj;
    annotsObj.initNull();
    doc.getXRef()->fetch(3, 0, &page);
    if (page.isDict()) {
        page.dictLookup("Annots", &annotsObj);
    }
    Annots annots(&doc, &annotsObj);
    annotsObj.free();
    page.free();
    // Twice, as a page drawn again would: the second replaces the first appearance.
    for (int round = 0; round < 2; ++round) {
        annots.generateAppearances();
    }
    for (int i = 0; i < annots.getNumAnnots(); ++i) {
        Object* ap = annots.getAnnot(i)->getAppearance();
        if (ap->isStream()) {
            sink = static_cast<int>(vcFuzzRead(ap->getStream(), 0).size());
        }
    }
    return 0;
}

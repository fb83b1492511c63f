// Marked content: optional-content sections switch the visibility of what they enclose, and a
// "Span" with an "ActualText" entry reports its replacement text as one more text run. Other
// tags are only tracked so that "EMC" closes the right section.
#include <cstdio>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/maps/PDFDocEncoding.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxResources.h"

namespace {

void printTag(const char* label, Object args[], int numArgs)
{
    std::printf("  %s: %s ", label, args[0].getName());
    if (numArgs == 2) {
        args[1].print(stdout);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

void Gfx::opBeginMarkedContent(Object args[], int numArgs)
{
    QV_LOG("opBeginMarkedContent(%s)", args[0].getName());
    if (printCommands) {
        printTag("marked content", args, numArgs);
    }
    const char* tag = args[0].getName();
    GfxMarkedContentKind kind = gfxMCOther;
    if (numArgs == 2 && !std::strcmp(tag, "OC") && args[1].isName()) {
        Object ocObj;
        if (resourceStack->lookupPropertiesNF(args[1].getName(), &ocObj)) {
            OptionalContent* oc = documentRef ? documentRef->getOptionalContent() : nullptr;
            int visible = 1;
            if (oc && oc->evalOCObject(&ocObj, &visible)) {
                // Nested sections: content shows only while every enclosing one is visible, so
                // a visible inner group cannot bring back what an outer one hides.
                contentVisible = contentVisible && visible ? 1 : 0;
            }
            kind = gfxMCOptionalContent;
        }
        ocObj.free();
    } else if (numArgs == 2 && !std::strcmp(tag, "Span") && args[1].isDict()) {
        Object actualText;
        args[1].dictLookup("ActualText", &actualText);
        if (actualText.isString()) {
            int length = 0;
            Unicode* values = decodePDFTextString(actualText.getString(), &length);
            // The replacement of hidden text is as hidden as the text it replaces.
            if (contentVisible) {
                sendCallback_didScanText(state, values, values ? length : 0, 1.0, 0.0);
            }
            gfree(values);
            kind = gfxMCActualText;
        }
        actualText.free();
    }
    markedContentEntry* entry = new markedContentEntry;
    entry->kind = kind;
    entry->contentVisible = contentVisible;
    markedContentStack->append(entry);
}

void Gfx::opEndMarkedContent(Object[], int)
{
    QV_LOG("opEndMarkedContent()");
    const int n = markedContentStack->getLength();
    if (n == 0) {
        error(errSyntaxWarning, getPos(), "Mismatched EMC operator");
        return;
    }
    markedContentEntry* entry = static_cast<markedContentEntry*>(markedContentStack->del(n - 1));
    if (entry->kind == gfxMCOptionalContent) {
        contentVisible =
            n > 1 ? static_cast<markedContentEntry*>(markedContentStack->get(n - 2))->contentVisible
                  : 1;
    }
    delete entry;
}

void Gfx::opMarkPoint(Object args[], int numArgs)
{
    QV_LOG("opMarkPoint(%s)", args[0].getName());
    if (printCommands) {
        printTag("mark point", args, numArgs);
    }
}

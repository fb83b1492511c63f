// Configuration lines into a fresh configuration, then the look-ups they feed: key bindings,
// font files, PostScript resident fonts and the paper settings.
#include <climits>

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

volatile int sink;

void dropList(GList* list)
{
    if (list) {
        sink = list->getLength();
        for (int i = 0; i < list->getLength(); ++i) {
            delete static_cast<GString*>(list->get(i));
        }
        delete list;
    }
}

bool mentionsInclude(const uint8_t* data, size_t size)
{
    static const char word[] = "include";
    for (size_t i = 0; i + sizeof(word) - 1 <= size; ++i) {
        size_t k = 0;
        while (k < sizeof(word) - 1 && data[i + k] == static_cast<uint8_t>(word[k])) {
            ++k;
        }
        if (k == sizeof(word) - 1) {
            return true;
        }
    }
    return false;
}

} // namespace

VC_FUZZ_TARGET(config)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    // The configuration file is the installer's, not a document's: an "include" of a device such
    // as /dev/zero would read forever by design, so such inputs are not tried. Data-file keys
    // are resolved against the made-up folder below, which does not exist.
    if (size > INT_MAX / 2 || mentionsInclude(data, size)) {
        return 0;
    }
    GlobalParams params("/nonexistent-vc-fuzz/cmapfile");
    GString fileName("/nonexistent-vc-fuzz/cmapfile");
    params.parseText(reinterpret_cast<const char*>(data), static_cast<int>(size), &fileName);

    GString font("Foo");
    delete params.findFontFile(&font);
    GString collection("Adobe-GB1");
    delete params.findCCFontFile(&collection);
    sink = params.getPSResidentFont(&font) != nullptr;
    sink = params.getPSResidentFont16(&font, 1) != nullptr;
    dropList(params.getPSResidentFonts());
    sink = params.getPSPaperWidth() + params.getScreenSize();

    const int codes[] = {' ', 'q', 'n', 0x1000, 0x1122, 0x2001, 0x2120};
    for (int code : codes) {
        for (int mods = 0; mods < 8; mods += 3) {
            dropList(params.getKeyBinding(code, mods, 0x3ff));
        }
    }
    return 0;
}

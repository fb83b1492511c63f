// Codes of a simple font mapped to the glyphs of a TrueType program, for rendering it.
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"

namespace {

// The glyph of code c in a byte-oriented cmap; symbol cmaps often put the codes at 0xF000 + c.
int lookupByteCode(FoFiTrueType* ff, int cmap, int c)
{
    int gid = ff->mapCodeToGID(cmap, static_cast<unsigned int>(c));
    if (gid == 0) {
        gid = ff->mapCodeToGID(cmap, 0xf000u + static_cast<unsigned int>(c));
    }
    return gid;
}

} // namespace

int* Gfx8BitFont::getCodeToGIDMap(FoFiTrueType* ff)
{
    int* map = static_cast<int*>(gmallocn(256, sizeof(int)));
    for (int i = 0; i < 256; ++i) {
        map[i] = 0;
    }
    int unicodeCmap = -1, macRomanCmap = -1, msSymbolCmap = -1;
    for (int i = 0; i < ff->getNumCmaps(); ++i) {
        int platform = ff->getCmapPlatform(i);
        int encoding = ff->getCmapEncoding(i);
        if (platform == 0 || (platform == 3 && encoding == 1)) {
            unicodeCmap = i;
        } else if (platform == 1 && encoding == 0) {
            macRomanCmap = i;
        } else if (platform == 3 && encoding == 0) {
            msSymbolCmap = i;
        }
    }

    enum class Route { ByteCode, MacRoman, Unicode } route = Route::ByteCode;
    int cmap = 0;
    if (!hasEncoding) {
        cmap = msSymbolCmap >= 0 ? msSymbolCmap : macRomanCmap > 0 ? macRomanCmap : 0;
    } else if (usesMacRomanEnc && macRomanCmap >= 0) {
        cmap = macRomanCmap;
        route = Route::MacRoman;
    } else if (isSymbolic() && (embFontID.num >= 0 || unicodeCmap < 0)) {
        cmap = msSymbolCmap >= 0 ? msSymbolCmap : macRomanCmap >= 0 ? macRomanCmap : 0;
    } else if (unicodeCmap >= 0) {
        cmap = unicodeCmap;
        route = Route::Unicode;
    } else if (macRomanCmap >= 0) {
        cmap = macRomanCmap;
        route = Route::MacRoman;
    }

    for (int code = 0; code < 256; ++code) {
        const char* charName = enc[code];
        switch (route) {
        case Route::ByteCode:
            map[code] = lookupByteCode(ff, cmap, code);
            break;
        case Route::MacRoman: {
            int macCode =
                charName && globalParams ? globalParams->getMacRomanCharCode(charName) : -1;
            map[code] =
                macCode >= 0 ? ff->mapCodeToGID(cmap, static_cast<unsigned int>(macCode)) : -1;
            break;
        }
        case Route::Unicode: {
            Unicode u = 0;
            if (charName && globalParams) {
                u = globalParams->mapNameToUnicode(charName);
            }
            if (u == 0 && ctu) {
                Unicode buf[8];
                if (ctu->mapToUnicode(static_cast<CharCode>(code), buf, 8) > 0) {
                    u = buf[0];
                }
            }
            map[code] = u ? ff->mapCodeToGID(cmap, u) : 0;
            break;
        }
        }
        // A glyph the cmaps do not reach may still be there under its name.
        if (map[code] < 1 && charName) {
            int gid = ff->mapNameToGID(charName);
            if (gid > 0) {
                map[code] = gid;
            }
        }
    }
    return map;
}

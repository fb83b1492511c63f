#include "platform/fonts/QVFreeTypeAdvances.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The library and the lock around FT_New_Face / FT_Done_Face, which change it.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    std::mutex mutex;
};

FreeTypeLibrary& sharedLibrary()
{
    // Never destroyed: a face may still be closed while the process ends.
    static FreeTypeLibrary* shared = [] {
        auto* made = new FreeTypeLibrary();
        if (FT_Init_FreeType(&made->library) != 0) {
            made->library = nullptr;
        }
        return made;
    }();
    return *shared;
}

struct OpenFace {
    std::string path;
    int faceIndex = 0;
    FT_Face face = nullptr;
    // Held while a thread reads the face.
    std::mutex use;

    ~OpenFace()
    {
        if (face) {
            FreeTypeLibrary& library = sharedLibrary();
            std::lock_guard<std::mutex> lock(library.mutex);
            FT_Done_Face(face);
        }
    }
};

std::mutex gCacheMutex;
// Most recently used first.
std::list<std::shared_ptr<OpenFace>> gOpenFaces;

std::shared_ptr<OpenFace> openFace(const char* path, int faceIndex)
{
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        for (auto it = gOpenFaces.begin(); it != gOpenFaces.end(); ++it) {
            if ((*it)->faceIndex == faceIndex && (*it)->path == path) {
                gOpenFaces.splice(gOpenFaces.begin(), gOpenFaces, it);
                return gOpenFaces.front();
            }
        }
    }
    FreeTypeLibrary& library = sharedLibrary();
    auto made = std::make_shared<OpenFace>();
    made->path = path;
    made->faceIndex = faceIndex;
    {
        std::lock_guard<std::mutex> lock(library.mutex);
        if (!library.library || FT_New_Face(library.library, path, faceIndex, &made->face) != 0) {
            made->face = nullptr;
            return nullptr;
        }
    }
    std::shared_ptr<OpenFace> evicted;
    std::lock_guard<std::mutex> lock(gCacheMutex);
    // Another thread may have opened the same face meanwhile; keep one.
    for (const auto& open : gOpenFaces) {
        if (open->faceIndex == faceIndex && open->path == path) {
            return open;
        }
    }
    gOpenFaces.push_front(made);
    if (gOpenFaces.size() > QVFreeTypeAdvances::kOpenFaceLimit) {
        // Closed when its last user lets go, outside this lock.
        evicted = std::move(gOpenFaces.back());
        gOpenFaces.pop_back();
    }
    return made;
}

} // namespace

bool QVFreeTypeAdvances::SumAdvances(const char* path, int faceIndex, const uint32_t* codePoints,
                                     size_t count, int64_t* sumUnits, int* unitsPerEm)
{
    if (!path || !*path || faceIndex < 0 || (count > 0 && !codePoints)) {
        return false;
    }
    std::shared_ptr<OpenFace> open = openFace(path, faceIndex);
    if (!open) {
        return false;
    }
    std::lock_guard<std::mutex> lock(open->use);
    FT_Face face = open->face;
    if (face->units_per_EM == 0) {
        return false;
    }
    if (!face->charmap && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        return false;
    }
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face, codePoints[i]);
        if (glyph == 0) {
            return false;
        }
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) {
            return false;
        }
        sum += advance;
    }
    if (sumUnits) {
        *sumUnits = sum;
    }
    if (unitsPerEm) {
        *unitsPerEm = face->units_per_EM;
    }
    return true;
}

#pragma once
// The installed fonts as the font-name services need them: the first face of every font file
// with its names, the faces of one family with their weights, the user-interface font, and
// glyph advances in font units. This is the engine's stand-in for the platform font service;
// QVFontconfigCatalog answers from fontconfig and FreeType, QVFixedFontCatalog from a list a
// test supplies.
//
// Every operation may be called from any number of threads at once. Answers are values; no
// pointer is handed out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One font file's first face and its English names.
struct QVFontCatalogFace {
    std::string family;
    std::string style;
    // The display name; may be empty when the file names none.
    std::string fullName;
    // Empty when the face has no PostScript name.
    std::string postScriptName;
    std::string path;
    int faceIndex = 0;
};

// A face found by its family name, ready to be measured.
struct QVFontFace {
    std::string path;
    int faceIndex = 0;
    // The weight on the scale -1 (thinnest) to 1 (heaviest), 0 being regular; only
    // meaningful when hasWeight is set.
    bool hasWeight = false;
    double weight = 0.0;
};

class QVFontCatalog {
public:
    virtual ~QVFontCatalog() = default;

    // The first face (index 0) of every installed font file, in the catalog's order.
    virtual std::vector<QVFontCatalogFace> installedFaces() = 0;
    // The faces whose family name is `family` (compared without ASCII case), upright and
    // normal-width faces first; empty for a null name or an unknown family.
    virtual std::vector<QVFontFace> facesOfFamily(const char* family) = 0;
    // The user-interface font (the face the platform picks for "sans-serif"); false when there
    // is none.
    virtual bool userInterfaceFace(QVFontFace* out) = 0;
    // Sums the horizontal advances, in font units, of the glyphs that `face` maps the code
    // points to, and gives the face's units per em. False when a code point has no glyph or
    // the face cannot be read.
    virtual bool sumAdvances(const QVFontFace& face, const uint32_t* codePoints, size_t count,
                             int64_t* sumUnits, int* unitsPerEm) = 0;

    // The OS/2 weight class (100 to 900, values between interpolated, beyond clamped) on the
    // -1 to 1 scale: 100 -0.8, 200 -0.6, 300 -0.4, 400 0, 500 0.23, 600 0.3, 700 0.4,
    // 800 0.56, 900 0.62.
    static double WeightFromWeightClass(double weightClass);

    // The catalog of this machine's fonts (fontconfig), built on first use (thread-safe) and
    // destroyed when the process exits; not to be used by threads still running then.
    // fontconfig crashes when an allocation fails while it reads its configuration: the build
    // first makes sure of room for it, and without that room ends the process as out of memory
    // (qvOutOfMemory). A run builds it before its pages start, while nothing else allocates.
    static QVFontCatalog* System();
    // Begins building System() on a thread of its own, for a caller with other work to overlap
    // it with (System() waits for a build under way). Only the process's first call starts a
    // thread; when none can start, the catalog is built on the calling thread before this
    // returns. Thread-safe.
    static void StartBuildingSystem();
    // Waits for the build StartBuildingSystem began, if any; returns at once otherwise. Every
    // caller of StartBuildingSystem calls it before its run ends, so that no build outlives it.
    static void FinishBuildingSystem();
};

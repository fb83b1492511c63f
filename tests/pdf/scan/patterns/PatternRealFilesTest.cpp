// On-demand check against real files (run by real-files.sh, skipped otherwise): every pattern
// and shading of the listed objects parses, or is refused for a reason that is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/scan/patterns/GfxGouraudTriangleShading.h"
#include "pdf/scan/patterns/GfxPatchMeshShading.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

struct Tally {
    int parsed = 0;
    int refused = 0;
    long meshItems = 0; // triangles or patches of parsed meshes
    std::map<std::string, int> reasons;
};

std::map<std::string, Tally> tallies;

void record(const std::string& kind, bool ok, const ErrorCapture& errors, long items = 0)
{
    Tally& t = tallies[kind];
    if (ok) {
        ++t.parsed;
        t.meshItems += items;
    } else {
        ++t.refused;
        ++t.reasons[errors.count() ? errors.all()[0].text : "(no message)"];
    }
}

void scan(Object* obj, int depth)
{
    if (depth > 20) {
        return;
    }
    if (obj->isArray()) {
        for (int i = 0; i < obj->arrayGetLength(); ++i) {
            Object e;
            if (obj->arrayGetNF(i, &e)->isDict() || e.isArray()) {
                scan(&e, depth + 1);
            }
            e.free();
        }
        return;
    }
    Dict* dict = obj->isDict() ? obj->getDict() : obj->isStream() ? obj->streamGetDict() : nullptr;
    if (!dict) {
        return;
    }
    Object v;
    if (!dict->lookup("PatternType", &v)->isNull()) {
        ErrorCapture errors;
        std::unique_ptr<GfxPattern> p(GfxPattern::parse(obj));
        record("pattern type " + std::to_string(v.isInt() ? v.getInt() : -1), p != nullptr, errors);
    }
    v.free();
    if (!dict->lookup("ShadingType", &v)->isNull()) {
        ErrorCapture errors;
        std::unique_ptr<GfxShading> s(GfxShading::parse(obj));
        long items = 0;
        if (s && (s->getType() == 4 || s->getType() == 5)) {
            items = static_cast<GfxGouraudTriangleShading*>(s.get())->nTriangles;
        } else if (s && s->getType() >= 6) {
            items = static_cast<GfxPatchMeshShading*>(s.get())->nPatches;
        }
        record("shading type " + std::to_string(v.isInt() ? v.getInt() : -1), s != nullptr, errors,
               items);
    }
    v.free();
    for (int i = 0; i < dict->getLength(); ++i) {
        Object sub;
        if (dict->getValNF(i, &sub)->isDict() || sub.isArray()) {
            scan(&sub, depth + 1);
        }
        sub.free();
    }
}

TEST(PatternRealFiles, EveryPatternAndShadingParses)
{
    const char* list = std::getenv("VC_PATTERN_REAL_FILES");
    if (!list) {
        GTEST_SKIP() << "run by tests/pdf/scan/patterns/real-files.sh";
    }
    std::ifstream in(list);
    std::string line, openPath;
    std::unique_ptr<PDFDoc> doc;
    int unopened = 0, objects = 0;
    while (std::getline(in, line)) {
        std::string path;
        int num = -1, gen = -1;
        // The path may hold blanks: the two numbers are the last fields.
        size_t cut2 = line.rfind(' ');
        size_t cut1 = cut2 == std::string::npos ? cut2 : line.rfind(' ', cut2 - 1);
        if (cut1 == std::string::npos) {
            continue;
        }
        path = line.substr(0, cut1);
        num = std::atoi(line.c_str() + cut1 + 1);
        gen = std::atoi(line.c_str() + cut2 + 1);
        if (path != openPath) {
            ErrorCapture quiet;
            doc.reset(new PDFDoc(new GString(path.c_str()), nullptr, nullptr, nullptr));
            openPath = path;
            if (!doc->isOk()) {
                ++unopened;
            }
        }
        if (num < 0 || !doc->isOk()) {
            continue;
        }
        ++objects;
        Object obj;
        {
            ErrorCapture quiet;
            doc->getXRef()->fetch(num, gen, &obj);
        }
        scan(&obj, 0);
        obj.free();
    }
    std::printf("%d objects read, %d files could not be opened\n", objects, unopened);
    for (const auto& [kind, t] : tallies) {
        std::printf("%s: %d parsed, %d refused", kind.c_str(), t.parsed, t.refused);
        if (t.meshItems) {
            std::printf(", %ld triangles or patches", t.meshItems);
        }
        std::printf("\n");
        for (const auto& r : t.reasons) {
            std::printf("    %5d  %s\n", r.second, r.first.c_str());
        }
    }
}

} // namespace

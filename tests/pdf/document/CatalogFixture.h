#pragma once
// Opens a fixture of tests/fixtures/catalog with its table and catalog.
#include <cstdio>
#include <string>

#include "pdf/document/Catalog.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/FileStream.h"

class CatalogFixture {
public:
    explicit CatalogFixture(const std::string& name, const char* fileName = nullptr)
    {
        std::string path = std::string(VC_FIXTURES_DIR) + "/catalog/" + name;
        f = std::fopen(path.c_str(), "rb");
        if (!f) {
            return;
        }
        Object dict;
        dict.initNull();
        str = new FileStream(f, 0, false, 0, &dict);
        xref = new XRef(str, 0);
        GString* fn = fileName ? new GString(fileName) : nullptr;
        catalog = new Catalog(nullptr, xref, fn);
        delete fn;
    }
    ~CatalogFixture()
    {
        delete catalog;
        delete xref;
        delete str;
        if (f) {
            std::fclose(f);
        }
    }
    CatalogFixture(const CatalogFixture&) = delete;
    CatalogFixture& operator=(const CatalogFixture&) = delete;

    FILE* f = nullptr;
    BaseStream* str = nullptr;
    XRef* xref = nullptr;
    Catalog* catalog = nullptr;
};

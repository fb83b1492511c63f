#include "pdf/document/base/GDir.h"

#include <cstring>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gfile.h"

GDirEntry::GDirEntry(char* dirPath, char* nameA, int doStat) : name(new GString(nameA)), dir(false)
{
    if (doStat) {
        GString* s = new GString(dirPath);
        appendToPath(s, nameA);
        dir = pathIsDir(s->getCString());
        delete s;
    }
}

GDirEntry::~GDirEntry()
{
    delete name;
}

GDir::GDir(char* name, int doStatA) : path(new GString(name)), doStat(doStatA != 0), dir(nullptr)
{
    dir = opendir(name);
}

GDir::~GDir()
{
    delete path;
    if (dir) {
        closedir(dir);
    }
}

GDirEntry* GDir::getNextEntry()
{
    if (!dir) {
        return nullptr;
    }
    struct dirent* ent = readdir(dir);
    if (ent && !std::strcmp(ent->d_name, ".")) {
        ent = readdir(dir);
    }
    if (!ent) {
        return nullptr;
    }
    return new GDirEntry(path->getCString(), ent->d_name, doStat);
}

void GDir::rewind()
{
    if (dir) {
        rewinddir(dir);
    }
}

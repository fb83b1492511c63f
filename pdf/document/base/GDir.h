#pragma once
// A folder listing of the PDF reader (configuration and character-map folders).
#include <dirent.h>

class GString;

class GDirEntry {
public:
    // Copies name; with doStat set, examines dirPath/name and marks the entry as a folder
    // when it is one.
    GDirEntry(char* dirPath, char* nameA, int doStat);
    ~GDirEntry();

    GDirEntry(const GDirEntry&) = delete;
    GDirEntry& operator=(const GDirEntry&) = delete;

    // Owned by the entry.
    GString* getName() { return name; }
    bool isDir() { return dir; }

private:
    GString* name;
    bool dir;
};

class GDir {
public:
    GDir(char* name, int doStatA = 1);
    ~GDir();

    GDir(const GDir&) = delete;
    GDir& operator=(const GDir&) = delete;

    // The next entry, owned by the caller; null when the folder is not open or is exhausted.
    // "." is passed over; ".." is listed like any name.
    GDirEntry* getNextEntry();
    void rewind();

private:
    GString* path;
    bool doStat;
    DIR* dir;
};

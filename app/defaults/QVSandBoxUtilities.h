#pragma once
// The output folder the user chose, kept across runs as a bookmark in the user defaults under
// kQVKeyExportDirectory (or a caller's key). A "URL" here is a file URL ("file:///path", with
// %-escapes) or an absolute path; the empty string is "nothing", and anything else (an http
// address, a relative path) is not a file URL. Answers that are folders are absolute paths,
// empty for nothing. On Linux there is no sandbox: starting access checks that the folder can be
// read and written, stopping it releases nothing. Callers are on the program's main thread; the
// overloads without a store use QVSettingsStore::standard().
#include "app/defaults/QVDefaultsKeys.h"
#include "platform/settings/QVSettingsStore.h"

#include <string>

class QVSandBoxUtilities {
public:
    // The absolute path of a file URL or path; empty for nothing or anything else.
    static std::string pathOfURL(const std::string& url);

    // Stores the folder's bookmark under key (removing the old one first) and answers whether
    // the settings were written; false, keeping the old bookmark, when the URL names no folder.
    static bool SaveUserSelectedOutputURLBookmark(const std::string& url);
    static bool SaveUserSelectedOutputURLBookmark(const std::string& url, const std::string& key);
    // The folder the stored bookmark names while it exists; empty otherwise.
    static std::string UserSelectedOutputURLBookmark();
    static std::string UserSelectedOutputURLBookmarkForKey(const std::string& key);

    static bool isReadAndWritableUserSelectedOutputURLBookmark();
    static bool isReadAndWritableUserSelectedOutputURLBookmarkForKey(const std::string& key);
    static bool isReadAndWritableUserSelectedOutputURL(const std::string& url);
    // Proves the folder writable by making a file in it: ".00001TestCreate" (created new,
    // never through a link, mode 0600) or, when that name is taken, a free name starting with
    // it. Only the file this call made is removed; whatever already had the name is left as it
    // was. True when a file could be made.
    static bool isReadAndWritableUserSelectedOutputURL_TestCreate(const std::string& url);

    static bool startAccessingUserSelectedOutputURLBookmark();
    static bool startAccessingUserSelectedOutputURL(const std::string& url);
    static bool startAccessingUserSelectedOutputURLBookmarkForKey(const std::string& key);
    static bool stopAccessingUserSelectedOutputURL(const std::string& url);
    static bool stopAccessingUserSelectedOutputURLBookmarkForKey(const std::string& key);
    static void stopAccessingUserSelectedOutputURLBookmark();

    // Removes key and answers whether the settings were written.
    static bool RemoveUserSelectedOutputURLBookmarkForKey(const std::string& key);
};

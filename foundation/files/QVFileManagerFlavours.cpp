// The wide-character (W) and QVString (S) flavours of the file manager: each converts its
// path(s) and calls the UTF-8 flavour.
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

// A wide path as UTF-8, released with free(); null (with "wcstombs failed" in the log)
// for a unit that is not a code point. The conversion does not look at the process locale.
char* utf8Path(const wchar_t* path)
{
    if (!path) {
        return nullptr;
    }
    const size_t units = std::wcslen(path);
    char* converted = qv_utf8_from_wchar_POSIX(path, units * 4 + 1);
    if (!converted && QVLogIsEnabled()) {
        QVLog("wcstombs failed");
    }
    return converted;
}

// Runs f on the converted path, freeing it afterwards; `failure` when it does not convert.
template <typename Result, typename F> Result withPath(const wchar_t* path, Result failure, F f)
{
    char* converted = utf8Path(path);
    if (!converted) {
        return failure;
    }
    Result result = f(converted);
    std::free(converted);
    return result;
}

template <typename Result, typename F>
Result withPaths(const wchar_t* from, const wchar_t* to, Result failure, F f)
{
    char* first = utf8Path(from);
    if (!first) {
        return failure;
    }
    char* second = utf8Path(to);
    if (!second) {
        std::free(first);
        return failure;
    }
    Result result = f(first, second);
    std::free(first);
    std::free(second);
    return result;
}

} // namespace

bool QVFileManagerIsExistItemW(const wchar_t* path, bool* isFolder)
{
    return withPath(path, false,
                    [isFolder](const char* p) { return QVFileManagerIsExistItem(p, isFolder); });
}

bool QVFileManagerIsExistItemS(QVString* path, bool* isFolder)
{
    return QVFileManagerIsExistItem(QVString::CharsOf(path), isFolder);
}

bool QVFileManagerIsPathValidW(const wchar_t* path)
{
    return withPath(path, false, [](const char* p) { return QVFileManagerIsPathValid(p); });
}

bool QVFileManagerIsPathValidS(QVString* path)
{
    if (!path) {
        return false;
    }
    wchar_t* wide = path->wideString();
    if (!wide) {
        return false;
    }
    const bool valid = QVFileManagerIsPathValidW(wide);
    std::free(wide);
    return valid;
}

bool QVFileManagerCreateDirectoryW(const wchar_t* path)
{
    return withPath(path, false,
                    [](const char* p) { return QVFileManagerCreateDirectory(p, 0755); });
}

bool QVFileManagerCreateDirectoryS(QVString* path)
{
    return QVFileManagerCreateDirectory(QVString::CharsOf(path), 0755);
}

bool QVFileManagerCreateDirectoryIfNeedW(const wchar_t* path)
{
    return withPath(path, false,
                    [](const char* p) { return QVFileManagerCreateDirectoryIfNeed(p); });
}

bool QVFileManagerCreateDirectoryIfNeedS(QVString* path)
{
    return QVFileManagerCreateDirectoryIfNeed(QVString::CharsOf(path));
}

bool QVFileManagerCopyItemW(const wchar_t* from, const wchar_t* to)
{
    return qv_copy_dynamicW(from, to);
}

bool QVFileManagerCopyItemS(QVString* from, QVString* to)
{
    return QVFileManagerCopyItem(QVString::CharsOf(from), QVString::CharsOf(to));
}

bool QVFileManagerMoveItemW(const wchar_t* from, const wchar_t* to)
{
    return withPaths(from, to, false,
                     [](const char* a, const char* b) { return QVFileManagerMoveItem(a, b); });
}

bool QVFileManagerMoveItemS(QVString* from, QVString* to)
{
    return QVFileManagerMoveItem(QVString::CharsOf(from), QVString::CharsOf(to));
}

bool QVFileManagerDeleteItemW(const wchar_t* path)
{
    return withPath(path, false, [](const char* p) { return QVFileManagerDeleteItem(p); });
}

bool QVFileManagerDeleteItemS(QVString* path)
{
    return QVFileManagerDeleteItem(QVString::CharsOf(path));
}

QVArray* QVFileManagerContentsOfDirectoryW(const wchar_t* path)
{
    return withPath(path, static_cast<QVArray*>(nullptr),
                    [](const char* p) { return QVFileManagerContentsOfDirectory(p); });
}

QVArray* QVFileManagerContentsOfDirectoryS(QVString* path)
{
    return QVFileManagerContentsOfDirectory(QVString::CharsOf(path));
}

int64_t QVFileManagerFileSizeW(const wchar_t* path)
{
    return withPath(path, int64_t{0}, [](const char* p) { return QVFileManagerFileSize(p); });
}

int64_t QVFileManagerFileSizeS(QVString* path)
{
    return QVFileManagerFileSize(QVString::CharsOf(path));
}

int qv_removeDirW(const wchar_t* path)
{
    return withPath(path, -1, [](const char* p) { return qv_removeDir(p); });
}

bool qv_copy_dynamicW(const wchar_t* from, const wchar_t* to)
{
    return withPaths(from, to, false,
                     [](const char* a, const char* b) { return qv_copy_dynamic(a, b); });
}

#pragma once
// Files, folders and resource location.
//
// Path flavours: no suffix takes a UTF-8 path, W a wide (UTF-32) path, S a QVString path. Every
// flavour answers its failure value (false, 0, -1 or null) for a null path; W paths that do
// not convert to UTF-8 fail too (with "wcstombs failed" in the log). Wide paths are
// converted without the process locale.
//
// Ownership: "new" (+1) objects belong to the caller, who releases them; "autoreleased" ones to
// the calling thread's current pool; "allocated" character strings come from the standard heap
// and are released with free().
//
// Sources: QVFileManager.cpp (existence, folders, copy, move, removal, listing, size),
// QVFileManagerFlavours.cpp (W and S flavours), QVFileManagerNames.cpp (free path names,
// temporary folders) and QVSystemPaths.cpp (resource root and system folders).
#include <cstdint>
#include <cwchar>
#include <string>

class QVArray;
class QVString;

// --- Resource root and system folders ---
// New (+1): the resource root with subPath's bytes appended unchanged (a null or empty subPath
// adds nothing); subPath alone when no root is found. The number is ignored.
QVString* QVSystemResourceForPath(QVString* subPath, unsigned encoding);
// New (+1): the resource root, or an empty string when none exists: qv_platform_resource_root()
// (the library's folder in the build tree, share/vellumcore once installed, or
// $VELLUMCORE_RESOURCE_ROOT). The numbers and the framework name are ignored.
QVString* QVSystemResourceRootFolder(unsigned encoding);
QVString* QVSystemResourceRootFolder(unsigned encoding, const char* frameworkName);
// New (+1): the executable's folder (empty when unknown).
QVString* QVSystemResourceRootFolder0(unsigned encoding);
// Allocated: the home folder, else "/".
char* QVSystemGetHomePath();
// The executable's folder copied with its NUL into buf when it fits in size bytes; answers
// buf. Too long: null, buf untouched. Unknown: buf[0] = 0 and null. Null buf or size <= 0: null.
char* QVSystemGetAppExePath(char* buf, int size);
// The user's Documents folder followed by "/app-debug-log.log" when it fits in size bytes
// (answers buf); otherwise buf[0] = 0 and null. Null buf or size <= 0: null.
char* QVSystemGetLogPath(char* buf, int size);
// The application's name (the running program's file name), or "Shared". Static text; the
// caller neither frees nor keeps it beyond the process.
const char* QVSystemGetDefaultAppName();
// New (+1): the application-support folder followed by "/Quenbrook/<name>" (a null name gives
// "Shared"), created with all missing parents (errors ignored).
QVString* QVSystemAppDataRootFolder(unsigned encoding);
QVString* QVSystemAppDataRootFolder(unsigned encoding, const char* name);
// Allocated: the text before the last '/' or '\'; "/" when that separator is the first byte;
// "." without a separator or for a null or empty path. Null when allocation fails.
char* qv_get_dirname(const char* path);

// --- The file manager ---
// False for an empty path or one that does not exist. When isFolder is given: true when mode
// bit 0x4000 is set, else false when bit 0x8000 is set, else left as it was.
bool QVFileManagerIsExistItem(const char* path, bool* isFolder);
bool QVFileManagerIsExistItemW(const wchar_t* path, bool* isFolder);
bool QVFileManagerIsExistItemS(QVString* path, bool* isFolder);
// True for an existing folder or character device.
bool QVFileManagerIsPathValid(const char* path);
bool QVFileManagerIsPathValidW(const wchar_t* path);
bool QVFileManagerIsPathValidS(QVString* path);
// Creates the folder and every missing parent ('/' and '\' both separate; a drive-letter
// prefix "X:" is skipped). True when the last step found a folder, made one, or found the
// name taken (an existing file counts). Parents made before a failure stay.
bool QVFileManagerCreateDirectory(const char* path, unsigned mode);
bool QVFileManagerCreateDirectoryW(const wchar_t* path);
bool QVFileManagerCreateDirectoryS(QVString* path);
// True at once for an existing folder; otherwise QVFileManagerCreateDirectory(path, 0755).
bool QVFileManagerCreateDirectoryIfNeed(const char* path);
bool QVFileManagerCreateDirectoryIfNeedW(const wchar_t* path);
bool QVFileManagerCreateDirectoryIfNeedS(QVString* path);
bool QVMakeSureFolderPathExists(QVString* path);
bool QVMakeSureFolderPathExists(const QVString& path);
// Byte copy (qv_copy_dynamic).
bool QVFileManagerCopyItem(const char* from, const char* to);
bool QVFileManagerCopyItemW(const wchar_t* from, const wchar_t* to);
bool QVFileManagerCopyItemS(QVString* from, QVString* to);
// rename(); no copy-and-delete fallback.
bool QVFileManagerMoveItem(const char* from, const char* to);
bool QVFileManagerMoveItemW(const wchar_t* from, const wchar_t* to);
bool QVFileManagerMoveItemS(QVString* from, QVString* to);
// True when nothing is at path afterwards (also when nothing was). A folder is removed with
// everything below it; a symbolic link is removed itself and never followed.
bool QVFileManagerDeleteItem(const char* path);
bool QVFileManagerDeleteItemW(const wchar_t* path);
bool QVFileManagerDeleteItemS(QVString* path);
// New (+1) array of the folder's entry names (QVString), in the system's order, without "."
// and ".."; null when the folder cannot be opened.
QVArray* QVFileManagerContentsOfDirectory(const char* path);
QVArray* QVFileManagerContentsOfDirectoryW(const wchar_t* path);
QVArray* QVFileManagerContentsOfDirectoryS(QVString* path);
// The size in bytes; 0 when it cannot be read.
int64_t QVFileManagerFileSize(const char* path);
int64_t QVFileManagerFileSizeC(const char* path);
int64_t QVFileManagerFileSizeW(const wchar_t* path);
int64_t QVFileManagerFileSizeS(QVString* path);
// Autoreleased: the first free name among path, "name (2).ext", "name (3).ext", ... (without
// an extension "name2", "name3", ...), always in the folder of path. With ext2 the candidates
// are "path.ext2", "name (2).ext.ext2", ... Null for a null or empty path.
QVString* QVFileManagerNewPathWithPathS(QVString* path);
QVString* QVFileManagerNewPathWithSubPathS(QVString* path, const char* ext2);
// The hidden name beside path, in the same folder: "DIR/.NAME" followed by suffix ("./.NAME"
// for a bare name). Work folders and outputs under construction live there, so that renaming
// them into place never crosses a file system. Empty when path names no file (empty, or
// ending with '/').
std::string QVFileManagerHiddenSiblingPath(const std::string& path, const std::string& suffix = "");
// Autoreleased: the folder for temporary files ($TMPDIR, else /tmp); null when it is not a
// folder.
QVString* QVFileManagerTempDirectory();
// Autoreleased: a new private folder (mode 0700) below QVFileManagerTempDirectory() whose name
// is 32 random characters; null on failure.
QVString* QVFileManagerCreateTempDirectory();
// Removes the folder and everything below it without following symbolic links; 0 on success,
// -1 on failure ("Error opening directory <path>" or "Error deleting file" in the log).
int qv_removeDir(const char* path);
int qv_removeDirW(const wchar_t* path);
// Copies the bytes of from into to (created or truncated). False when either cannot be opened,
// both name the same file, or a read, write or close fails (a partial target then stays).
bool qv_copy_dynamic(const char* from, const char* to);
bool qv_copy_dynamicW(const wchar_t* from, const wchar_t* to);

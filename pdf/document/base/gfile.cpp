#include "pdf/document/base/gfile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"

// Home folder of a user-database entry found with the re-entrant calls; null when none.
static GString* homeFromPasswd(const char* user)
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t bufSize = hint > 0 ? static_cast<size_t>(hint) : 16384;
    for (int attempt = 0; attempt < 4; ++attempt, bufSize *= 4) {
        std::vector<char> buf(bufSize);
        struct passwd pw;
        struct passwd* result = nullptr;
        int rc = user ? getpwnam_r(user, &pw, buf.data(), buf.size(), &result)
                      : getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result);
        if (rc == ERANGE) {
            continue;
        }
        if (rc != 0 || !result || !result->pw_dir) {
            return nullptr;
        }
        return new GString(result->pw_dir);
    }
    return nullptr;
}

GString* getHomeDir()
{
    if (const char* home = std::getenv("HOME")) {
        return new GString(home);
    }
    GString* s = homeFromPasswd(std::getenv("USER"));
    return s ? s : new GString(".");
}

GString* getCurrentDir()
{
    char buf[1025];
    if (getcwd(buf, sizeof(buf))) {
        return new GString(buf);
    }
    return new GString();
}

GString* appendToPath(GString* path, const char* fileName)
{
    if (!std::strcmp(fileName, ".")) {
        return path;
    }
    if (!std::strcmp(fileName, "..")) {
        int i;
        for (i = path->getLength() - 2; i >= 0; --i) {
            if (path->getChar(i) == '/') {
                break;
            }
        }
        if (i <= 0) {
            if (path->getLength() > 0 && path->getChar(0) == '/') {
                path->del(1, path->getLength() - 1);
            } else {
                path->clear();
                path->append("..");
            }
        } else {
            path->del(i, path->getLength() - i);
        }
        return path;
    }
    if (path->getLength() > 0 && path->getChar(path->getLength() - 1) != '/') {
        path->append('/');
    }
    path->append(fileName);
    return path;
}

GString* grabPath(char* fileName)
{
    if (const char* p = std::strrchr(fileName, '/')) {
        return new GString(fileName, static_cast<int>(p - fileName));
    }
    return new GString();
}

bool isAbsolutePath(char* path)
{
    return path[0] == '/';
}

GString* makePathAbsolute(GString* path)
{
    const char* p = path->getCString();
    if (p[0] == '/') {
        return path;
    }
    if (p[0] == '~') {
        if (p[1] == '/' || path->getLength() == 1) {
            path->del(0, 1);
            GString* home = getHomeDir();
            path->insert(0, home);
            delete home;
            return path;
        }
        const char* slash = std::strchr(p + 1, '/');
        size_t n = slash ? static_cast<size_t>(slash - (p + 1)) : std::strlen(p + 1);
        if (n > 1024) {
            n = 1024;
        }
        std::string user(p + 1, n);
        GString* home = homeFromPasswd(user.c_str());
        if (home) {
            path->del(0, static_cast<int>(n) + 1);
            path->insert(0, home);
            delete home;
        }
        return path;
    }
    char buf[1025];
    if (getcwd(buf, sizeof(buf))) {
        path->insert(0, '/');
        path->insert(0, buf);
    }
    return path;
}

bool pathIsFile(const char* path)
{
    struct stat st;
    return path && path[0] && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool pathIsDir(const char* path)
{
    struct stat st;
    return path && path[0] && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

time_t getModTime(char* path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        return 0;
    }
    return st.st_mtime;
}

bool openTempFile(GString** name, FILE** f, const char* mode, const char* ext)
{
    *name = nullptr;
    *f = nullptr;
    const char* dir = std::getenv("TMPDIR");
    GString* s = new GString(dir && dir[0] ? dir : "/tmp");
    appendToPath(s, "XXXXXX");
    int suffixLen = 0;
    if (ext) {
        s->append(ext);
        suffixLen = static_cast<int>(std::strlen(ext));
    }
    // mkstemps creates the file exclusively with mode 0600, so no other user can take the name
    // between choosing it and opening it.
    int fd = mkstemps(s->getCString(), suffixLen);
    if (fd < 0) {
        delete s;
        return false;
    }
    FILE* file = fdopen(fd, mode);
    if (!file) {
        close(fd);
        unlink(s->getCString());
        delete s;
        return false;
    }
    *name = s;
    *f = file;
    return true;
}

FILE* openFile(const char* path, const char* mode)
{
    FILE* f = std::fopen(path, mode);
    if (!f) {
        f = xpdf_fopen_utf8(path, mode);
    }
    if (!f) {
        error(errSyntaxError, -1, "Can't open file: {0:s}", path);
    }
    return f;
}

char* getLine(char* buf, int size, FILE* f)
{
    if (size < 2) {
        return nullptr;
    }
    int i = 0;
    while (i < size - 1) {
        int c = std::fgetc(f);
        if (c == EOF) {
            break;
        }
        buf[i++] = static_cast<char>(c);
        if (c == '\x0a') {
            break;
        }
        if (c == '\x0d') {
            c = std::fgetc(f);
            if (c == '\x0a' && i < size - 1) {
                buf[i++] = static_cast<char>(c);
            } else if (c != EOF) {
                std::ungetc(c, f);
            }
            break;
        }
    }
    buf[i] = '\0';
    return i == 0 ? nullptr : buf;
}

void fixCommandLine(int*, char***)
{ }

FILE* xpdf_fopen_utf8(const char*, const char*)
{
    return nullptr;
}

wchar_t* xpdf_wchar_from_utf8(const char* s)
{
    if (!s) {
        return nullptr;
    }
    size_t n = std::strlen(s);
    wchar_t* out = static_cast<wchar_t*>(std::calloc(n + 1, sizeof(wchar_t)));
    if (!out) {
        return nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    size_t j = 0;
    while (*p) {
        unsigned int c = *p;
        int extra;
        unsigned int value;
        if (c < 0x80) {
            extra = 0;
            value = c;
        } else if (c >= 0xC0 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF7) {
            extra = 3;
            value = c & 0x07;
        } else {
            std::free(out);
            return nullptr;
        }
        ++p;
        for (int k = 0; k < extra; ++k) {
            if (!*p) {
                std::free(out);
                return nullptr;
            }
            value = (value << 6) | (*p & 0x3F);
            ++p;
        }
        if (extra == 3) {
            unsigned int v = value - 0x10000;
            out[j++] = static_cast<wchar_t>(0xD800 + ((v >> 10) & 0x3FF));
            out[j++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        } else {
            out[j++] = static_cast<wchar_t>(value & (extra == 2 ? 0xFFFF : 0x7FF));
        }
    }
    return out;
}

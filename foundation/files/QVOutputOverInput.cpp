// An output compared with the inputs it must not replace.
#include "foundation/files/QVOutputOverInput.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

enum class Clash { None, Same, Inside };

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path with its name taken off: "." for a bare name, "/" for a name at the root.
std::string parentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolved(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return std::string();
    }
    std::string text = real;
    std::free(real);
    return text;
}

// True when folder is the folder that holds path or any folder above it. The folders are
// compared by device and inode, so a link or a second mount of the folder is seen too.
bool folderHolds(const struct stat& folder, const std::string& path)
{
    std::string at = resolved(parentOf(path));
    while (!at.empty()) {
        struct stat st;
        if (stat(at.c_str(), &st) == 0 && sameFile(st, folder)) {
            return true;
        }
        if (at == "/") {
            break;
        }
        at = parentOf(at);
    }
    return false;
}

Clash clash(const std::string& output, const std::string& input)
{
    if (output.empty() || input.empty()) {
        return Clash::None;
    }
    if (output == input) {
        return Clash::Same;
    }
    struct stat out;
    struct stat in;
    if (stat(output.c_str(), &out) != 0) {
        return Clash::None;
    }
    if (stat(input.c_str(), &in) == 0 && sameFile(out, in)) {
        return Clash::Same;
    }
    if (S_ISDIR(out.st_mode)) {
        const std::string target = resolved(input);
        if (folderHolds(out, input) || (!target.empty() && folderHolds(out, target))) {
            return Clash::Inside;
        }
    }
    return Clash::None;
}

} // namespace

bool QVOutputOverwritesInput(const std::string& output, const std::string& input)
{
    return clash(output, input) != Clash::None;
}

std::string QVOutputOverInputRefusal(const std::string& output,
                                     const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        switch (clash(output, input)) {
        case Clash::None:
            break;
        case Clash::Same:
            return "The output " + output + " is the input " + input + ": nothing was written";
        case Clash::Inside:
            return "The output folder " + output + " holds the input " + input +
                   ": nothing was written";
        }
    }
    return std::string();
}

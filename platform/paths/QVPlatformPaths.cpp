// Linux answers for the engine's location, the program's location and the user's folders.
#include "platform/paths/QVPlatformPaths.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// The relative path from the installed library's folder to the installed resource root, which
// the build takes from its install layout (cmake/Install.cmake).
#ifndef VC_INSTALLED_RESOURCE_PATH
#error "VC_INSTALLED_RESOURCE_PATH is not defined (cmake/Install.cmake defines it)"
#endif

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// folder/Resources.bundle.
std::string inFolder(const std::string& folder)
{
    return folder == "/" ? std::string("/") + kQVResourceBundleName
                         : folder + "/" + kQVResourceBundleName;
}

bool holdsBundle(const std::string& folder)
{
    struct stat info;
    return !folder.empty() && stat(inFolder(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string inHome(const char* relative)
{
    const std::string home = qv_platform_home_folder();
    if (home.empty()) {
        return std::string();
    }
    return home == "/" ? std::string("/") + relative : home + "/" + relative;
}

// The file of the loaded object whose segments hold address. dladdr answers the same but
// first searches the object's symbol table for the nearest symbol, thousands of entries here.
int objectHolding(struct dl_phdr_info* object, size_t, void* data)
{
    auto* query = static_cast<std::pair<ElfW(Addr), std::string>*>(data);
    for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        const ElfW(Addr) begin = object->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && query->first >= begin &&
            query->first - begin < segment.p_memsz) {
            query->second = object->dlpi_name ? object->dlpi_name : "";
            return 1;
        }
    }
    return 0;
}

std::string findLibraryFolder()
{
    std::pair<ElfW(Addr), std::string> query(
        reinterpret_cast<ElfW(Addr)>(&qv_platform_library_folder), std::string());
    if (dl_iterate_phdr(objectHolding, &query) == 0 || query.second.empty()) {
        // The program's own object has no name: linked into a program, the engine asks the
        // loader the slow way, which names the program.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&qv_platform_library_folder), &info) == 0 ||
            !info.dli_fname) {
            return std::string();
        }
        query.second = info.dli_fname;
    }
    char resolved[PATH_MAX];
    if (!realpath(query.second.c_str(), resolved)) {
        return folderOf(query.second);
    }
    return folderOf(resolved);
}

} // namespace

std::string qv_platform_library_folder()
{
    // A loaded library does not move: found once, not again by every resource look-up.
    static const std::string folder = findLibraryFolder();
    return folder;
}

std::string qv_platform_installed_resource_folder()
{
    const std::string library = qv_platform_library_folder();
    if (library.empty()) {
        return std::string();
    }
    // The library's folder has its links resolved, so ".." can be taken away by the name alone.
    std::string folder =
        (std::filesystem::path(library) / VC_INSTALLED_RESOURCE_PATH).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string qv_platform_resource_root()
{
    const std::string overridden = environment(kQVResourceRootVariable);
    if (!overridden.empty()) {
        return overridden;
    }
    const std::string library = qv_platform_library_folder();
    if (holdsBundle(library)) {
        return library;
    }
    const std::string installed = qv_platform_installed_resource_folder();
    return holdsBundle(installed) ? installed : library;
}

std::string qv_platform_resource_problem()
{
    const std::string root = qv_platform_resource_root();
    if (holdsBundle(root)) {
        return std::string();
    }
    const std::string overridden = environment(kQVResourceRootVariable);
    if (!overridden.empty()) {
        return "The engine's resource folder is missing: " + inFolder(overridden) + " (from " +
               kQVResourceRootVariable + ")";
    }
    const std::string installed = qv_platform_installed_resource_folder();
    const std::string library = qv_platform_library_folder();
    if (installed.empty() || library.empty()) {
        return "The engine's resource folder is missing: the engine library's folder is unknown";
    }
    return "The engine's resource folder is missing: " + inFolder(installed) +
           " (nor is there one beside the library: " + inFolder(library) + ")";
}

std::string qv_platform_executable_path()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        if (buffer.size() >= (size_t{1} << 20)) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string qv_platform_home_folder()
{
    const std::string home = environment("HOME");
    if (!home.empty()) {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return std::string();
    }
    return found->pw_dir;
}

std::string qv_platform_documents_folder()
{
    const std::string documents = environment("XDG_DOCUMENTS_DIR");
    return documents.empty() ? inHome("Documents") : documents;
}

std::string qv_platform_application_support_folder()
{
    const std::string data = environment("XDG_DATA_HOME");
    return data.empty() ? inHome(".local/share") : data;
}

std::string qv_platform_application_name()
{
    const std::string executable = qv_platform_executable_path();
    const size_t slash = executable.rfind('/');
    return slash == std::string::npos ? executable : executable.substr(slash + 1);
}

bool qv_platform_path_exists(const char* path)
{
    struct stat info;
    return path && *path && stat(path, &info) == 0;
}

std::string qv_platform_user_folder(const char* kind)
{
    const std::string home = qv_platform_home_folder();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config != nullptr && config[0] == '/'
                                   ? std::string(config)
                                   : (home.empty() ? std::string() : home + "/.config");
    if (folder.empty() || kind == nullptr) {
        return std::string();
    }
    std::ifstream in(folder + "/user-dirs.dirs");
    const std::string key = std::string("XDG_") + kind + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            return std::string();
        }
        value = value.substr(1, value.size() - 2);
        if (value.compare(0, 6, "$HOME/") == 0 && !home.empty()) {
            value = home + value.substr(5);
        }
        while (value.size() > 1 && value.back() == '/') {
            value.pop_back();
        }
        if (value.empty() || value[0] != '/' || value == "$HOME" || value == home) {
            return std::string();
        }
        return value;
    }
    return std::string();
}

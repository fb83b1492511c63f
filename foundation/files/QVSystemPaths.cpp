// The resource root and the system folders, over the platform's path queries.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "platform/paths/QVPlatformPaths.h"

namespace {

constexpr const char* kDefaultFrameworkName = "Vellumcore";
constexpr const char* kDefaultAppName = "Shared";
constexpr const char* kLogFileName = "app-debug-log.log";
constexpr const char* kCompanyFolder = "Quenbrook";
constexpr size_t kExePathBuffer = 1024;

std::string executableFolder()
{
    const std::string executable = qv_platform_executable_path();
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : executable.substr(0, slash);
}

} // namespace

QVString* QVSystemResourceRootFolder(unsigned encoding)
{
    return QVSystemResourceRootFolder(encoding, kDefaultFrameworkName);
}

QVString* QVSystemResourceRootFolder(unsigned, const char*)
{
    const std::string root = qv_platform_resource_root();
    if (root.empty() || !qv_platform_path_exists(root.c_str())) {
        return new QVString();
    }
    return new QVString(static_cast<long>(root.size()), root.c_str());
}

QVString* QVSystemResourceForPath(QVString* subPath, unsigned encoding)
{
    QVString* result = QVSystemResourceRootFolder(encoding);
    result->appendString(subPath);
    return result;
}

QVString* QVSystemResourceRootFolder0(unsigned)
{
    char buffer[kExePathBuffer] = {};
    QVSystemGetAppExePath(buffer, sizeof buffer);
    return new QVString(-1L, buffer);
}

char* QVSystemGetHomePath()
{
    const std::string home = qv_platform_home_folder();
    return strdup(home.empty() ? "/" : home.c_str());
}

char* QVSystemGetAppExePath(char* buf, int size)
{
    if (!buf || size <= 0) {
        return nullptr;
    }
    const std::string folder = executableFolder();
    if (folder.empty()) {
        buf[0] = '\0';
        return nullptr;
    }
    if (folder.size() >= static_cast<size_t>(size)) {
        return nullptr;
    }
    std::memcpy(buf, folder.c_str(), folder.size() + 1);
    return buf;
}

char* QVSystemGetLogPath(char* buf, int size)
{
    if (!buf || size <= 0) {
        return nullptr;
    }
    const std::string documents = qv_platform_documents_folder();
    if (documents.empty()) {
        buf[0] = '\0';
        return nullptr;
    }
    const std::string path = documents + (documents.back() == '/' ? "" : "/") + kLogFileName;
    if (static_cast<size_t>(size) < path.size() + 1) {
        buf[0] = '\0';
        return nullptr;
    }
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return buf;
}

const char* QVSystemGetDefaultAppName()
{
    static std::string name;
    static std::once_flag once;
    std::call_once(once, [] {
        name = qv_platform_application_name();
        if (name.empty()) {
            name = kDefaultAppName;
        }
    });
    return name.c_str();
}

QVString* QVSystemAppDataRootFolder(unsigned encoding)
{
    return QVSystemAppDataRootFolder(encoding, QVSystemGetDefaultAppName());
}

QVString* QVSystemAppDataRootFolder(unsigned, const char* name)
{
    const std::string support = qv_platform_application_support_folder();
    QVString* path = new QVString("%s/%s/%s", support.empty() ? "" : support.c_str(),
                                  kCompanyFolder, name ? name : kDefaultAppName);
    QVFileManagerCreateDirectory(QVString::CharsOf(path), 0755);
    return path;
}

char* qv_get_dirname(const char* path)
{
    if (!path || !*path) {
        return strdup(".");
    }
    const size_t last = std::string(path).find_last_of("/\\");
    if (last == std::string::npos) {
        return strdup(".");
    }
    if (last == 0) {
        return strdup("/");
    }
    return strndup(path, last);
}

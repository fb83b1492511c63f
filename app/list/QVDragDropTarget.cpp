/*
 * Decides which drags a drop target accepts and hands the dropped files on. A drag passes through
 * draggingEntered, repeated draggingUpdated calls and then draggingExited or performDragOperation,
 * with highlighted_ as the only state carried between them. The two dragging calls test for
 * folders; performDragOperation does not.
 */
#include "app/list/QVDragDropTarget.h"

#include <sys/stat.h>

#include <algorithm>

QVDragDropTarget::QVDragDropTarget()
{
    isFolder = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
}

bool QVDragDropTarget::holdsFolder(const std::vector<std::string>& paths) const
{
    // With an empty isFolder every path counts as a file; calling an empty std::function would
    // throw.
    return std::any_of(paths.begin(), paths.end(),
                       [this](const std::string& path) { return isFolder && isFolder(path); });
}

QVDropOperation QVDragDropTarget::draggingEntered(bool hasFileNames,
                                                  const std::vector<std::string>& paths)
{
    if (hasFileNames && holdsFolder(paths)) {
        highlighted_ = false;
        return QVDropOperation::None;
    }
    highlighted_ = true;
    return QVDropOperation::Every;
}

QVDropOperation QVDragDropTarget::draggingUpdated(bool sourceAllowsCopy, bool hasFileNames,
                                                  const std::vector<std::string>& paths)
{
    // This refusal leaves highlighted_ as it was. Only a folder turns it off in this method, and
    // nothing here turns it on.
    if (!sourceAllowsCopy) {
        return QVDropOperation::None;
    }
    if (!hasFileNames) {
        return QVDropOperation::Copy;
    }
    if (holdsFolder(paths)) {
        highlighted_ = false;
        return QVDropOperation::None;
    }
    return QVDropOperation::Copy;
}

bool QVDragDropTarget::performDragOperation(bool hasFileNames,
                                            const std::vector<std::string>& paths)
{
    highlighted_ = false;
    if (!hasFileNames) {
        return true;
    }
    if (openFileURLs) {
        std::vector<std::string> urls;
        urls.reserve(paths.size());
        for (const std::string& path : paths) {
            urls.push_back(fileURLForPath(path));
        }
        openFileURLs(urls);
    } else if (openFiles) {
        openFiles(paths);
    }
    return true;
}

std::string QVDragDropTarget::fileURLForPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that bytes from 0x80 up give valid indexes into kHex: 0xC3 splits into 12 and 3
    // and becomes %C3. A space becomes %20.
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

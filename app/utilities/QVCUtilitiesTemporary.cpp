/*
 * Makes unique path names for temporary files by joining a folder from QVPrivateTempFolder with a
 * fresh UUID. Only names are made here: the folder may be created on the way, the file is left to
 * the caller. When the folder cannot be had, each path function returns an empty string, which
 * callers must check before writing.
 */
#include "app/utilities/QVCUtilities.h"

#include "app/utilities/QVPrivateTempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <unistd.h>

std::string QVCUtilities::newUUIDString()
{
    unsigned char bytes[16];
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked, so the loop goes on behind those already
    // filled.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    if (filled < sizeof bytes) {
        // No kernel randomness: still unique names, as the private folder keeps them safe.
        std::random_device device;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    // Marks a random (version 4) UUID: the high half of byte 6 becomes 4 and the top bits of byte
    // 8 become 10, so 0xFF turns into 0x4F and 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

namespace {

std::string inFolder(const std::string& folder, const std::string& name)
{
    // Without this test an empty folder would give "/name", a path in the root directory.
    return folder.empty() ? std::string() : folder + "/" + name;
}

} // namespace

std::string QVCUtilities::tempFile()
{
    return inFolder(QVPrivateTempFolder::shared().path(), "Temp-" + newUUIDString() + ".png");
}

std::string QVCUtilities::tempPDFFile()
{
    return inFolder(QVPrivateTempFolder::shared().path(), "Temp-" + newUUIDString() + ".pdf");
}

std::string QVCUtilities::cacheThumbFile()
{
    return inFolder(QVPrivateTempFolder::shared().subfolder("Thumb"),
                    "Temp-" + newUUIDString() + ".png");
}

std::string QVCUtilities::pathForTemporaryFileWithPrefix(std::string_view prefix)
{
    std::string name(prefix);
    // A slash would point into another folder; "a/b" becomes "a-b" before the UUID is added.
    for (char& c : name) {
        if (c == '/') {
            c = '-';
        }
    }
    return inFolder(QVPrivateTempFolder::shared().path(), name + "-" + newUUIDString());
}

#pragma once
// Helpers of the zip writer and reader tests: private temporary folders, whole-file reads and
// writes, running an outside program with an argument vector (no shell), and a small
// independent parser of the archive layout.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace ziptest {

// A private (0700) folder under $TMPDIR, removed with everything in it at the end.
class TempDir : public testsupport::TempFolder {
public:
    TempDir() : TempFolder("vczip") { }
};

using testsupport::readFile;
using testsupport::writeFile;

inline bool fileExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Pseudo-random bytes that do not compress.
inline std::string noise(size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<char>(seed >> 24);
    }
    return s;
}

// Runs a program with an argument vector; its output goes to outputPath (or is dropped).
// Answers the exit status, or -1 when it could not run or did not exit normally.
inline int runProgram(const std::vector<std::string>& args,
                      const std::string& outputPath = "/dev/null")
{
    testsupport::ProgramIo io;
    io.out = outputPath;
    io.errToOut = true;
    return testsupport::runProgram(args, io).status;
}

inline bool programAvailable(const char* path)
{
    return access(path, X_OK) == 0;
}

inline uint32_t get16(const std::string& s, size_t at)
{
    return static_cast<uint8_t>(s[at]) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}

inline uint32_t get32(const std::string& s, size_t at)
{
    return get16(s, at) | (get16(s, at + 2) << 16);
}

struct ParsedEntry {
    uint32_t versionMadeBy, flags, method, dosTime, dosDate, crc, compressedSize, uncompressedSize;
    uint32_t externalAttributes, offset;
    std::string name, centralExtra;
    // From the local header.
    uint32_t localFlags, localMethod, localCrc, localCompressed, localUncompressed;
    std::string localExtra;
    size_t dataStart;
};

struct ParsedArchive {
    bool ok = false;
    uint32_t entryCount = 0, centralSize = 0, centralOffset = 0;
    std::vector<ParsedEntry> entries;
};

// Parses an archive that has no comment and starts at offset 0, as ours do.
inline ParsedArchive parseArchive(const std::string& z)
{
    ParsedArchive a;
    if (z.size() < 22 || get32(z, z.size() - 22) != 0x06054b50) {
        return a;
    }
    const size_t end = z.size() - 22;
    a.entryCount = get16(z, end + 10);
    a.centralSize = get32(z, end + 12);
    a.centralOffset = get32(z, end + 16);
    if (get16(z, end + 8) != a.entryCount || size_t(a.centralOffset) + a.centralSize != end) {
        return a;
    }
    size_t p = a.centralOffset;
    for (uint32_t i = 0; i < a.entryCount; i++) {
        if (p + 46 > end || get32(z, p) != 0x02014b50) {
            return a;
        }
        ParsedEntry e{};
        e.versionMadeBy = get16(z, p + 4);
        e.flags = get16(z, p + 8);
        e.method = get16(z, p + 10);
        e.dosTime = get16(z, p + 12);
        e.dosDate = get16(z, p + 14);
        e.crc = get32(z, p + 16);
        e.compressedSize = get32(z, p + 20);
        e.uncompressedSize = get32(z, p + 24);
        const size_t nameLen = get16(z, p + 28), extraLen = get16(z, p + 30),
                     commentLen = get16(z, p + 32);
        e.externalAttributes = get32(z, p + 38);
        e.offset = get32(z, p + 42);
        if (p + 46 + nameLen + extraLen + commentLen > end) {
            return a;
        }
        e.name = z.substr(p + 46, nameLen);
        e.centralExtra = z.substr(p + 46 + nameLen, extraLen);
        p += 46 + nameLen + extraLen + commentLen;
        const size_t l = e.offset;
        if (l + 30 > z.size() || get32(z, l) != 0x04034b50) {
            return a;
        }
        e.localFlags = get16(z, l + 6);
        e.localMethod = get16(z, l + 8);
        e.localCrc = get32(z, l + 14);
        e.localCompressed = get32(z, l + 18);
        e.localUncompressed = get32(z, l + 22);
        const size_t lName = get16(z, l + 26), lExtra = get16(z, l + 28);
        if (l + 30 + lName + lExtra > z.size() || z.substr(l + 30, lName) != e.name) {
            return a;
        }
        e.localExtra = z.substr(l + 30 + lName, lExtra);
        e.dataStart = l + 30 + lName + lExtra;
        if (e.dataStart + e.compressedSize > z.size()) {
            return a;
        }
        a.entries.push_back(e);
    }
    a.ok = p == end;
    return a;
}

// The uncompressed bytes of an unencrypted entry; "<bad>" when they do not inflate.
inline std::string entryData(const std::string& z, const ParsedEntry& e)
{
    const std::string raw = z.substr(e.dataStart, e.compressedSize);
    if (e.method == 0) {
        return raw;
    }
    std::string out(e.uncompressedSize, '\0');
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
        return "<bad>";
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    s.avail_in = static_cast<uInt>(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && s.avail_out == 0 && s.avail_in == 0;
    inflateEnd(&s);
    return ok ? out : "<bad>";
}

inline uint32_t crcOf(const std::string& s)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

} // namespace ziptest

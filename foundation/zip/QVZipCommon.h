#pragma once
// What the zip writer and the zip reader share: the archive handle, the result codes with their
// fixed messages, and the traditional PKWARE encryption keys of the zip application note.
#include <cstdint>
#include <cstring>

typedef uint32_t ZRESULT;

// Result codes of both halves; each has one fixed message (qvZipMessageText).
enum : ZRESULT {
    kZipOK = 0x0,
    kZipCannotDuplicate = 0x100,
    kZipCannotOpen = 0x200,
    kZipNoMemory = 0x300,
    kZipWriteFailed = 0x400,
    kZipNotFound = 0x500,
    kZipMoreData = 0x600,
    kZipCorrupt = 0x700,
    kZipReadFailed = 0x800,
    kZipPasswordRequired = 0x1000, // reader half only
    kZipBadArguments = 0x10000,
    kZipNotMemoryArchive = 0x20000,
    kZipMemoryTooSmall = 0x30000,
    kZipPreviousError = 0x40000,
    kZipAlreadyEnded = 0x50000,
    kZipSizeMismatch = 0x60000,
    kZipPartlyUnzipped = 0x70000,
    kZipWrongHandleKind = 0x80000,
    kZipNotInitialised = 0x1000000,
    kZipCannotSeek = 0x2000000,
    kZipCannotChange = 0x4000000,
    kZipInternalError = 0x5000000,
};

// Kind tags of a handle.
enum : int {
    kZipHandleReader = 1,
    kZipHandleWriter = 2,
};

// The opaque archive handle: a kind tag and the archive object it stands for.
struct QVZipHandle {
    int kind;
    void* archive;
};
typedef QVZipHandle* HZIP;

// The fixed message of a code (a static string), or null for a code that has none. The
// password message belongs to the reader half only.
inline const char* qvZipMessageText(ZRESULT code, bool withReaderCodes)
{
    switch (code) {
    case kZipOK:
        return "Success";
    case kZipCannotDuplicate:
        return "Culdn't duplicate handle";
    case kZipCannotOpen:
        return "Couldn't create/open file";
    case kZipNoMemory:
        return "Failed to allocate memory";
    case kZipWriteFailed:
        return "Error writing to file";
    case kZipNotFound:
        return "File not found in the zipfile";
    case kZipMoreData:
        return "Still more data to unzip";
    case kZipCorrupt:
        return "Zipfile is corrupt or not a zipfile";
    case kZipReadFailed:
        return "Error reading file";
    case kZipPasswordRequired:
        return withReaderCodes ? "Correct password required" : nullptr;
    case kZipBadArguments:
        return "Caller: faulty arguments";
    case kZipNotMemoryArchive:
        return "Caller: can only get memory of a memory zipfile";
    case kZipMemoryTooSmall:
        return "Caller: not enough space allocated for memory zipfile";
    case kZipPreviousError:
        return "Caller: there was a previous error";
    case kZipAlreadyEnded:
        return "Caller: additions to the zip have already been ended";
    case kZipSizeMismatch:
        return "Zip-bug: the anticipated size turned out wrong";
    case kZipPartlyUnzipped:
        return "Caller: the file had already been partially unzipped";
    case kZipWrongHandleKind:
        return "Caller: mixing creation and opening of zip";
    case kZipNotInitialised:
        return "Zip-bug: internal initialisation not completed";
    case kZipCannotSeek:
        return "Zip-bug: trying to seek the unseekable";
    case kZipCannotChange:
        return "Zip-bug: tried to change mind, but not allowed";
    case kZipInternalError:
        return "Zip-bug: an internal error during flation";
    default:
        return nullptr;
    }
}

// Copies the message of code into buffer, cut to size - 1 bytes and terminated; answers the
// full message length. With no buffer or size 0 it only answers the length.
inline unsigned qvZipFormatMessage(ZRESULT code, bool withReaderCodes, char* buffer, unsigned size)
{
    const char* text = qvZipMessageText(code, withReaderCodes);
    if (!text) {
        text = "unknown zip result code";
    }
    const size_t length = std::strlen(text);
    if (buffer && size > 0) {
        const size_t n = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return static_cast<unsigned>(length);
}

// The three keys of the application note's traditional encryption.
struct QVZipKeys {
    uint32_t key[3];

    static uint32_t crcStep(uint32_t crc, uint8_t byte)
    {
        uint32_t c = (crc ^ byte) & 0xFF;
        for (int i = 0; i < 8; i++) {
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        return c ^ (crc >> 8);
    }

    void init(const char* password)
    {
        key[0] = 0x12345678u;
        key[1] = 0x23456789u;
        key[2] = 0x34567890u;
        for (const char* p = password; p && *p; p++) {
            update(static_cast<uint8_t>(*p));
        }
    }

    void update(uint8_t plain)
    {
        key[0] = crcStep(key[0], plain);
        key[1] = (key[1] + (key[0] & 0xFF)) * 134775813u + 1u;
        key[2] = crcStep(key[2], static_cast<uint8_t>(key[1] >> 24));
    }

    uint8_t streamByte() const
    {
        const uint32_t t = (key[2] & 0xFFFF) | 2;
        return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    }

    uint8_t encrypt(uint8_t plain)
    {
        const uint8_t out = plain ^ streamByte();
        update(plain);
        return out;
    }

    uint8_t decrypt(uint8_t cipher)
    {
        const uint8_t plain = cipher ^ streamByte();
        update(plain);
        return plain;
    }
};

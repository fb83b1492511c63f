#include "docx/writers/text2docx/QVText2DocxTextDecoder.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";
// Output room per conversion step; iconv reports E2BIG and goes on in the next one.
constexpr size_t kOutputStep = 64 * 1024;

size_t unitOf(const char* encoding)
{
    // ASCII case folding: the answer must not depend on the process locale.
    auto startsWith = [encoding](const char* prefix) {
        for (size_t i = 0; prefix[i] != '\0'; ++i) {
            char c = encoding[i];
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    if (startsWith("UTF-32") || startsWith("UCS-4") || startsWith("UTF32")) {
        return 4;
    }
    if (startsWith("UTF-16") || startsWith("UCS-2") || startsWith("UTF16")) {
        return 2;
    }
    return 1;
}

} // namespace

QVText2DocxTextDecoder::~QVText2DocxTextDecoder()
{
    if (converter_ != nullptr) {
        iconv_close(static_cast<iconv_t>(converter_));
    }
}

bool QVText2DocxTextDecoder::open(const char* encoding)
{
    if (encoding == nullptr || converter_ != nullptr) {
        return false;
    }
    const iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    converter_ = cd;
    unit_ = unitOf(encoding);
    return true;
}

void QVText2DocxTextDecoder::decode(const char* bytes, size_t size, bool last, std::string& out)
{
    if (converter_ == nullptr) {
        return;
    }
    pending_.append(bytes, size);
    convert(out);
    if (last && !pending_.empty()) {
        // A character the file never finished.
        out += kReplacement;
        ++replacements_;
        pending_.clear();
    }
}

void QVText2DocxTextDecoder::convert(std::string& out)
{
    const auto cd = static_cast<iconv_t>(converter_);
    char* in = pending_.data();
    size_t inLeft = pending_.size();
    char buffer[kOutputStep];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<size_t>(-1) || error == E2BIG) {
            continue;
        }
        if (error == EILSEQ) {
            const size_t skip = inLeft < unit_ ? inLeft : unit_;
            in += skip;
            inLeft -= skip;
            out += kReplacement;
            ++replacements_;
            continue;
        }
        break; // EINVAL: an unfinished character waits for the next block
    }
    pending_.erase(0, pending_.size() - inLeft);
}

#include "docx/writers/text2docx/QVText2DocxLineReader.h"

#include <vector>

#include "docx/writers/text2docx/QVText2DocxTextEncoding.h"
#include "foundation/text/QVCharString.h"

namespace {

// Bytes at the end of text that begin a UTF-8 character not complete within it.
size_t incompleteTail(const std::string& text)
{
    const size_t size = text.size();
    for (size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back for its lead
        }
        const size_t needed = byte < 0xC0 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return needed > back ? back : 0;
    }
    return 0;
}

} // namespace

QVText2DocxLineReader::~QVText2DocxLineReader()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool QVText2DocxLineReader::open(const char* path, const std::string& encoding)
{
    if (file_ != nullptr || path == nullptr) {
        return false;
    }
    convert_ = !QVText2DocxTextEncoding::IsUTF8(encoding);
    if (convert_ && !decoder_.open(encoding.c_str())) {
        return false;
    }
    file_ = qv_fopen_utf8(path, "rb");
    return file_ != nullptr;
}

bool QVText2DocxLineReader::fill()
{
    buffer_.clear();
    position_ = 0;
    while (buffer_.empty() && !ended_) {
        std::vector<char> block(kBlockBytes);
        const size_t got = file_ != nullptr ? std::fread(block.data(), 1, block.size(), file_) : 0;
        ended_ = got < block.size();
        if (ended_ && file_ != nullptr && std::ferror(file_)) {
            readError_ = true;
        }
        if (convert_) {
            decoder_.decode(block.data(), got, ended_, buffer_);
        } else {
            buffer_.assign(block.data(), got);
        }
        if (atStart_ && !buffer_.empty()) {
            // A byte order mark is not text; it may come as the first bytes of any set.
            if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                buffer_.erase(0, 3);
            }
            atStart_ = false;
        }
    }
    return !buffer_.empty();
}

bool QVText2DocxLineReader::next(Line& line)
{
    line.text.swap(carry_);
    carry_.clear();
    line.pageBreakBefore = pendingBreak_;
    pendingBreak_ = false;
    for (;;) {
        if (position_ >= buffer_.size() && !fill()) {
            break;
        }
        const char c = buffer_[position_];
        const Skip skip = skip_;
        skip_ = Skip::None;
        if (skip == Skip::LineFeed && c == '\n') {
            ++position_;
            ++textBytes_;
            continue;
        }
        if (skip == Skip::LineEnd && (c == '\n' || c == '\r')) {
            ++position_;
            ++textBytes_;
            skip_ = c == '\r' ? Skip::LineFeed : Skip::None;
            continue;
        }
        ++position_;
        if (c == '\0') {
            ++droppedNULs_;
            continue;
        }
        ++textBytes_;
        switch (c) {
        case '\n':
            return true;
        case '\r':
            skip_ = Skip::LineFeed;
            return true;
        case '\f':
            skip_ = Skip::LineEnd;
            if (!line.text.empty() || line.pageBreakBefore) {
                // Text before it, or a page already broken: the next paragraph starts the page.
                pendingBreak_ = true;
                return true;
            }
            line.pageBreakBefore = true;
            continue;
        default:
            line.text.push_back(c);
            if (line.text.size() >= kLineBytes) {
                const size_t tail = incompleteTail(line.text);
                if (tail > 0 && tail < line.text.size()) {
                    carry_.assign(line.text, line.text.size() - tail, tail);
                    line.text.resize(line.text.size() - tail);
                }
                return true;
            }
        }
    }
    // A page break with nothing after it would only add an empty page.
    return !line.text.empty();
}

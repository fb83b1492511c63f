// The settings file: a first line naming the format, then one line per key,
// "<type>\t<key>\t<value>", keys sorted. Types: b (0 or 1), i (32-bit), l (64-bit), f (float in
// its shortest exact decimal form), s (text), d (bytes as hexadecimal). Tabs, line ends and
// backslashes inside keys and texts are escaped, so every line splits at its two tabs.
#include "platform/settings/QVSettingsStore.h"

#include "foundation/core/QVLog.h"
#include "foundation/files/QVReplacingFile.h"
#include "platform/paths/QVPlatformPaths.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

// parse() compares this first line byte for byte, line end included. Changing the text makes every
// existing settings file count as damaged, so it is moved aside at the next load.
constexpr const char* kHeader = "gridmason-settings 1";
// The type letters of a line, one per alternative of QVSettingsValue.
constexpr const char* kTypes = "bilfsd";
// A settings file is a few kilobytes; anything far larger is not one of ours and is not read
// into memory.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;
// The settings hold the user's paths: the file is the user's alone.
constexpr mode_t kFileMode = 0600;
// Names tried for a damaged file before giving up on moving it aside.
constexpr int kMaxAsideNames = 1000;

// The backslash itself is escaped too, otherwise a text holding a real backslash followed by "t"
// would read back as a tab. A tab becomes the two characters \t; a backslash and a "t" become the
// three characters \\t.
std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The strict inverse of escape(): an escape that escape() never writes gives nothing instead of a
// guess. For a key that breaks the whole file, for a text value it costs only that key.
std::optional<std::string> unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none, so
        // the text is malformed.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Without a precision, to_chars writes the shortest text that reads back to the same float, so
// 0.92f gives "0.92". The buffer has ample room: the longest 64-bit integer takes 20 characters.
template <typename T> std::string numberText(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// from_chars is locale-free, so a decimal comma in the process locale cannot change a value.
template <typename T> std::optional<T> parseNumber(std::string_view text)
{
    T value{};
    if (text.empty()) {
        return std::nullopt;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12ab" stops at the "a" and is refused although 12 was read.
    // A number outside T's range, such as 3000000000 for a 32-bit integer, sets ec.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Two digits make one byte, high half first: "0aff" gives 10 and 255. An empty text is valid and
// gives empty data.
std::optional<QVSettingsData> parseHex(std::string_view text)
{
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    QVSettingsData out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t byte = 0;
        const auto result = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        // For "1g" from_chars succeeds with 1 after a single digit, so only the end pointer shows
        // that the pair is bad.
        if (result.ec != std::errc() || result.ptr != text.data() + i + 2) {
            return std::nullopt;
        }
        out.push_back(byte);
    }
    return out;
}

std::optional<QVSettingsValue> parseValue(char type, std::string_view text)
{
    switch (type) {
    case 'b':
        if (text == "0" || text == "1") {
            return QVSettingsValue(text == "1");
        }
        return std::nullopt;
    case 'i':
        if (auto v = parseNumber<int32_t>(text)) {
            return QVSettingsValue(*v);
        }
        return std::nullopt;
    case 'l':
        if (auto v = parseNumber<int64_t>(text)) {
            return QVSettingsValue(*v);
        }
        return std::nullopt;
    case 'f':
        if (auto v = parseNumber<float>(text)) {
            return QVSettingsValue(*v);
        }
        return std::nullopt;
    case 's':
        if (auto v = unescape(text)) {
            return QVSettingsValue(std::move(*v));
        }
        return std::nullopt;
    case 'd':
        if (auto v = parseHex(text)) {
            return QVSettingsValue(std::move(*v));
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// "/a/b" gives "/a", "/settings" gives "/", and a bare "settings" gives ".". "/" and "." are their
// own folders, which is what ends the recursion in makeFolders().
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// mkdir -p with mode 0700 for what it makes; true when the folder exists afterwards.
bool makeFolders(const std::string& folder)
{
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) {
        return false;
    }
    // Another process may make the same folder between the stat above and this call, so EEXIST is
    // no failure.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Missing is kept apart from Failed because load() takes a missing file as an ordinary first
// start, while a failed read sends the file to moveDamagedFileAside().
enum class ReadResult { Read, Missing, Failed };

// Appends to out, which may hold part of the file when the answer is Failed; load() parses it only
// after Read.
ReadResult readFile(const std::string& path, std::string& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        close(fd);
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives; the read is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
        // The size was checked before reading, but the file can grow meanwhile, so the limit is
        // applied again to what was really read.
        if (out.size() > static_cast<size_t>(kMaxFileSize)) {
            close(fd);
            return ReadResult::Failed;
        }
    }
    close(fd);
    return ReadResult::Read;
}

std::unique_ptr<QVSettingsStore>& standardStore()
{
    static std::unique_ptr<QVSettingsStore> store;
    return store;
}

std::mutex& standardMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// load() takes no lock: no other thread can know the store before its constructor returns.
QVSettingsStore::QVSettingsStore(std::string filePath) : filePath_(std::move(filePath))
{
    load();
}

std::string QVSettingsStore::standardFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // XDG_CONFIG_HOME counts only as an absolute path; a relative one falls back to ~/.config.
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const std::string home = qv_platform_home_folder();
        if (home.empty()) {
            return std::string();
        }
        // A home folder of "/" is dropped here, so the path starts with "/.config" and not
        // "//.config".
        folder = (home == "/" ? std::string() : home) + "/.config";
    }
    return folder + "/gridmason/settings";
}

// The lock is held while the store is built and its file read, so two threads making the first
// call get the same store. It guards only the slot; the values have the store's own mutex.
QVSettingsStore& QVSettingsStore::standard()
{
    std::lock_guard<std::mutex> lock(standardMutex());
    std::unique_ptr<QVSettingsStore>& store = standardStore();
    if (!store) {
        store = std::make_unique<QVSettingsStore>(standardFilePath());
    }
    return *store;
}

void QVSettingsStore::resetStandard()
{
    std::lock_guard<std::mutex> lock(standardMutex());
    standardStore().reset();
}

// A missing file leaves the store empty and writable. A sound file fills values_ and stays where
// it is. With some unreadable values the rest is kept, and with a failed read or a broken shape
// nothing is; in both of these cases the file is moved aside.
void QVSettingsStore::load()
{
    if (filePath_.empty()) {
        return;
    }
    std::string text;
    const ReadResult read = readFile(filePath_, text);
    if (read == ReadResult::Missing) {
        return;
    }
    std::optional<QVSettingsFileContent> parsed;
    if (read == ReadResult::Read) {
        parsed = parse(text);
    }
    if (parsed) {
        values_ = std::move(parsed->values);
        if (parsed->unreadableKeys.empty()) {
            return;
        }
        unreadableKeys_ = std::move(parsed->unreadableKeys);
        QV_LOG("settings: %s holds %zu values that cannot be read; they are back to their "
               "defaults",
               filePath_.c_str(), unreadableKeys_.size());
    } else {
        QV_LOG("settings: %s cannot be read as settings; starting from the defaults",
               filePath_.c_str());
    }
    // After a successful move nothing stands at filePath_ until synchronize() writes the values
    // kept in memory.
    moveDamagedFileAside();
}

// Keeps the damaged file for whoever wants to look at it, since the next write replaces it.
// link() fails on an existing name, so no earlier damaged file is replaced. When the file
// cannot be moved, it is never written over either.
void QVSettingsStore::moveDamagedFileAside()
{
    // The names tried are ".damaged", ".damaged-2", ".damaged-3" and so on up to ".damaged-1000".
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const std::string aside =
            filePath_ + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        // For a moment the file has both names, so a crash between link and unlink loses nothing.
        if (link(filePath_.c_str(), aside.c_str()) == 0) {
            if (unlink(filePath_.c_str()) == 0) {
                damagedMovedTo_ = aside;
                return;
            }
            // The old name could not be removed, so the new one is taken back; otherwise each
            // start would leave one more name for the same file.
            unlink(aside.c_str());
            break;
        }
        // Only a taken name is worth another number. Other errors, such as a folder that cannot be
        // written, would come back for each name.
        if (errno != EEXIST) {
            break;
        }
    }
    // Reached when no name worked. Nothing clears the flag, so the store goes on working in memory
    // while synchronize() answers false for the rest of its life.
    writeBlocked_ = true;
}

// Returns a copy made under the lock, so the caller's value is untouched by later changes to the
// store.
std::optional<QVSettingsValue> QVSettingsStore::valueForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Replaces the earlier value whatever its type, and in memory only. unreadableKeys_ stays as
// load() left it, even when the key is one of those.
void QVSettingsStore::setValue(const std::string& key, QVSettingsValue value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = std::move(value);
}

void QVSettingsStore::removeValue(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(key);
}

std::vector<std::string> QVSettingsStore::keys() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) {
        out.push_back(entry.first);
    }
    return out;
}

// Takes no lock of its own; synchronize() calls it with the mutex held. The map's order makes
// equal values give equal bytes.
std::string QVSettingsStore::serialize(const QVSettingsMap& values)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values) {
        std::string text;
        // A new alternative of QVSettingsValue needs a branch here, a letter in kTypes and a case
        // in parseValue(). Without the branch it would be written as an empty text.
        char type = 's';
        if (const bool* b = std::get_if<bool>(&value)) {
            type = 'b';
            text = *b ? "1" : "0";
        } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
            type = 'i';
            text = numberText(*i);
        } else if (const int64_t* l = std::get_if<int64_t>(&value)) {
            type = 'l';
            text = numberText(*l);
        } else if (const float* f = std::get_if<float>(&value)) {
            type = 'f';
            text = numberText(*f);
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            type = 's';
            text = escape(*s);
        } else if (const QVSettingsData* d = std::get_if<QVSettingsData>(&value)) {
            type = 'd';
            // The high half comes first, as parseHex() expects: 175 has the halves 10 and 15 and
            // is written "af".
            for (uint8_t byte : *d) {
                text += kHex[byte >> 4];
                text += kHex[byte & 15];
            }
        }
        out += type;
        out += '\t';
        out += escape(key);
        out += '\t';
        out += text;
        out += '\n';
    }
    return out;
}

std::optional<QVSettingsFileContent> QVSettingsStore::parse(const std::string& text)
{
    const std::string header = std::string(kHeader) + "\n";
    // A text shorter than the header, the empty one included, compares unequal and is refused. The
    // header alone is a valid file without values.
    if (text.compare(0, header.size(), header) != 0) {
        return std::nullopt;
    }
    QVSettingsFileContent content;
    std::set<std::string> unreadable;
    size_t start = header.size();
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return std::nullopt; // a cut-off last line: the file was not written whole
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const size_t tab1 = line.find('\t');
        // The line "i\twidth\t12ab" has its tabs at 1 and 7, which gives the type "i", the key
        // "width" and the value "12ab". The test for tab1 comes before line[0] is read, so an
        // empty line is refused without touching it.
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab1 != 1 || tab2 == std::string_view::npos ||
            std::string_view(kTypes).find(line[0]) == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<std::string> key = unescape(line.substr(2, tab2 - 2));
        // Both collections are searched, because a key whose value was lost is not in values and
        // its second line would otherwise pass as the first.
        if (!key || content.values.count(*key) != 0 || unreadable.count(*key) != 0) {
            return std::nullopt;
        }
        // The line's shape holds, so the other lines can be trusted: only this value is lost.
        std::optional<QVSettingsValue> value = parseValue(line[0], line.substr(tab2 + 1));
        if (!value) {
            content.unreadableKeys.push_back(*key);
            unreadable.insert(std::move(*key));
            continue;
        }
        content.values.emplace(std::move(*key), std::move(*value));
    }
    return content;
}

// The mutex is held until the file is written, so the text is one consistent state; other threads
// using the store wait for the disk meanwhile.
bool QVSettingsStore::synchronize()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (filePath_.empty() || writeBlocked_) {
        return false;
    }
    const std::string folder = folderOf(filePath_);
    if (!makeFolders(folder)) {
        QV_LOG("settings: cannot make the folder %s", folder.c_str());
        return false;
    }
    QVReplacingFile file(filePath_, kFileMode);
    if (!file.ok()) {
        QV_LOG("settings: cannot make a temporary file beside %s", filePath_.c_str());
        return false;
    }
    // Private whatever mode an earlier file had.
    if (fchmod(fileno(file.stream()), kFileMode) != 0) {
        // A failure here or in the write below does not return at once: it is handed to fail(),
        // and the answer of commit() decides the result.
        file.fail(errno);
    }
    const std::string text = serialize(values_);
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
        file.fail(errno);
    }
    if (!file.commit()) {
        QV_LOG("settings: cannot write %s", filePath_.c_str());
        return false;
    }
    return true;
}

#pragma once
// The desktop program's settings: typed values under text keys, kept in memory and written to
// one file ($XDG_CONFIG_HOME/gridmason/settings, else ~/.config/gridmason/settings) by
// synchronize(). Each value reads back exactly as it was stored, with its type (0.92f stays
// 0.92f, a 64-bit integer keeps every bit). The file is replaced atomically: a temporary file
// in the same folder is written, flushed and renamed over it, so a crash leaves either the old
// or the new settings. A damaged file is never overwritten: it is renamed aside
// ("settings.damaged", "settings.damaged-2" ...) and the store starts from what could be read.
// A line that keeps its shape but not a value of its type costs only that key; a file whose
// shape is broken (not our header, a line that does not split, an unknown type, a key twice, a
// cut-off end) is not trusted at all and the store starts empty.
// All operations lock the store; it is meant for the program's main thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using QVSettingsData = std::vector<uint8_t>;
using QVSettingsValue = std::variant<bool, int32_t, int64_t, float, std::string, QVSettingsData>;
using QVSettingsMap = std::map<std::string, QVSettingsValue>;

// What the text of a settings file holds.
struct QVSettingsFileContent {
    QVSettingsMap values;
    // Keys whose line has a value that is not one of its type ("i" with "12ab"), in the file's
    // order; they are left out, so their readers fall back to the defaults.
    std::vector<std::string> unreadableKeys;
};

class QVSettingsStore {
public:
    // Reads filePath when it exists. An empty path gives a store that is never written
    // (synchronize answers false).
    explicit QVSettingsStore(std::string filePath);
    QVSettingsStore(const QVSettingsStore&) = delete;
    QVSettingsStore& operator=(const QVSettingsStore&) = delete;

    // $XDG_CONFIG_HOME/gridmason/settings when XDG_CONFIG_HOME is set to an absolute path, else
    // the home folder's .config/gridmason/settings; empty without either.
    static std::string standardFilePath();
    // The process-wide store of standardFilePath(), read on first use. Owned by the process;
    // the reference stays valid until resetStandard().
    static QVSettingsStore& standard();
    // Drops the process-wide store without writing it, so that the next standard() reads the
    // file anew, as a restarted program would (tests change XDG_CONFIG_HOME between uses).
    static void resetStandard();

    const std::string& filePath() const { return filePath_; }
    // Where a damaged file was moved at load; empty when none was.
    const std::string& damagedFileMovedTo() const { return damagedMovedTo_; }
    // The keys whose values the file held but could not be read; the rest of the file was
    // kept. Empty when nothing was damaged, or when the store started empty.
    const std::vector<std::string>& unreadableKeys() const { return unreadableKeys_; }

    std::optional<QVSettingsValue> valueForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const { return valueForKey(key).has_value(); }
    void setValue(const std::string& key, QVSettingsValue value);
    void removeValue(const std::string& key);
    // Every key, in the file's (sorted) order.
    std::vector<std::string> keys() const;

    // Writes the whole store to its file, making the folder (0700) when missing. False when
    // any step fails (folder, temporary file, write, flush, rename), or when a damaged file
    // could not be moved aside and would otherwise be overwritten; the old file then stays.
    bool synchronize();

    // The file's text for the values; exposed so that the format can be tested as bytes.
    static std::string serialize(const QVSettingsMap& values);
    // Parses the file's text; nothing when its shape is broken (see the top of this file).
    static std::optional<QVSettingsFileContent> parse(const std::string& text);

private:
    void load();
    void moveDamagedFileAside();

    mutable std::mutex mutex_;
    std::string filePath_;
    std::string damagedMovedTo_;
    std::vector<std::string> unreadableKeys_;
    bool writeBlocked_ = false;
    QVSettingsMap values_;
};

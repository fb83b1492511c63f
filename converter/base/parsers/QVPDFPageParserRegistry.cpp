#include "converter/base/parsers/QVPDFPageParserRegistry.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVOCRParserModule.h"

namespace {

struct Entry {
    std::string name;
    QVPDFPageParserFactory factory;
};

struct Registry {
    std::mutex mutex;
    // By code or family, in the order of registration.
    std::map<std::string, std::vector<Entry>> lists;
};

Registry& registry()
{
    // Never destroyed: formats may register from static initialisers of other units.
    static Registry* instance = new Registry();
    return *instance;
}

bool isEmpty(const char* text)
{
    return text == nullptr || text[0] == 0;
}

// Under the registry's lock: true when it registered, replaced or removed.
bool store(const char* key, const char* name, QVPDFPageParserFactory factory, bool onlyIfAbsent)
{
    std::vector<Entry>& list = registry().lists[key];
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (entry->name != name) {
            continue;
        }
        if (onlyIfAbsent) {
            return false;
        }
        if (!factory.make) {
            list.erase(entry);
        } else {
            entry->factory = std::move(factory);
        }
        return true;
    }
    if (!factory.make) {
        return false;
    }
    list.push_back({name, std::move(factory)});
    return true;
}

} // namespace

void QVRegisterPDFPageParser(const char* key, const char* name, QVPDFPageParserFactory factory)
{
    if (isEmpty(key) || isEmpty(name)) {
        return;
    }
    std::lock_guard<std::mutex> lock(registry().mutex);
    store(key, name, std::move(factory), false);
}

bool QVRegisterPDFPageParserIfAbsent(const char* key, const char* name,
                                     QVPDFPageParserFactory factory)
{
    if (isEmpty(key) || isEmpty(name) || !factory.make) {
        return false;
    }
    std::lock_guard<std::mutex> lock(registry().mutex);
    return store(key, name, std::move(factory), true);
}

bool QVPDFRequestWantsOCR(const QVPDFOptions* options)
{
    return options != nullptr && options->ocrEnabled;
}

bool QVPDFRequestWantsText(const QVPDFOptions* options)
{
    return !QVPDFRequestWantsOCR(options);
}

QVPDFPageParserFactory QVFindPDFPageParser(const char* code, const char* family,
                                           const QVPDFOptions* options)
{
    // Outside the lock: loading the library registers its parsers.
    if (QVPDFRequestWantsOCR(options)) {
        QVLoadOCRParserModule();
    }
    // The candidates are copied under the lock and asked outside it: a `serves` may take
    // locks of its own.
    std::vector<Entry> candidates;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (const char* key : {code, family}) {
            if (isEmpty(key)) {
                continue;
            }
            auto list = registry().lists.find(key);
            if (list != registry().lists.end()) {
                candidates.insert(candidates.end(), list->second.begin(), list->second.end());
            }
        }
    }
    for (const Entry& entry : candidates) {
        if (!entry.factory.serves || entry.factory.serves(options)) {
            return entry.factory;
        }
    }
    return {};
}

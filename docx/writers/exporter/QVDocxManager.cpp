#include "docx/writers/exporter/QVDocxManager.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVDictionary.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

namespace {

// Factors outside this range are taken as damaged entries.
constexpr float kMinHeightFactor = 0.5f;
constexpr float kMaxHeightFactor = 2.0f;

std::mutex gInstanceMutex;
QVDocxManager* gInstance = nullptr;

} // namespace

QVDocxManager::QVDocxManager() : unusedList_(new QVArray())
{
    readWordInfoDictionary();
}

QVDocxManager::~QVDocxManager()
{
    QVReleaseAndClear(lineHeightTable);
    QVReleaseAndClear(unusedList_);
}

QVDocxManager* QVDocxManager::SharedInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (gInstance == nullptr) {
        gInstance = new QVDocxManager();
    }
    return gInstance;
}

void QVDocxManager::DestoryInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (gInstance != nullptr) {
        QV_LOG("QVDocxManager dealloc");
        delete gInstance;
        gInstance = nullptr;
        QV_LOG("QVDocxManager dealloc - end");
    }
}

void QVDocxManager::readWordInfoDictionary()
{
    // No metrics file ships with the engine: the table is made and stays empty.
    QVReleaseAndClear(lineHeightTable);
    lineHeightTable = new QVDictionary();
}

float QVDocxManager::WordLineHeight(QVString* fontName)
{
    const char* chars = QVString::CharsOf(fontName);
    if (lineHeightTable == nullptr || chars == nullptr) {
        return 0.0f;
    }
    std::string name = chars;
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string plain = name;
    for (size_t at = plain.find(" regular"); at != std::string::npos; at = plain.find(" regular")) {
        plain.erase(at, 8);
    }
    for (const std::string& key :
         {name, name + " ", name + " regular", name + " regular ", plain + " "}) {
        auto* entry = dynamic_cast<QVDictionary*>(lineHeightTable->objectForKey(key.c_str()));
        if (entry == nullptr) {
            continue;
        }
        const char* text =
            QVString::CharsOf(dynamic_cast<QVString*>(entry->objectForKey("font-height-factor")));
        if (text == nullptr || text[0] == 0) {
            return 0.0f;
        }
        QVString* value = new QVString(static_cast<long>(std::string(text).size()), text);
        const float factor = value->floatValue();
        value->release();
        return factor < kMinHeightFactor || factor > kMaxHeightFactor ? 0.0f : factor;
    }
    QV_LOG("QVDocxManager: no line height for the font %s", chars);
    return 0.0f;
}

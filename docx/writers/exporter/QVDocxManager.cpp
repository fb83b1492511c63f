#include "docx/writers/exporter/QVDocxManager.h"

#include <mutex>

namespace {

std::mutex gInstanceMutex;
QVDocxManager* gInstance = nullptr;

} // namespace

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
    delete gInstance;
    gInstance = nullptr;
}

QVPDF2WordOptions QVDocxManager::values() const
{
    return QVPDF2WordOptions(wordOptions_);
}

#include "platform/fonts/QVFontCatalog.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "foundation/core/QVMemory.h"
#include "platform/fonts/QVFontconfigCatalog.h"

double QVFontCatalog::WeightFromWeightClass(double weightClass)
{
    static const double kScale[9] = {-0.8, -0.6, -0.4, 0.0, 0.23, 0.3, 0.4, 0.56, 0.62};
    if (!std::isfinite(weightClass) || weightClass <= 100.0) {
        return kScale[0];
    }
    if (weightClass >= 900.0) {
        return kScale[8];
    }
    const double position = (weightClass - 100.0) / 100.0;
    const int low = static_cast<int>(position);
    const double fraction = position - low;
    return kScale[low] + (kScale[low + 1] - kScale[low]) * fraction;
}

namespace {

// Room that reading fontconfig's configuration and caches may take (about 1 MB with a few
// hundred fonts; caches grow with the fonts installed). fontconfig does not survive an
// allocation that fails while it parses its configuration, so the room is made sure of before
// it starts: without it the process ends as out of memory, cleanly, instead of crashing.
constexpr size_t kCatalogBuildRoom = 8u << 20;

bool roomToBuild()
{
    void* room = std::malloc(kCatalogBuildRoom);
    if (room == nullptr) {
        qvOutOfMemory();
    }
    std::free(room);
    return true;
}

// The thread StartBuildingSystem began, held by pointer: a file-scope thread object still
// joinable when the process ends would end it in std::terminate.
std::mutex builderMutex;
std::thread* builder = nullptr;
bool builderStarted = false;

} // namespace

QVFontCatalog* QVFontCatalog::System()
{
    [[maybe_unused]] static const bool room = roomToBuild();
    // Destroyed at exit, which frees fontconfig's configuration (leak checkers see part of it
    // as lost otherwise); page workers have ended by then.
    static QVFontconfigCatalog system;
    return &system;
}

void QVFontCatalog::StartBuildingSystem()
{
    std::lock_guard<std::mutex> lock(builderMutex);
    if (builderStarted) {
        return;
    }
    builderStarted = true;
    try {
        builder = new std::thread([] { System(); });
    } catch (const std::exception&) {
        // No thread (std::system_error, or no memory for one): built here, before any page
        // works beside it.
        System();
    }
}

void QVFontCatalog::FinishBuildingSystem()
{
    std::lock_guard<std::mutex> lock(builderMutex);
    if (builder != nullptr) {
        builder->join();
        delete builder;
        builder = nullptr;
    }
}

#include "platform/fonts/QVFontCatalog.h"

#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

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

QVFontCatalog* QVFontCatalog::System()
{
    // Destroyed at exit, which frees fontconfig's configuration (leak checkers see part of it
    // as lost otherwise); page workers have ended by then.
    static QVFontconfigCatalog system;
    return &system;
}

namespace {

std::mutex builderMutex;
std::thread builder;
bool builderStarted = false;

} // namespace

void QVFontCatalog::StartBuildingSystem()
{
    std::lock_guard<std::mutex> lock(builderMutex);
    if (builderStarted) {
        return;
    }
    builderStarted = true;
    try {
        builder = std::thread([] { System(); });
    } catch (const std::system_error&) {
        // No thread: the first page that asks builds the catalog itself.
    }
}

void QVFontCatalog::FinishBuildingSystem()
{
    std::lock_guard<std::mutex> lock(builderMutex);
    if (builder.joinable()) {
        builder.join();
    }
}

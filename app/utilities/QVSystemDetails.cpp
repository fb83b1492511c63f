/*
 * Turns system information from the platform layer into display text: a three-part version and a
 * machine name. QVAppleModelName finds the table file beside the localization folder, has
 * QVAppleModelNameIn search it, and keeps the answer for later calls.
 */
#include "app/utilities/QVSystemDetails.h"

#include "platform/localizer/QVLocalizer.h"
#include "platform/localizer/QVSystemInfo.h"

#include <cstdio>
#include <fstream>

std::string QVSystemVersionStringFromText(std::string_view version)
{
    // Parts not found stay 0: "22.04.3 LTS" gives "22.4.3", "12." gives "12.0.0" and text without
    // a leading digit gives "0.0.0".
    int parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int& part : parts) {
        // Each part is the digits up to the next '.'; anything else ends the version.
        long value = 0;
        bool any = false;
        while (at < version.size() && version[at] >= '0' && version[at] <= '9') {
            value = value * 10 + (version[at] - '0');
            // Capping after each digit keeps a long run from overflowing and limits a part to six
            // digits, so the result fits the buffer below.
            if (value > 999999) {
                value = 999999;
            }
            any = true;
            ++at;
        }
        if (!any) {
            break;
        }
        part = static_cast<int>(value);
        if (at >= version.size() || version[at] != '.') {
            break;
        }
        ++at;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d", parts[0], parts[1], parts[2]);
    return text;
}

std::string QVSystemVersionString()
{
    return QVSystemVersionStringFromText(qv_system_version());
}

std::string QVMachineModelString()
{
    const std::string model = qv_machine_model();
    return model.empty() ? std::string("Unknow device") : model;
}

// Unlike QVMachineModelString, leaves an empty model empty, so callers can tell that it is
// unknown.
std::string QVMachineModelStringRaw()
{
    return qv_machine_model();
}

std::string QVAppleModelNameIn(const std::string& tablePath, const std::string& model)
{
    const std::string identifier = model.empty() ? std::string("Linux") : model;
    std::ifstream table(tablePath);
    std::string line;
    while (std::getline(table, line)) {
        const size_t tab = line.find('\t');
        // The whole text before the first tab must match, and the first such line decides. Without
        // a tab the whole line is compared. A table that cannot be opened yields no lines, so the
        // identifier itself is returned.
        if (line.substr(0, tab) != identifier) {
            continue;
        }
        if (tab == std::string::npos) {
            return "Linux"; // an entry without a name
        }
        const std::string name = line.substr(tab + 1);
        return name.empty() ? identifier : name;
    }
    return identifier;
}

std::string QVAppleModelName()
{
    static std::string kept;
    if (!kept.empty()) {
        return kept;
    }
    // The program's resources sit beside its localization folder.
    std::string folder = qv_localization_folder();
    // Cuts the last component, "/opt/app/locale" to "/opt/app"; this relies on a path without a
    // trailing slash.
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string name = QVAppleModelNameIn(
        folder + "/gridmason-resources/model-identifiers.txt", qv_machine_model());
    if (name.empty()) {
        return "Linux";
    }
    kept = name;
    return kept;
}

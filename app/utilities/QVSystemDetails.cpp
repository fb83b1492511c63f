#include "app/utilities/QVSystemDetails.h"

#include "platform/localizer/QVSystemInfo.h"

#include <cstdio>

std::string QVSystemVersionStringFromText(std::string_view version)
{
    int parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int& part : parts) {
        // Each part is the digits up to the next '.'; anything else ends the version.
        long value = 0;
        bool any = false;
        while (at < version.size() && version[at] >= '0' && version[at] <= '9') {
            value = value * 10 + (version[at] - '0');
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

std::string QVMachineModelStringRaw()
{
    return qv_machine_model();
}

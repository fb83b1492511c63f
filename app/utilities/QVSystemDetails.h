#pragma once
// The system's version and the machine's model as the support message writes them.
#include <string>
#include <string_view>

// "major.minor.maintenance" of the system's version (os-release's VERSION_ID); a part the
// system does not give is 0.
std::string QVSystemVersionString();
// The same for a given version text: "12" → "12.0.0", "22.04" → "22.4.0", "" → "0.0.0".
std::string QVSystemVersionStringFromText(std::string_view version);
// The machine's model (the firmware's product name); "Unknow device" when it cannot be read.
std::string QVMachineModelString();
// The model as read, empty when it cannot be.
std::string QVMachineModelStringRaw();

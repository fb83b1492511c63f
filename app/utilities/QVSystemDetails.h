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

// The machine's name for people: the model (qv_machine_model, "Linux" when it cannot be read)
// looked up in the program's table "model-identifiers.txt" of lines "model<TAB>name". Without
// the table or a line for the model, or with an empty name after the tab, the model itself; a
// line without a tab gives "Linux". A non-empty answer is kept for the process.
std::string QVAppleModelName();
// The same over a given table and model, uncached.
std::string QVAppleModelNameIn(const std::string& tablePath, const std::string& model);

#pragma once
// Whether an output about to be written would take the place of one of its own inputs. Outputs
// are replaced whole (QVReplacingFile renames a finished file over the target, QVReplaceFolder
// deletes the earlier folder), so an input that is the output, or that lies in the output
// folder, would be gone once the run ends. Every operation asks here before it writes anything.
//
// The output is the input when both name one file: the same path, two hard links of one file,
// or a symbolic link on either side that leads to the other (device and inode are compared,
// links followed). An input lies in the output when the output is an existing folder and the
// input stands anywhere below it, by its own path or by the file a link of it leads to. An
// output that does not exist yet can hold nothing; two equal paths clash even then.
//
// Stateless; any thread. The answer holds for the file system as it is during the call.
#include <string>
#include <vector>

// True when writing output would overwrite input, or delete it with the output folder.
bool QVOutputOverwritesInput(const std::string& output, const std::string& input);

// The refusal for the first of inputs that output would overwrite, worded for the user:
// "The output OUT is the input IN: nothing was written", or "The output folder OUT holds the
// input IN: nothing was written". Empty when output overwrites none of them.
std::string QVOutputOverInputRefusal(const std::string& output,
                                     const std::vector<std::string>& inputs);

#pragma once
// Where the engine and the running program live, and the user's folders: the Linux stand-ins
// for the bundle, executable-path and home-folder queries of the foundation's path functions.
// Every answer is a new std::string; an empty one means "not known".
#include <string>

// The environment setting that overrides the resource root (tests and CTest set it).
inline constexpr const char* kQVResourceRootVariable = "VELLUMCORE_RESOURCE_ROOT";
// The folder of the engine's resources, inside the resource root.
inline constexpr const char* kQVResourceBundleName = "Resources.bundle";

// The folder holding the engine library (libvellumcore.so), found through the dynamic loader.
std::string qv_platform_library_folder();
// Where cmake --install puts the resource root, found from the library's folder (lib/ leads to
// share/vellumcore/), ".." resolved; empty when the library's folder is unknown.
std::string qv_platform_installed_resource_folder();
// The folder holding Resources.bundle: $VELLUMCORE_RESOURCE_ROOT when set and not empty, as it
// stands; else the library's folder when the bundle lies beside the library (the build tree),
// else the installed resource folder when the bundle is there. Without a bundle in either, the
// library's folder.
std::string qv_platform_resource_root();
// Empty when the resource root holds a Resources.bundle folder; otherwise one line naming the
// folders looked in, for a program to print before it starts.
std::string qv_platform_resource_problem();
// The running program's file (/proc/self/exe), symbolic links resolved.
std::string qv_platform_executable_path();
// $HOME when set and not empty, else the user's entry in the password database.
std::string qv_platform_home_folder();
// $XDG_DOCUMENTS_DIR when set and not empty, else the home folder's "Documents"; empty
// without a home folder.
std::string qv_platform_documents_folder();
// The user's folder of one kind ("DOWNLOAD", "DOCUMENTS" ...) as XDG_<kind>_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/) gives it: "$HOME/..." or an absolute path
// in double quotes. Empty when the entry is absent or malformed, or names the home folder
// itself (which means "none").
std::string qv_platform_user_folder(const char* kind);
// $XDG_DATA_HOME when set and not empty, else the home folder's ".local/share"; empty without
// a home folder. This is where the application keeps its own data.
std::string qv_platform_application_support_folder();
// The running program's file name (the last component of its path); empty when unknown.
std::string qv_platform_application_name();
// True when something exists at path (symbolic links followed).
bool qv_platform_path_exists(const char* path);

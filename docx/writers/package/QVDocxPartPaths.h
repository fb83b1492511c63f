#pragma once
// The one table of the word-processing package's own part paths, from the package root (the
// work folder), and of the page files merged into the main part (the parts every package has
// are named by the package base). Every writer and the packager take their paths from here; a
// relationship's target is the same path relative to its source part.
//
// Ownership: constant text; the functions return values.
#include <string>

namespace QVDocxPartPaths {

// The folder of the main part and of the parts it names.
inline constexpr const char* kWordFolder = "/word";
inline constexpr const char* kDocument = "/word/document.xml";
inline constexpr const char* kDocumentRelationships = "/word/_rels/document.xml.rels";
inline constexpr const char* kStyles = "/word/styles.xml";
inline constexpr const char* kStylesWithEffects = "/word/stylesWithEffects.xml";
inline constexpr const char* kSettings = "/word/settings.xml";
inline constexpr const char* kWebSettings = "/word/webSettings.xml";
inline constexpr const char* kFontTable = "/word/fontTable.xml";
inline constexpr const char* kNumbering = "/word/numbering.xml";
inline constexpr const char* kTheme = "/word/theme/theme1.xml";
// The folder of the picture files.
inline constexpr const char* kMediaFolder = "/word/media";

// "/word/media/<name>": a picture file; name is already safe as a part name.
inline std::string Media(const std::string& name)
{
    return std::string(kMediaFolder) + "/" + name;
}

// "/word/page-<ordinal>.xml": the file of one page, merged into the main part and deleted
// before the zip (never a part of the package).
inline std::string PageFragment(int ordinal)
{
    return std::string(kWordFolder) + "/page-" + std::to_string(ordinal) + ".xml";
}

// The path of a part the main part always names, by the name of its office-document
// relationship type ("styles", "fontTable", "theme", "settings", "webSettings"); empty for
// any other name.
inline std::string DocumentPartNamed(const std::string& relationship)
{
    static constexpr const char* kNamed[][2] = {{"styles", kStyles},
                                                {"fontTable", kFontTable},
                                                {"theme", kTheme},
                                                {"settings", kSettings},
                                                {"webSettings", kWebSettings}};
    for (const auto& [name, path] : kNamed) {
        if (relationship == name) {
            return path;
        }
    }
    return std::string();
}

// The target of a relationship of the package root: the path without its leading '/'.
inline std::string PackageTarget(const std::string& path)
{
    return path.empty() ? path : path.substr(1);
}

// The target of a relationship of the main part: the path below the main part's folder
// (empty for a path that is not below it).
inline std::string DocumentTarget(const std::string& path)
{
    const std::string folder = std::string(kWordFolder) + "/";
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : std::string();
}

// The path of the part that a relationship target of the main part names.
inline std::string PathOfDocumentTarget(const std::string& target)
{
    return std::string(kWordFolder) + "/" + target;
}

} // namespace QVDocxPartPaths

#pragma once
// The one table of where the parts of a presentation package lie, relative to the work
// folder (with a leading '/') or as targets of relationships. Nothing else spells a part path.
#include <string>

namespace QVPPTXPartPaths {

inline const char* const kPresentation = "/ppt/presentation.xml";
inline const char* const kPresentationRelationships = "/ppt/_rels/presentation.xml.rels";
inline const char* const kPresProps = "/ppt/presProps.xml";
inline const char* const kViewProps = "/ppt/viewProps.xml";
inline const char* const kTableStyles = "/ppt/tableStyles.xml";
inline const char* const kTheme = "/ppt/theme/theme1.xml";
inline const char* const kSlideMaster = "/ppt/slideMasters/slideMaster1.xml";
inline const char* const kSlideMasterRelationships =
    "/ppt/slideMasters/_rels/slideMaster1.xml.rels";
inline const char* const kThumbnail = "/docProps/thumbnail.jpeg";
inline const char* const kMediaFolder = "/ppt/media";
// Where the page scanner writes the images of a page; removed before the zip.
inline const char* const kScannerMediaFolder = "/tempMedia";
// Slide layouts are numbered 1..kLayoutCount.
inline constexpr int kLayoutCount = 11;

inline std::string Slide(int number)
{
    return "/ppt/slides/slide" + std::to_string(number) + ".xml";
}
inline std::string SlideRelationships(int number)
{
    return "/ppt/slides/_rels/slide" + std::to_string(number) + ".xml.rels";
}
inline std::string Layout(int number)
{
    return "/ppt/slideLayouts/slideLayout" + std::to_string(number) + ".xml";
}
inline std::string LayoutRelationships(int number)
{
    return "/ppt/slideLayouts/_rels/slideLayout" + std::to_string(number) + ".xml.rels";
}
// A part path relative to the package root (no leading '/'): a target of the root's
// relationships.
inline std::string PackageTarget(const std::string& part)
{
    return part.substr(1);
}
// A part path relative to the "/ppt" folder: a target of the presentation's relationships.
inline std::string PresentationTarget(const std::string& part)
{
    return part.substr(5);
}
// A part path relative to a part one folder below "/ppt" (slides, layouts, the master).
inline std::string SiblingFolderTarget(const std::string& part)
{
    return ".." + part.substr(4);
}

} // namespace QVPPTXPartPaths

#pragma once
// The one table of the workbook's own part paths, from the package root (the work folder), and
// of the CSV files of a CSV conversion (the parts every package has are named by the package
// base). Every writer and the packager take their paths from here; a relationship's target is
// the same path relative to its source part.
//
// Ownership: constant text; the functions return values.
#include <string>

namespace QVExcelPartPaths {

// The folder of the workbook's own parts.
inline constexpr const char* kWorkbookFolder = "/xl";
inline constexpr const char* kWorkbook = "/xl/workbook.xml";
inline constexpr const char* kWorkbookRelationships = "/xl/_rels/workbook.xml.rels";
inline constexpr const char* kSharedStrings = "/xl/sharedStrings.xml";
inline constexpr const char* kStyles = "/xl/styles.xml";
inline constexpr const char* kTheme = "/xl/theme/theme1.xml";

// "/xl/worksheets/sheet<sheet>.xml".
inline std::string Worksheet(int sheet)
{
    return "/xl/worksheets/sheet" + std::to_string(sheet) + ".xml";
}

// "/Sheet <sheet>.csv": the file of one page in a CSV conversion.
inline std::string CsvSheet(int sheet)
{
    return "/Sheet " + std::to_string(sheet) + ".csv";
}

// The target of a relationship of the package root: the path without its leading '/'.
inline std::string PackageTarget(const std::string& path)
{
    return path.substr(1);
}

// The target of a relationship of the workbook: the path below the workbook's folder.
inline std::string WorkbookTarget(const std::string& path)
{
    return path.substr(std::string(kWorkbookFolder).size() + 1);
}

} // namespace QVExcelPartPaths

#pragma once
// End-to-end conversions through vellumcore-cli: a private temporary folder per process, the CLI
// run by argument vector, the Python checker beside these tests and LibreOffice headless in one
// batch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

namespace convert {

inline const std::string kCli = std::string(VC_BIN_DIR) + "/vellumcore-cli";
inline const std::string kPython = "/usr/bin/python3";
inline const std::string kChecker =
    std::string(VC_FIXTURES_DIR) + "/../tools/convert/check_xlsx.py";
inline const std::string kFixtures = std::string(VC_FIXTURES_DIR) + "/xlsx-e2e/";

// One private folder for the whole test process, removed at exit.
class ProcessFolder {
public:
    static const std::string& path()
    {
        static testsupport::TempFolder folder("vc-e2e");
        return folder.path();
    }
};

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

// True for the CLI's per-page progress lines ("2/3 pages", "2/3 pages (a page failed)").
inline bool isProgressLine(const std::string& line)
{
    size_t slash = line.find('/');
    size_t space = line.find(" pages");
    return slash != std::string::npos && space != std::string::npos && slash > 0 &&
           line.find_first_not_of("0123456789") == slash;
}

// Standard output of a finished run: the engine's start-up banner ("Vellumcore v…") may come
// first; the one line after it is the output path.
inline std::vector<std::string> withoutBanner(const std::string& out)
{
    std::vector<std::string> all = lines(out);
    if (!all.empty() && all.front().rfind("Vellumcore v", 0) == 0) {
        all.erase(all.begin());
    }
    return all;
}

inline std::string lastLine(const std::string& text)
{
    std::vector<std::string> all = lines(text);
    return all.empty() ? std::string() : all.back();
}

struct Conversion {
    RunResult run;
    std::string output;
};

// Converts once per process and argument list: several tests read the same output.
inline const Conversion& convertOnce(const std::string& pdf, const std::string& format,
                                     const std::string& outName,
                                     const std::vector<std::string>& extra = {})
{
    static std::map<std::string, Conversion> cache;
    std::string key = pdf + "|" + format + "|" + outName;
    for (const std::string& e : extra) {
        key += "|" + e;
    }
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    Conversion c;
    c.output = ProcessFolder::path() + "/" + outName;
    std::vector<std::string> args = {kCli, "convert", pdf, "--format", format, "--out", c.output};
    args.insert(args.end(), extra.begin(), extra.end());
    c.run = run(args);
    return cache.emplace(key, c).first->second;
}

// Runs the checker; its lines of differences are the failure message.
inline RunResult check(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {kPython, kChecker};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
}

// LibreOffice converts every file to `target` in one call, "<stem>.<extension>" in outDir, with
// a private profile there.
inline void libreOfficeConvert(const std::vector<std::string>& files, const std::string& target,
                               const std::string& outDir)
{
    std::error_code ignored;
    std::filesystem::create_directories(outDir + "/profile", ignored);
    std::vector<std::string> args = {
        "soffice",      "-env:UserInstallation=file://" + outDir + "/profile",
        "--headless",   "--norestore",
        "--convert-to", target,
        "--outdir",     outDir};
    args.insert(args.end(), files.begin(), files.end());
    run(args); // its status says nothing: the files it wrote are judged
}

// LibreOffice converts every workbook to CSV in one call, every sheet to "<stem>-<sheet>.csv" in
// outDir, with the cells' values rather than their shown texts.
inline void libreOfficeToCsv(const std::vector<std::string>& workbooks, const std::string& outDir)
{
    libreOfficeConvert(
        workbooks, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
        outDir);
}

} // namespace convert

// Helpers of the word-processing writer tests: the exact XML a writer produces, the process
// locale switched to a decimal-comma one for a while, and small record builders.
#pragma once

#include <clocale>
#include <functional>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace docxtest {

// The bytes a writer function produces on a writer of its own (no byte order mark).
inline std::string captureXml(const std::function<void(QVXMLFileWriter*)>& write)
{
    testsupport::TempFolder folder("docx-writers");
    const std::string path = folder.file("part.xml");
    QVAutoReleasePoolScope pool;
    auto* pathText = new QVString(-1, path.c_str());
    auto* writer = new QVXMLFileWriter(pathText, false);
    pathText->release();
    write(writer);
    writer->closeFile();
    writer->release();
    return testsupport::readFile(path);
}

// Switches the whole process to a locale for the scope (the engine must not care); answers
// whether the switch happened, so a test can fail when the locale is missing.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name)
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        previous_ = old ? old : "C";
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

} // namespace docxtest

namespace docxtest {

// Every exact-output table runs in both: numbers must be written with '.' whatever the process
// locale says.
inline const char* const kLocales[] = {"C", "de_DE.UTF-8"};

} // namespace docxtest

// The parts of a DOCX package that are files rather than generated XML: the authored
// templates copied from the resource bundle.
#include <string>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"

const char* const QVDocxPackageParts::kTemplatesFolder = "/Resources.bundle/QVPDF2Word.bundle/XML";

bool QVDocxPackageParts::CopyTemplate(QVPDFPackageWriter& package, const char* templateName,
                                      const char* relative)
{
    const std::string name = templateName != nullptr ? templateName : "";
    return package.copyResource(std::string(kTemplatesFolder) + "/" + name, relative,
                                "The template " + name + " is missing from the engine's resources.",
                                "The template " + name + " could not be copied");
}

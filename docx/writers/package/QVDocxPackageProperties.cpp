// The document-property parts of a DOCX package: docProps/app.xml and docProps/core.xml.
#include <string>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"

bool QVDocxPackageParts::WriteAppProperties(QVPDFPackageWriter& package,
                                            const std::string& authorName)
{
    QVPDFPackageWriter::AppProperties properties;
    properties.beforeApplication = {{"Template", "Normal.dotm"}, {"TotalTime", "0"}};
    properties.application = "Microsoft Office Word";
    properties.afterApplication = {{"DocSecurity", "0"}, {"ScaleCrop", "false"}};
    properties.hasCompany = true;
    properties.company = authorName + ", Powered by Quenbrook PDF SDK";
    return package.writeAppProperties(properties);
}

bool QVDocxPackageParts::WriteCoreProperties(QVPDFPackageWriter& package, const std::string& title)
{
    return package.writeCoreProperties(title, "3");
}

std::string QVDocxPackageParts::TitleForOutput(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

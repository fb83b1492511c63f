// The document-property parts of a DOCX package: docProps/app.xml and docProps/core.xml.
#include <string>

#include "converter/base/QVPDFPackageWriter.h"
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

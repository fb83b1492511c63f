// The document-property parts of a presentation package: docProps/app.xml and
// docProps/core.xml.
#include <string>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "pptx/package/QVPPTXPackageParts.h"

// The slide count, the heading pairs and the titles all derive from the one vector, so they agree
// as long as they are changed together.
bool QVPPTXPackageParts::WriteAppProperties(QVPDFPackageWriter& package,
                                            const std::vector<int>& slides)
{
    const int count = static_cast<int>(slides.size());
    QVPDFPackageWriter::AppProperties properties;
    properties.beforeApplication = {{"TotalTime", "7"}, {"Words", "0"}};
    properties.application = "Microsoft Office PowerPoint";
    properties.afterApplication = {{"PresentationFormat", "On-screen Show (4:3)"},
                                   {"Paragraphs", "0"},
                                   {"Slides", std::to_string(count)},
                                   {"Notes", "0"},
                                   {"HiddenSlides", "0"},
                                   {"MMClips", "0"},
                                   {"ScaleCrop", "false"}};
    // The titles name the theme and every slide written, as the heading pairs count them.
    properties.headingPairs = {{"Theme", 1}, {"Slide Titles", count}};
    // Titles follow the order of the heading pairs, theme first and slides after, and their number
    // must equal the pairs' sum. Slides {2, 5} give "Office Theme", "Slide 2" and "Slide 5": three
    // titles for 1 + 2.
    properties.titlesOfParts = {"Office Theme"};
    for (const int slide : slides) {
        // The title carries the slide's own number, not its position, so it matches the number in
        // the slide's part name.
        properties.titlesOfParts.push_back("Slide " + std::to_string(slide));
    }
    properties.hasCompany = true;
    properties.company = package.metadata().creator + ", Powered by Quenbrook PDF SDK";
    properties.appVersion = "12.0000";
    return package.writeAppProperties(properties);
}

// Only the title varies between presentations here; the other argument is fixed.
bool QVPPTXPackageParts::WriteCoreProperties(QVPDFPackageWriter& package, const std::string& title)
{
    return package.writeCoreProperties(title, "3");
}

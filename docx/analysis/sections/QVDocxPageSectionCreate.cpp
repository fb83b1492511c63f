// Cutting the runs of a text box or table cell into sections, the line bands, the blank section.
#include "docx/analysis/sections/QVDocxPageSection.h"

#include "foundation/containers/QVArray.h"

QVArray* QVDocxPageSection::CreatePageSection(QVArray*, const QVDocx_SectPr&, QVDocx_SectionArea,
                                              bool, QVDocxPage*)
{
    return new QVArray();
}

QVArray* QVDocxPageSection::CreateRunTextLineArray(QVArray*, QVArray*)
{
    return new QVArray();
}

void QVDocxPageSection::ExtractOversizedInitials(QVArray*, QVDocxPage*)
{ }

QVArray* QVDocxPageSection::CreateRunTextColumnArray(QVArray*, bool, QVDocxPage*)
{
    return new QVArray();
}

QVArray* QVDocxPageSection::CreateLineArrayMerged(QVArray*, bool, QVDocxPage*)
{
    return new QVArray();
}

QVDocxPageSection* QVDocxPageSection::BlankPageSectionWithSectProperty(const QVDocx_SectPr& sectPr,
                                                                       QVDocx_SectionArea area)
{
    auto* section = new QVDocxPageSection(sectPr);
    section->sectionArea = area;
    return section;
}

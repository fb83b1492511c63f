// A section's paragraph spacing fixes and the merging of lines into paragraphs.
#include "docx/analysis/sections/QVDocxPageSection.h"

#include "foundation/containers/QVArray.h"

void QVDocxPageSection::optimizeParagraphs()
{ }
void QVDocxPageSection::fixErrorHeightSpacingInParagraphs(QVArray*)
{ }
QVArray* QVDocxPageSection::autoFitParagraphSpacing(int)
{
    return new QVArray(columnParagraphArray);
}
QVArray* QVDocxPageSection::mergeParagraphsIfNeed(QVArray* paragraphs)
{
    return new QVArray(paragraphs);
}
QVArray* QVDocxPageSection::findMergeParagraphs(QVArray* paragraphs, QVDocx_PPr_JC*)
{
    return new QVArray(paragraphs);
}
QVDocxParagraph* QVDocxPageSection::mergeParagraphs(QVArray*, QVDocx_PPr_JC)
{
    return nullptr;
}
bool QVDocxPageSection::testAllHeightEnough(QVArray*, float)
{
    return false;
}
bool QVDocxPageSection::canBeExtendWidth(QVArray*, QVDocx_PPr_JC)
{
    return false;
}
QVDocx_PPr_JC QVDocxPageSection::Recognize2LineTextAlignForMerger(QVArray*)
{
    return QVDocx_PPr_JC_Left;
}
QVDocx_PPr_JC QVDocxPageSection::Recognize3LineTextAlignForMerger(QVArray*)
{
    return QVDocx_PPr_JC_Left;
}
QVDocx_PPr_JC QVDocxPageSection::Recognize4LineTextAlignForMerger(QVArray*)
{
    return QVDocx_PPr_JC_Left;
}
float QVDocxPageSection::Ind_MinLeftOfParagraphs(QVArray*)
{
    return 0.0f;
}
float QVDocxPageSection::Ind_SubMinLeftOfParagraphs(QVArray*)
{
    return 0.0f;
}

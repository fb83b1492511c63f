// A section's column layout, head and foot room, its lines as paragraphs and their alignment.
#include "docx/analysis/sections/QVDocxPageSection.h"

#include "foundation/containers/QVArray.h"

void QVDocxPageSection::setColumnGroupArray(QVArray*)
{ }
QVArray* QVDocxPageSection::MergeRunTextLineWithColumGroupArray(QVArray*)
{
    return new QVArray();
}
void QVDocxPageSection::RemoveScriptIfNeed(QVArray*)
{ }
void QVDocxPageSection::updateColumnGroupFrame()
{ }
void QVDocxPageSection::createSectProperty_Cols()
{ }
float QVDocxPageSection::minSeparatedColumSpace()
{
    return 0.0f;
}
bool QVDocxPageSection::isPageSectionEquallySeparatedColums(float*)
{
    return true;
}
float QVDocxPageSection::_minLeftXOfLineArrayA(QVArray*)
{
    return 0.0f;
}
float QVDocxPageSection::_maxRightXOfLineArrayA_SpaceBehind(QVArray*)
{
    return 0.0f;
}
int QVDocxPageSection::NumberOf(QVArray*, QVDocx_PPr_JC)
{
    return 0;
}
QVDocx_PPr_JC QVDocxPageSection::RecognizeTextAlignTrend(QVArray*, QVRect, QVRect)
{
    return QVDocx_PPr_JC_Left;
}
QVDocx_PPr_JC QVDocxPageSection::RecognizeTextAlign(QVDocxRunTextLine*, QVDocxRunTextLine*,
                                                    QVDocx_PPr_JC, QVDocx_PPr_JC, QVRect, QVRect)
{
    return QVDocx_PPr_JC_Left;
}

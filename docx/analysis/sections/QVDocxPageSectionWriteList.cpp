// A section's write list: blank room, section breaks, the columns and tables in the flow.
#include "docx/analysis/sections/QVDocxPageSection.h"

#include "foundation/containers/QVArray.h"

void QVDocxPageSection::createXMLObjects()
{ }
void QVDocxPageSection::createFootBlankParagraphArray()
{ }
void QVDocxPageSection::writeContentWithTableArray(QVArray*)
{ }
QVArray* QVDocxPageSection::InsertTables(QVArray*, QVArray* paragraphs, QVArray*, QVArray*)
{
    return new QVArray(paragraphs);
}
QVArray* QVDocxPageSection::CreateParagraphsAndTables(QVArray*, bool, QVRect, QVDocxParagraph*,
                                                      QVArray*, QVArray*)
{
    return new QVArray();
}
QVArray* QVDocxPageSection::FindTablesInBlankFrame(QVRect, QVArray*)
{
    return new QVArray();
}
int QVDocxPageSection::Comparator_SortTableArraysByXY(const void*, const void*)
{
    return 0;
}
QVRect QVDocxPageSection::FrameOfParagraphArray(QVArray*, bool)
{
    return QVRect{{0, 0}, {0, 0}};
}
bool QVDocxPageSection::BorrowParagraph(QVDocxParagraph*, float, bool, bool)
{
    return false;
}
bool QVDocxPageSection::BorrowParagraphColumn(QVArray*, bool, bool, float)
{
    return false;
}
bool QVDocxPageSection::BorrowParagraphArray0(QVArray*, float)
{
    return false;
}
bool QVDocxPageSection::BorrowParagraphArrayN(QVArray*, float)
{
    return false;
}
bool QVDocxPageSection::GiveYSpaceByColumn(float, bool, QVArray*)
{
    return false;
}
bool QVDocxPageSection::GiveYSpaceByColumGroup(float, bool, QVArray*)
{
    return false;
}

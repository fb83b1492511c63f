#include "docx/tables/table/QVDocxTable.h"

#include <typeinfo>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

QVDocxTable::QVDocxTable()
    : childTableArray(new QVArray()), tableRowArray(new QVArray()), cellGroupArray(new QVArray())
{
    sectProperty = QVDocxUtilities::defaultSectPropertyHidden();
    tblProperty = QVDocxUtilities::defaultTblProperty();
    tblGridProperty = QVDocxUtilities::defaultTblGridProperty();
}

QVDocxTable::~QVDocxTable()
{
    QVReleaseAndClear(childTableArray);
    QVReleaseAndClear(tableRowArray);
    QVReleaseAndClear(cellGroupArray);
    QVReleaseAndClear(runTextArray);
    QVReleaseAndClear(runImageArray);
    QVReleaseAndClear(pictInfo);
    QVReleaseAndClear(defaultParagraph);
}

QVDocxTable* QVDocxTable::copy()
{
    auto* copied = new QVDocxTable();
    copied->copyPictFieldsFrom(this);
    copied->bounds = bounds;
    copied->blankFrame = blankFrame;
    copied->sectProperty = sectProperty;
    copied->tblGridProperty = tblGridProperty;
    copied->tblProperty = tblProperty;
    copied->isWhiteBackground = isWhiteBackground;
    copied->superTable = superTable;
    copied->minPDFScanIndex = minPDFScanIndex;
    copied->maxPDFScanIndex = maxPDFScanIndex;
    auto share = [](QVArray*& into, QVArray* from) {
        QVReleaseAndClear(into);
        into = from != nullptr ? from->retain() : nullptr;
    };
    share(copied->childTableArray, childTableArray);
    share(copied->tableRowArray, tableRowArray);
    share(copied->cellGroupArray, cellGroupArray);
    share(copied->runTextArray, runTextArray);
    share(copied->runImageArray, runImageArray);
    if (pictInfo != nullptr) {
        copied->pictInfo = pictInfo->copy();
    }
    return copied;
}

QVDocxTable* QVDocxTable::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxTable::idClassName()
{
    return typeid(QVDocxTable*).name();
}

const char* QVDocxTable::className()
{
    return "QVDocxTable";
}

QVRect QVDocxTable::displayRect()
{
    return bounds;
}

QVDocxRunPictInfo* QVDocxTable::getPictInfo()
{
    return pictInfo;
}

void QVDocxTable::writeWithXMLWriter(QVXMLFileWriter*)
{ }

void QVDocxTable::writeWithWriter_TXT(QVTextFileWriter*, bool)
{ }

void QVDocxTable::convertToXMLProperty()
{ }

void QVDocxTable::changeXMLPropertyTextWrappingToAround()
{ }

void QVDocxTable::changeXMLPropertyTextWrappingToNone()
{ }

void QVDocxTable::changeXMLPropertyTextWrappingToNoneInFloatTextBox()
{
    isInFloatTextBox = true;
}

QVDocxParagraph* QVDocxTable::getDefaultParagraph()
{
    return defaultParagraph;
}

// A spreadsheet conversion driven by hand: a document over a private temporary folder, pages
// whose cells hold shared strings of that document, and readers for the package.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/support/ZipEntries.h"
#include "tests/xlsx/document/ExcelDocumentTestSupport.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/runs/QVExcelSharedStrings.h"

namespace xlsxtest {

using testsupport::zipNames;
using testsupport::zipPart;

// Sets an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            hadOld_ = true;
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~EnvScope()
    {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

class ExcelConversion : public ::testing::Test {
protected:
    ExcelConversion() : scope(0) { }
    ~ExcelConversion() override
    {
        if (document) {
            document->release();
        }
    }

    // A document for tmp + relative with pageCount pages, under the options as scope holds
    // them now.
    QVExcelDocument* begin(const std::string& relative, int pageCount)
    {
        destination = tmp.path() + relative;
        document = new QVExcelDocument(nullptr, pathString(destination), pageCount, scope.values());
        document->writeDocumentBegin();
        return document;
    }

    // A page of the document whose text cells name their shared strings, with the laid-out
    // runs of the same cells (the CSV writer's input).
    QVExcelPage* newDocumentPage(int sheetNumber, std::initializer_list<CellText> cells)
    {
        QVExcelPage* page = newPage(sheetNumber, document->workFolder(), cells);
        page->setDocument(document);
        for (const CellText& wanted : cells) {
            QVExcelRunText* run = newRun(wanted.text);
            run->rowIndex = wanted.row;
            run->columnIndex = wanted.column;
            page->allRunTextArray->addObject(run);
            run->release();
        }
        for (int64_t r = 0; r < page->sheetRows->count(); ++r) {
            auto* row = dynamic_cast<QVExcelRow*>(page->sheetRows->objectAtIndex(r));
            for (int64_t c = 0; c < row->cells->count(); ++c) {
                auto* cell = dynamic_cast<QVExcelCell*>(row->cells->objectAtIndex(c));
                auto* items = new QVArray();
                items->addObject(cell->stringItem);
                const int index = document->sharedStrings()->collectStringItemsFromArray(items);
                items->release();
                cell->setCellValue(QVString::InitWithFormat("%d", index));
            }
        }
        return page;
    }

    // Hands the page to the document as a worker would, then releases it.
    void deliver(QVExcelPage* page)
    {
        document->writeDocumentPage(page);
        document->mergeDocumentPageTempFileInOrderIfReady();
        page->release();
    }

    std::string work() const { return QVString::CharsOf(document->workFolder()); }

    ExcelOptionsScope scope;
    TempFolder tmp;
    QVAutoReleasePoolScope pool;
    QVExcelDocument* document = nullptr;
    std::string destination;
};

} // namespace xlsxtest

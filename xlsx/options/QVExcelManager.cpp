#include "xlsx/options/QVExcelManager.h"

#include <atomic>
#include <mutex>

#include "foundation/text/QVString.h"

namespace {

// Page workers read the pointer on every predicate call, so the common path is one atomic load.
// Creation and destruction happen between conversions on the converter's thread; the lock
// only keeps a stray first use from another thread from creating a second holder.
std::atomic<QVExcelManager*> gSharedManager{nullptr};
std::mutex gSharedManagerMutex;

const QVPDF2ExcelOptions& defaultOptions()
{
    static const QVPDF2ExcelOptions defaults;
    return defaults;
}

const char* separatorFor(int thousandSeparator)
{
    switch (thousandSeparator) {
    case 0:
        return "";
    case 2:
        return ".";
    case 3:
        return " ";
    case 4:
        return "'";
    default:
        return ",";
    }
}

} // namespace

QVExcelManager::QVExcelManager()
    : thousandSeparatorText(new QVString(1, ",")), excelOptions(nullptr)
{ }

QVExcelManager::~QVExcelManager()
{
    QVReleaseAndClear(thousandSeparatorText);
}

QVExcelManager* QVExcelManager::SharedInstance()
{
    QVExcelManager* manager = gSharedManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    std::lock_guard<std::mutex> lock(gSharedManagerMutex);
    manager = gSharedManager.load(std::memory_order_relaxed);
    if (!manager) {
        manager = new QVExcelManager();
        gSharedManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void QVExcelManager::DestoryInstance()
{
    std::lock_guard<std::mutex> lock(gSharedManagerMutex);
    delete gSharedManager.exchange(nullptr, std::memory_order_acq_rel);
}

void QVExcelManager::setOptions(QVPDF2ExcelOptions* options)
{
    excelOptions = options;
    QVReleaseAndClear(thousandSeparatorText);
    const int separator = options ? options->thousandSeparator : defaultOptions().thousandSeparator;
    thousandSeparatorText = new QVString(-1, separatorFor(separator));
}

const QVPDF2ExcelOptions& QVExcelManager::current() const
{
    // A holder asked before it was given options answers as for the default record instead
    // of following a null pointer.
    return excelOptions ? *excelOptions : defaultOptions();
}

int QVExcelManager::overlapTextOption() const
{
    return current().overlapText;
}

bool QVExcelManager::isNeedValidNumbers() const
{
    return current().formatStyle == 2 ? false : current().validNumbers;
}

bool QVExcelManager::isNeedDefaultFontName() const
{
    return current().formatStyle == 2;
}

bool QVExcelManager::isNeedDefaultFontSize() const
{
    return current().formatStyle != 0;
}

bool QVExcelManager::isNeedDefaultColumnWidth() const
{
    return current().formatStyle != 0;
}

bool QVExcelManager::isNeedDefaultRowHeight() const
{
    return current().formatStyle != 0;
}

bool QVExcelManager::isNeedWrapText() const
{
    return current().formatStyle == 0;
}

bool QVExcelManager::isNeedMergeCells() const
{
    return true;
}

bool QVExcelManager::isSpecialVersion() const
{
    return current().formatStyle == 2;
}

bool QVExcelManager::isNeedCollectFills() const
{
    return current().collectCGPaths ? current().collectFills : false;
}

bool QVExcelManager::isAllInOneSheetEnabled() const
{
    return current().allInOneSheet;
}

bool QVExcelManager::isAllInOneSheetAddToRow() const
{
    return current().allInOneSheetAddToRow;
}

#include "xlsx/options/QVExcelManager.h"

#include <atomic>
#include <mutex>

#include "foundation/text/QVString.h"

namespace {

// Creation and destruction happen between conversions on the converter's thread; the lock
// only keeps a stray first use from another thread from creating a second holder.
std::atomic<QVExcelManager*> gSharedManager{nullptr};
std::mutex gSharedManagerMutex;

const QVPDF2ExcelOptions& defaultOptions()
{
    static const QVPDF2ExcelOptions defaults;
    return defaults;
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
    if (manager) {
        return manager;
    }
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
    thousandSeparatorText = new QVString(-1, QVExcelOptionValues::ThousandSeparatorFor(separator));
}

const QVPDF2ExcelOptions& QVExcelManager::current() const
{
    // A holder asked before it was given options answers as for the default record instead
    // of following a null pointer.
    return excelOptions ? *excelOptions : defaultOptions();
}

QVExcelOptionValues QVExcelManager::values() const
{
    QVExcelOptionValues values(current());
    // The separator the holder was given with its options, as the number recognition used it.
    const char* separator = QVString::CharsOf(thousandSeparatorText);
    values.thousandSeparator = separator != nullptr ? separator : "";
    return values;
}

int QVExcelManager::overlapTextOption() const
{
    return current().overlapText;
}

bool QVExcelManager::isNeedValidNumbers() const
{
    return values().needValidNumbers;
}

bool QVExcelManager::isNeedDefaultFontName() const
{
    return values().needDefaultFontName;
}

bool QVExcelManager::isNeedDefaultFontSize() const
{
    return values().needDefaultFontSize;
}

bool QVExcelManager::isNeedDefaultColumnWidth() const
{
    return values().needDefaultColumnWidth;
}

bool QVExcelManager::isNeedDefaultRowHeight() const
{
    return values().needDefaultRowHeight;
}

bool QVExcelManager::isNeedWrapText() const
{
    return values().needWrapText;
}

bool QVExcelManager::isNeedMergeCells() const
{
    return values().needMergeCells;
}

bool QVExcelManager::isSpecialVersion() const
{
    return values().specialVersion;
}

bool QVExcelManager::isNeedCollectFills() const
{
    return values().needCollectFills;
}

bool QVExcelManager::isAllInOneSheetEnabled() const
{
    return current().allInOneSheet;
}

bool QVExcelManager::isAllInOneSheetAddToRow() const
{
    return current().allInOneSheetAddToRow;
}

/*
 * Builds the plain values a list row draws from its item, deciding the status image from the
 * output path, the file on disk and the last error.
 */
#include "app/list/QVSourceTableCellContent.h"

#include <sys/stat.h>

#include "app/items/QVSourceFileItem.h"

namespace {

std::string lastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool existsAt(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not existing.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

} // namespace

QVSourceTableCellContent QVSourceTableCellContent::forItem(QVSourceFileItem& item)
{
    QVSourceTableCellContent content;
    content.sourceIcon = item.sourceFileIcon();
    content.title = lastComponent(item.sourcePath());
    content.info = item.sourceInfo();
    content.outputIcon = item.outputFileIcon();
    content.outputEnabled = item.outputFileIconEnable();
    content.conversionInfo = item.conversionOptions();
    content.statusImage = kQVStatusPendingImage;
    const auto& output = item.outputPath();
    // An empty output path is treated like none: the row stays pending.
    if (output && !output->empty()) {
        content.statusImage = existsAt(*output) && !item.conversionError() ? kQVStatusSuccessImage
                                                                           : kQVStatusFailureImage;
    }
    content.tooltip = content.title;
    // A failed row says why; a finished one what its pages left out.
    if (content.statusImage == kQVStatusFailureImage && item.conversionError()) {
        // An output that is missing without a recorded error also shows as failed, but keeps the
        // file's name as its tooltip.
        content.tooltip = *item.conversionError();
    } else if (content.statusImage == kQVStatusSuccessImage && !item.pageNotes().empty()) {
        content.tooltip += "\n" + item.pageNotes();
    }
    return content;
}

QVSourceTableCellContent QVSourceTableCellContent::resetBeforeConversion(QVSourceFileItem& item)
{
    // The path must be cleared before the content is built, or the row would show the earlier
    // run's result instead of pending.
    item.setOutputPath(std::nullopt);
    return forItem(item);
}

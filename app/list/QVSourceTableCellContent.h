#pragma once
// What one row of the batch list shows of its file: icons, texts and the status image, taken
// from the item each time the row is filled; and the row's conversion display (spinner and
// bar). Plain values, so that the toolkit only draws them.
#include <string>

class QVSourceFileItem;

// The names of the three status images.
inline constexpr const char* kQVStatusPendingImage = "status_pending";
inline constexpr const char* kQVStatusSuccessImage = "status_success";
inline constexpr const char* kQVStatusFailureImage = "status_failure";

struct QVSourceTableCellContent {
    std::string sourceIcon;     // "icon_pdf", or "icon_pdf_pw" for a locked file
    std::string title;          // the file's name
    std::string info;           // "12 Pages, 1.5 MB"
    std::string outputIcon;     // the output format's icon
    bool outputEnabled = false; // the output exists
    std::string conversionInfo; // "All Pages, XLSX, Ready!"
    std::string statusImage;    // one of the three status images
    std::string tooltip;        // the file's name; for a failed row, the failure's message

    // The content of the item as it is now. Pending while the item has no output path;
    // afterwards success only when the output exists and the last run did not fail (an output
    // left from an earlier run does not make a failed run a success, as the status text says).
    static QVSourceTableCellContent forItem(QVSourceFileItem& item);
    // Prepares the item for a new batch (its output path cleared) and answers its content.
    static QVSourceTableCellContent resetBeforeConversion(QVSourceFileItem& item);
};

// A row's conversion display: idle shows the status icon; busy shows the spinner and the bar.
struct QVSourceRowProgress {
    bool busy = false;
    double progress = 0; // percent, 0 to 100
};

#pragma once
// One PDF file of the batch list: its path and password, the cached page count, the settings
// chosen for it (output-format title, page-range type and text), its own conversion options
// filled from the user defaults when it is made, the output path formed when its conversion
// starts and the error of its last conversion; and everything the list rows, the settings pane
// and the conversion manager derive from them.
//
// The password is kept in memory only: it never reaches the settings file, a log or a
// tooltip. Items live on the program's main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/images/QVRGBAPicture.h"

class QVPDFOptions;

class QVSourceFileItem {
public:
    // Items for a path: none when nothing is there; the direct entries of a folder that are
    // not folders, in name order (no recursion; none when it cannot be read); else the file.
    static std::vector<std::unique_ptr<QVSourceFileItem>> CreateSourceItemsOfFileOrDirectoryAtPath(
        const std::string& path);
    // A new item owned by the caller, filled by initDefaults; null when no file is at the path.
    static std::unique_ptr<QVSourceFileItem> initWithPath(const std::string& path);
    ~QVSourceFileItem();
    QVSourceFileItem(const QVSourceFileItem&) = delete;
    QVSourceFileItem& operator=(const QVSourceFileItem&) = delete;

    // Resets the fields and fills a new options record from the user defaults.
    void initDefaults();

    // Keeps the title and stores it as the format of the next item made.
    void setSettings_outputFormat(const std::string& title);
    const std::string& settings_outputFormat() const { return settingsOutputFormat_; }

    // "%0.1f %cB" of the file's size; empty when nothing is at the path.
    static std::string FileSizeAtPath(const std::string& path);
    // The size text of a byte count (K below 1 MiB, M below 1 GiB, else G).
    static std::string SizeString(uint64_t bytes);

    int64_t sourcePages();
    uint64_t fileSize() const;
    std::string fileSizeString() const;
    // "%lu Pages, %@" localized: "12 Pages, 1.5 MB".
    std::string sourceInfo();
    // "icon_pdf_pw" for a locked file, else "icon_pdf".
    std::string sourceFileIcon() const;
    // The 400 x 220 preview: the protected first page with a known password, else the file's
    // thumbnail (icons from resourceFolder).
    QVRGBAPicture sourceFilePreviewIcon(const std::string& resourceFolder) const;
    // "All Pages, XLSX, Ready!"
    std::string conversionOptions() const;
    // The icon name of the output-format title.
    std::string outputFileIcon() const;
    bool outputFileIconEnable() const;
    // The format code of the title; "xlsx" when the title has none.
    std::string outputFileFormat() const;
    // The unique output path for a conversion starting now; stored as outputPath.
    std::string newOutputPath();
    // The 1-based page numbers the settings ask for, in their order, duplicates kept.
    std::vector<int64_t> outputPDFPageIndexs();

    // The page numbers of a range text for a document of pageCount pages (the rules of
    // outputPDFPageIndexs for a custom range).
    static std::vector<int64_t> PageIndexesForRange(const std::string& text, int64_t pageCount);
    // The output folder when the user chose none: the XDG download folder named in the user's
    // user-dirs.dirs, else ~/Downloads; made when missing.
    static std::string DownloadsFolder();

    const std::string& sourcePath() const { return sourcePath_; }
    const std::optional<std::string>& sourcePassword() const { return sourcePassword_; }
    void setSourcePassword(std::optional<std::string> password);
    const std::optional<std::string>& outputPath() const { return outputPath_; }
    void setOutputPath(std::optional<std::string> path) { outputPath_ = std::move(path); }
    int64_t settings_pageRangeType() const { return pageRangeType_; }
    void setSettings_pageRangeType(int64_t type) { pageRangeType_ = type; }
    const std::string& settings_customPageRange() const { return customPageRange_; }
    void setSettings_customPageRange(std::string text) { customPageRange_ = std::move(text); }
    const std::optional<std::string>& conversionError() const { return conversionError_; }
    void setConversionError(std::optional<std::string> error)
    {
        conversionError_ = std::move(error);
    }
    // What the pages of the last conversion told besides their progress (what a page's budget
    // left out, why a page failed), one line each; empty when they told nothing.
    const std::string& pageNotes() const { return pageNotes_; }
    void setPageNotes(std::string notes) { pageNotes_ = std::move(notes); }
    // Owned by the item.
    QVPDFOptions* convertOpts() const { return convertOpts_.get(); }
    // Replaces the options record (the old one is deleted); null is ignored.
    void setConvertOpts(std::unique_ptr<QVPDFOptions> options);

private:
    explicit QVSourceFileItem(std::string path);

    int64_t sourcePages_ = 0;
    std::string sourcePath_;
    std::optional<std::string> sourcePassword_;
    std::optional<std::string> outputPath_;
    std::string settingsOutputFormat_;
    int64_t pageRangeType_ = 0;
    std::string customPageRange_;
    std::optional<std::string> conversionError_;
    std::string pageNotes_;
    std::unique_ptr<QVPDFOptions> convertOpts_;
};

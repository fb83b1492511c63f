/*
 * Holds one input file of a conversion and derives its texts, icons, preview and output path from
 * it. Items come from initWithPath, directly or for each file of a folder, and initDefaults loads
 * the stored settings into a fresh options record. The chosen format title then drives the rest:
 * outputFileFormat turns it into a code, which conversionOptions shows and newOutputPath puts into
 * the file name. The path formed there and the conversion error together decide the status text.
 * The page count is read from the document when first needed and kept once it is above zero.
 */
#include "app/items/QVSourceFileItem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/images/QVImagePreview.h"
#include "app/items/QVCPDFUtilities.h"
#include "app/tables/QVOCRTesseractSettings.h"
#include "app/tables/QVPDFConversionSettings.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"

namespace {

// The preview the settings pane asks for, in points.
constexpr double kPreviewWidth = 400;
constexpr double kPreviewHeight = 220;

// Folders count as well as files: conversionOptions and outputFileIconEnable rely on this for
// formats whose output is a folder. Links are followed, so a dangling link counts as missing.
bool existsAt(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::string lowercased(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string uppercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The last component without its last extension (a leading dot starts none).
std::string stemOfPath(const std::string& path)
{
    // Without a slash the whole path is the name. Only the last extension goes: "/docs/a.b.pdf"
    // gives "a.b".
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

// Codes whose output is a folder of files: the name takes "_code" instead of ".code".
bool isFolderOutputCode(const std::string& code)
{
    static const char* const kCodes[] = {"csv",    "htm",  "html", "element", "elements", "image",
                                         "images", "jpg",  "jpeg", "png",     "bmp",      "gif",
                                         "tif",    "tiff", "tga",  "jp2"};
    for (const char* c : kCodes) {
        if (code == c) {
            return true;
        }
    }
    return false;
}

} // namespace

QVSourceFileItem::QVSourceFileItem(std::string path) : sourcePath_(std::move(path))
{ }

QVSourceFileItem::~QVSourceFileItem()
{
    // The password leaves memory with the item.
    if (sourcePassword_) {
        std::fill(sourcePassword_->begin(), sourcePassword_->end(), '\0');
    }
}

std::vector<std::unique_ptr<QVSourceFileItem>>
QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(const std::string& path)
{
    std::vector<std::unique_ptr<QVSourceFileItem>> items;
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        return items;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (auto item = initWithPath(path)) {
            items.push_back(std::move(item));
        }
        return items;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return items;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    // readdir's order is the file system's; the file manager lists by name.
    std::sort(names.begin(), names.end());
    const std::string folder = path.back() == '/' ? path : path + "/";
    for (const std::string& name : names) {
        const std::string full = folder + name;
        // stat follows links, so a link to a folder is skipped like a folder, and a dangling link
        // or an entry that vanished since the listing is left out.
        if (stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            if (auto item = initWithPath(full)) {
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

std::unique_ptr<QVSourceFileItem> QVSourceFileItem::initWithPath(const std::string& path)
{
    if (!existsAt(path)) {
        return nullptr;
    }
    std::unique_ptr<QVSourceFileItem> item(new QVSourceFileItem(path));
    item->initDefaults();
    return item;
}

// Refusing null keeps convertOpts() usable after initDefaults has run. A pointer taken from
// convertOpts() before a replacement dangles afterwards, since the old record is deleted.
void QVSourceFileItem::setConvertOpts(std::unique_ptr<QVPDFOptions> options)
{
    if (options) {
        convertOpts_ = std::move(options);
    }
}

void QVSourceFileItem::initDefaults()
{
    sourcePages_ = 0;
    outputPath_.reset();
    conversionError_.reset();
    // Goes through the setter, so making an item also writes the title it just read, or the
    // default title, back to the settings store.
    setSettings_outputFormat(
        QVCUtilities::stringValueForKey(kQVKeyOutputFormat, std::string(kQVDefaultOutputFormat))
            .value_or(kQVDefaultOutputFormat));
    // Type 0 means every page; the text beside it is only a label until the type becomes 1.
    pageRangeType_ = 0;
    customPageRange_ = qv_sharedLocalized("All Pages");
    convertOpts_ = std::make_unique<QVPDFOptions>();

    QVPDF2WordOptions* word = convertOpts_->wordOptions;
    word->isMergeParagraphs =
        QVCUtilities::boolValueForKey(kQVKeyWordMergeParagraphs, kQVDefaultWordMergeParagraphs);
    word->isTrimmingBlankSpaceCharacters =
        QVCUtilities::boolValueForKey(kQVKeyWordTrimBlankSpace, kQVDefaultWordTrimBlankSpace);
    word->enableShapeToImage =
        QVCUtilities::boolValueForKey(kQVKeyWordShapeToImage, kQVDefaultWordShapeToImage);
    word->enableMergeIntersectImages = QVCUtilities::boolValueForKey(
        kQVKeyWordMergeIntersectImages, kQVDefaultWordMergeIntersectImages);

    QVPDF2ExcelOptions* excel = convertOpts_->excelOptions;
    excel->formatStyle =
        QVCUtilities::intValueForKey(kQVKeyExcelFormatStyle, kQVDefaultExcelFormatStyle);
    excel->thousandSeparator = QVCUtilities::intValueForKey(kQVKeyExcelThousandSeparator,
                                                            kQVDefaultExcelThousandSeparator);
    excel->overlapText =
        QVCUtilities::intValueForKey(kQVKeyExcelOverlapText, kQVDefaultExcelOverlapText);
    excel->allInOneSheet =
        QVCUtilities::boolValueForKey(kQVKeyExcelIsEachPageSheet, kQVDefaultExcelIsEachPageSheet);
    excel->allInOneSheetAddToRow = QVCUtilities::boolValueForKey(
        kQVKeyExcelAllInOneSheetAddToRow, kQVDefaultExcelAllInOneSheetAddToRow);

    QVPDF2ImageOptions* image = convertOpts_->imageOptions;
    image->formatIndex = QVCUtilities::intValueForKey(kQVKeyImageFormat, kQVDefaultImageFormat);
    image->dpi = QVCUtilities::intValueForKey(kQVKeyImageDPI, kQVDefaultImageDPI);
    image->quality = QVCUtilities::floatValueForKey(kQVKeyImageQuality, kQVDefaultImageQuality);

    word->htmlLayoutMode =
        QVCUtilities::intValueForKey(kQVKeyHTMLLayoutMode, kQVDefaultHTMLLayoutMode);
    word->htmlNavigationBar =
        QVCUtilities::intValueForKey(kQVKeyHTMLNavigationBar, kQVDefaultHTMLNavigationBar);
    word->htmlMergeResource =
        QVCUtilities::intValueForKey(kQVKeyHTMLMergeResource, kQVDefaultHTMLMergeResource);
    word->htmlTextFlowParagraph =
        QVCUtilities::intValueForKey(kQVKeyHTMLTextflowParagraph, kQVDefaultHTMLTextflowParagraph);

    convertOpts_->ocrEnabled =
        QVCUtilities::boolValueForKey(kQVKeyOCREnabled, kQVDefaultOCREnabled);

    QVPDFOCROptions* ocr = convertOpts_->ocrOptions;
    const std::string languages =
        QVOCRTesseractSettings::ReadSavedLanguage(QVSettingsStore::standard());
    // sizeof must see an array here: if the field became a pointer, it would give the pointer's
    // size instead of the capacity. snprintf cuts a longer text and still ends it with a zero
    // byte.
    std::snprintf(ocr->language, sizeof ocr->language, "%s", languages.c_str());
    ocr->dpi = QVCUtilities::intValueForKey(kQVKeyOCRImageDPI, kQVDefaultOCRImageDPI);
    ocr->preprocessing =
        QVCUtilities::boolValueForKey(kQVKeyOCRPreprocessing, kQVDefaultOCRPreprocessing) ? 1 : 0;
    ocr->minConfidence = 10.0f;
}

// The title is written to the shared store at once, so the last change on any item becomes the
// starting format of items made later; items that already exist keep theirs.
void QVSourceFileItem::setSettings_outputFormat(const std::string& title)
{
    settingsOutputFormat_ = title;
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kQVKeyOutputFormat, title);
    store.synchronize();
}

void QVSourceFileItem::setSourcePassword(std::optional<std::string> password)
{
    // The old characters are overwritten while this object still holds them; after the move
    // assignment their buffer may already be released. The cached page count is left as it is.
    if (sourcePassword_) {
        std::fill(sourcePassword_->begin(), sourcePassword_->end(), '\0');
    }
    sourcePassword_ = std::move(password);
}

std::string QVSourceFileItem::SizeString(uint64_t bytes)
{
    constexpr uint64_t kMiB = 1048576;
    constexpr uint64_t kGiB = 1073741824;
    const uint64_t kib = bytes / 1024;
    double value = 0;
    char letter = 'K';
    if (bytes < kMiB) {
        value = double(kib);
    } else if (bytes < kGiB) {
        value = double(kib) / 1024.0;
        letter = 'M';
    } else {
        value = double(kib) / 1048576.0;
        letter = 'G';
    }
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f %cB", value, letter);
    return text;
}

std::string QVSourceFileItem::FileSizeAtPath(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        return std::string();
    }
    return SizeString(uint64_t(st.st_size));
}

// A missing file counts as 0 bytes, so fileSizeString answers "0.0 KB" where FileSizeAtPath
// answers an empty text.
uint64_t QVSourceFileItem::fileSize() const
{
    struct stat st;
    if (sourcePath_.empty() || stat(sourcePath_.c_str(), &st) != 0) {
        return 0;
    }
    return uint64_t(st.st_size);
}

std::string QVSourceFileItem::fileSizeString() const
{
    return SizeString(fileSize());
}

// Opens the document with the current password on the first call and keeps a positive count. A
// failed open leaves 0, so the next call tries again, for example after setSourcePassword has
// supplied the right one.
int64_t QVSourceFileItem::sourcePages()
{
    if (sourcePages_ > 0) {
        return sourcePages_;
    }
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(sourcePath_, sourcePassword_);
    if (document) {
        sourcePages_ = document->pageCount();
    }
    return sourcePages_;
}

std::string QVSourceFileItem::sourceInfo()
{
    const std::string format = qv_sharedLocalized("%lu Pages, %@");
    // The localized format carries one number and one text; fill them in order.
    std::string out;
    const std::string pages = std::to_string(sourcePages());
    const std::string size = fileSizeString();
    // %@ is no printf conversion, so the format is scanned by hand. Each placeholder is matched by
    // its text, so a translation may put the size before the pages. The loop's own ++i adds the
    // last step: i += 2 passes the three characters of %lu.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 3, "%lu") == 0) {
            out += pages;
            i += 2;
        } else if (format.compare(i, 2, "%@") == 0) {
            out += size;
            i += 1;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string QVSourceFileItem::sourceFileIcon() const
{
    return QVCPDFUtilities::isPDFDocumentLockedAtPath(sourcePath_) ? "icon_pdf_pw" : "icon_pdf";
}

QVRGBAPicture QVSourceFileItem::sourceFilePreviewIcon(const std::string& resourceFolder) const
{
    const std::string lower = lowercased(sourcePath_);
    // The length test comes first because size() - 3 would wrap around for a shorter path.
    const bool isPDF = lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "pdf") == 0;
    if (isPDF && sourcePassword_ && !sourcePassword_->empty()) {
        return QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(
            sourcePath_, sourcePassword_, kPreviewWidth, kPreviewHeight);
    }
    return QVImagePreview::imageWithPreviewOfFileAtPath(sourcePath_, kPreviewWidth, kPreviewHeight,
                                                        false, resourceFolder);
}

std::string QVSourceFileItem::conversionOptions() const
{
    const std::string pages =
        pageRangeType_ == 1 ? customPageRange_ : qv_sharedLocalized("All Pages");
    std::string status;
    // No output path means no conversion has started. Otherwise success needs both no recorded
    // error and an output that exists now, so a result deleted later shows as Failed.
    if (!outputPath_ || outputPath_->empty()) {
        status = qv_sharedLocalized("Ready");
    } else if (!conversionError_ && existsAt(*outputPath_)) {
        // An output left from an earlier run does not make a failed conversion a success.
        status = qv_sharedLocalized("Success");
    } else {
        status = qv_sharedLocalized("Failed");
    }
    return pages + ", " + uppercased(outputFileFormat()) + ", " + status + "!";
}

std::string QVSourceFileItem::outputFileIcon() const
{
    const auto icons = QVPDFConversionSettings::FormatIconDictionary();
    const auto found = icons.find(settingsOutputFormat_);
    return found != icons.end() ? found->second : std::string();
}

bool QVSourceFileItem::outputFileIconEnable() const
{
    return outputPath_ && existsAt(*outputPath_);
}

std::string QVSourceFileItem::outputFileFormat() const
{
    const auto codes = QVPDFConversionSettings::FormatTypeDictionary();
    const auto found = codes.find(settingsOutputFormat_);
    // An unknown title and a title with an empty code share the fallback, so newOutputPath has an
    // extension to use.
    if (found == codes.end() || found->second.empty()) {
        return "xlsx";
    }
    return found->second;
}

// Stores its answer in outputPath_, which moves conversionOptions past Ready, so it belongs at the
// start of a conversion and not in code that only displays the item.
std::string QVSourceFileItem::newOutputPath()
{
    std::string folder = QVSandBoxUtilities::UserSelectedOutputURLBookmark();
    if (!folder.empty()) {
        QVSandBoxUtilities::startAccessingUserSelectedOutputURLBookmark();
    } else {
        folder = DownloadsFolder();
    }
    const std::string code = lowercased(outputFileFormat());
    const std::string stem = stemOfPath(sourcePath_);
    // For "/in/report.pdf" the code csv gives "report_csv", a folder, and docx gives
    // "report.docx".
    const std::string name = isFolderOutputCode(code) ? stem + "_" + code : stem + "." + code;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    outputPath_ = QVCUtilities::getNewPathby(folder + name);
    return *outputPath_;
}

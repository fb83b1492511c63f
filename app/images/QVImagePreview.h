#pragma once
// The pictures the settings pane shows for a listed file: the first page of a PDF drawn with
// its password through the renderer's one entry (PageRenderer::renderToBuffer), a thumbnail of an image file through the
// foundation's raster readers, or else the type icon of the file. Page capture at a resolution
// for the program's own page pictures. Everything runs on the caller's thread and answers an
// empty picture on any failure; passwords are used for the open only and never kept.
#include <optional>
#include <string>

#include "app/images/QVRGBAPicture.h"
#include "imaging/render/PageRenderBuffer.h"

class Page;

class QVImagePreview {
public:
    QVImagePreview() = delete;

    // Largest picture made here (width x height x 4 bytes): the limit pages are drawn under, so
    // that a page picture and the picture it is placed in are refused alike.
    static constexpr unsigned long long kMaxPictureBytes = kMaxPageRenderBytes;

    // The first page of the PDF at path, scaled by min(W / w, H / h) of its turned crop box
    // w x h, on white; pixel size truncated, point size not. An encrypted file must be unlocked
    // by the password (as owner's or user's); a file without encryption is drawn whatever the
    // password. Empty for a size or box that is zero, negative or not finite.
    static QVRGBAPicture imageWithPreviewForPasswordProtectedPDFAtURL(
        const std::string& path, const std::optional<std::string>& withPassword, double width,
        double height);

    // A thumbnail of the file within width x height: an image file the raster readers load,
    // scaled down to fit (never up); else, with asIcon or for any other file, the icon that
    // QVCUtilities::IconNameForURLPath names in resourceFolder, fitted the same way. Empty when
    // neither can be loaded.
    static QVRGBAPicture imageWithPreviewOfFileAtPath(const std::string& path, double width,
                                                      double height, bool asIcon,
                                                      const std::string& resourceFolder);
    // The same for a file URL ("file:///a%20b.png") or an absolute path, through
    // QVSandBoxUtilities::pathOfURL; empty for nothing or anything that is not a file URL.
    static QVRGBAPicture imageWithPreviewOfFileAtFileURL(const std::string& url, double width,
                                                         double height, bool asIcon,
                                                         const std::string& resourceFolder);

    // The page drawn at a resolution of dpiX x dpiY: the turned crop box (the media box when
    // there is none) x dpi / 72 gives the pixels, truncated, as PageRenderer::pixelSize counts
    // them; white below the page. Unequal resolutions are drawn at the larger one and the other
    // side resampled (nearest sample). Empty where the renderer refuses the page at the larger
    // resolution.
    static QVRGBAPicture capturePage(Page* page, double dpiX, double dpiY);

    // The page placed in a width x height picture (the turned page size when both are 0) by
    // scaling (0 proportionally, 1 to fill, 2 its own size) and alignment (0 centre, 1 top,
    // 2 top left, 3 top right, 4 left, 5 bottom, 6 bottom left, 7 bottom right, 8 right);
    // the page area is opaque white below the page, as every page picture; the rest of the
    // picture is transparent. With sizeToFit the picture is cut to the page area. A page
    // stretched unevenly is drawn at its larger scale and resampled. Empty for an unusable size
    // or page.
    static QVRGBAPicture capturePDFDocument(Page* page, double width, double height, int scaling,
                                            int alignment, bool sizeToFit);

    // Page n (from 1) of the file opened with the password (nothing or "" for none), fitted
    // into width x height (the turned page size when both are 0) proportionally and centred,
    // on white, cropped to the page: the capture the item previews and the batch list use.
    static QVRGBAPicture capturePDFDocument(const std::string& path,
                                            const std::optional<std::string>& withPassword,
                                            int atPage, double width, double height);

    // The image file at path through the foundation's readers (PNG, JPEG, BMP, TIFF); empty
    // for a folder, a missing file or anything they cannot read.
    static QVRGBAPicture initImageAtPath(const std::string& path);
    // Whether something that is not a folder is at path and loads as an image.
    static bool isImageDocumentValidAtPath(const std::string& path);

    // The picture scaled (nearest sample) to width x height pixels; empty when either is not
    // above 0 or the result would pass kMaxPictureBytes.
    static QVRGBAPicture scaledPicture(const QVRGBAPicture& picture, int width, int height);
};

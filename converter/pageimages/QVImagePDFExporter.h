#pragma once
// The page-image output: every requested page rendered into one image file (JPEG, PNG, BMP, GIF,
// TIFF, TGA or JPEG 2000) in the destination folder, "<prefix>_P<ordinal>.<FORMAT>", optionally
// packed into one zip archive at the end. Format, resolution, quality, name prefix and zip choice
// come from the request's image options; the output-format code only chose this exporter.
//
// Threads: convertPDFPage runs on up to 16 page workers at once, each with its own page and its
// own file name (distinct ordinals); they share only the destination folder and the list of
// files written, guarded by one mutex. convertPDFBegin and convertPDFEnd run on the conversion
// thread.
//
// Outcome of a run:
// - A failed page logs why and fails alone; the run goes on. A page drawn without an image that
//   did not decode is written and fails with a message naming the image (the page's event).
// - A run that wrote no image at all (a resolution of 0, every page failed) fails with a message;
//   when the renderer refused a page (too large at the resolution), its reason for the first
//   such page follows.
// - The images are written into the run's build folder, which becomes the destination whole at
//   the end, replacing an earlier page-image output there (QVFolderPDFExporter); a folder that
//   holds anything else refuses the run.
// - A cancelled or failed run deletes its build folder: the destination stays as it was.
// - With zipping, the build folder is deleted only once the archive is written; a failed
//   archive keeps the images as a folder at the destination and fails the run with a message.
#include <atomic>
#include <mutex>
#include <string>

#include "converter/base/exporters/QVFolderPDFExporter.h"
#include "foundation/images/QVImageFileWriter.h"

class QVImagePDFExporter : public QVFolderPDFExporter {
public:
    QVImagePDFExporter() = default;
    ~QVImagePDFExporter() override = default;

    // Keeps the format and destination (both required), refuses a destination that is not an
    // earlier page-image output and makes the build folder.
    void convertPDFBegin(QVString* outputFormat, QVString* destPath, int pageCount) override;
    // Renders and writes one page; true when its image file is complete.
    bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                        std::atomic<bool>* cancelFlag, bool isOnlyText) override;
    // Puts the folder in place, or packs it when asked (zipOutput); 0 when the output stands.
    int convertPDFEnd(QVPDFInfo* info) override;

    // The image format of formatIndex, as the options name it: 0 JPEG, 1 PNG, 2 BMP, 3 GIF,
    // 4 TIFF, 5 TGA, 6 JP2; any other index is JPEG. *extension receives the format's name,
    // which is also the file extension ("JPEG", "PNG", ...); static text.
    static QVImageFileType FormatForIndex(int formatIndex, const char** extension);
    // The quality handed to the writer: `quality` when above 0 (at most 1), else 1.
    static float WriterQuality(float quality);
    // "<folder>/<prefix>_P<ordinal, 5 digits>.<extension>".
    static std::string PageImagePath(const char* folder, const char* prefix, int ordinal,
                                     const char* extension);
    // Whether name is one PageImagePath gives, whatever the prefix: "<prefix>_P", at least five
    // digits, "." and a format's name (an earlier run's file, when a folder is replaced).
    static bool IsPageImageName(const std::string& name);

private:
    // Keeps the renderer's reason for the page of the lowest ordinal it refused.
    void noteRefusal(int ordinal, const std::string& reason);

    std::mutex refusalMutex_;
    int refusalOrdinal_ = 0; // guarded by refusalMutex_
    std::string refusal_;    // guarded by refusalMutex_
};

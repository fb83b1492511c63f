#pragma once
// The toolkit-free parts of sending a file to a printer: choosing a printer's paper that fits
// a wanted size and margins, and the MIME type of a file to print. The printing itself is left
// to the desktop's print dialog.
#include <optional>
#include <string>
#include <vector>

struct QVPaperMargins {
    double top = 0, left = 0, bottom = 0, right = 0;
};

struct QVPaper {
    std::string name;
    double width = 0, height = 0; // points
    QVPaperMargins margins;
};

// The index of the first paper whose width and height each differ by less than 2 points from
// the wanted ones and, unless skipMargin, whose four margins do too; the media name is not
// compared. None when no paper fits.
std::optional<size_t> FindMatchPaper(const std::vector<QVPaper>& papers,
                                     const std::string& mediaName, const QVPaperMargins& margins,
                                     double height, double width, bool skipMargin);

// The MIME type for a lower-cased extension (txt, rtf, html, urf, png, jpg, jpeg, gif, tiff,
// ps, pdf: the standard type of each); none for another or an empty one.
std::optional<std::string> MimeTypeForExtension(const std::string& extension);

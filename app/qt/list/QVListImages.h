#pragma once
// The program's own images by name ("icon_pdf", "status_success", "btn-convert" ...), read once
// from the folder "gridmason-images" beside the program and kept. A missing image is a null
// pixmap. Main thread only.
#include <QPixmap>
#include <QString>

class QVListImages {
public:
    QVListImages() = delete;
    // The image named name (without ".png"); null when there is none.
    static QPixmap image(const QString& name);
    // The folder images are read from; tests point it at the build's copy. Clears the cache.
    static void setFolder(const QString& folder);
    static QString folder();
};

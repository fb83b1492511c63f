/*
 * Loads images by name through a cache that lives as long as the process. Both the folder and the
 * cache are function-local statics, created on first use.
 */
#include "app/qt/list/QVListImages.h"

#include <QCoreApplication>
#include <QHash>

namespace {

QString& folderSetting()
{
    static QString folder;
    return folder;
}

QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> images;
    return images;
}

} // namespace

QString QVListImages::folder()
{
    // An empty setting means the default folder, so setFolder() with an empty string goes back to
    // it.
    if (folderSetting().isEmpty()) {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/gridmason-images");
    }
    return folderSetting();
}

void QVListImages::setFolder(const QString& folder)
{
    folderSetting() = folder;
    // Entries are keyed by name alone, so images of the old folder would otherwise still be
    // served.
    cache().clear();
}

QPixmap QVListImages::image(const QString& name)
{
    // Only plain names: an image name never reaches outside the folder.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))) {
            return QPixmap();
        }
    }
    auto found = cache().constFind(name);
    if (found != cache().constEnd()) {
        return *found;
    }
    QPixmap pixmap;
    if (!name.isEmpty()) {
        pixmap.load(folder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Failures are kept too: a missing file is not looked for again until setFolder() clears the
    // cache.
    cache().insert(name, pixmap);
    return pixmap;
}

// Loaded into Gridmason by the desktop test (QT_QPA_GENERIC_PLUGINS=widgetprobe:FILE): FILE
// keeps, in screen pixels, where every shown widget that has an object name is, and where each
// row of a named list is. The test clicks a control by its name, as a user would, wherever the
// fonts and the layout put it.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QGenericPlugin>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Well under the test's pause after each step, so a step finds the layout it left.
constexpr int kIntervalMilliseconds = 100;
// A list's rows written at most: the test lists a few files.
constexpr int kMostRows = 100;

class QVWidgetProbe : public QObject {
public:
    explicit QVWidgetProbe(const QString& path) : path_(path)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { write(); });
        timer->start(kIntervalMilliseconds);
    }

private:
    // One line "NAME X Y WIDTH HEIGHT" (the name may hold blanks); a list's rows as "NAME[ROW]".
    static void addLine(QByteArray* out, const QString& name, const QWidget* widget,
                        const QRect& local)
    {
        // Screen pixels: the window's own coordinates times its scale (1 at 96 dpi).
        const qreal scale = widget->devicePixelRatioF();
        const QPoint origin = widget->mapToGlobal(local.topLeft());
        out->append(name.toUtf8() + ' ');
        out->append(QByteArray::number(qRound(origin.x() * scale)) + ' ' +
                    QByteArray::number(qRound(origin.y() * scale)) + ' ' +
                    QByteArray::number(qRound(local.width() * scale)) + ' ' +
                    QByteArray::number(qRound(local.height() * scale)) + '\n');
    }

    static void addRows(QByteArray* out, const QString& name, const QAbstractItemView* view)
    {
        const QAbstractItemModel* model = view->model();
        if (model == nullptr) {
            return;
        }
        const int rows = std::min(model->rowCount(view->rootIndex()), kMostRows);
        const int columns = model->columnCount(view->rootIndex());
        for (int row = 0; row < rows; ++row) {
            QRect whole;
            for (int column = 0; column < columns; ++column) {
                whole |= view->visualRect(model->index(row, column, view->rootIndex()));
            }
            whole &= view->viewport()->rect();
            if (!whole.isEmpty()) {
                addLine(out, name + QLatin1Char('[') + QString::number(row) + QLatin1Char(']'),
                        view->viewport(), whole);
            }
        }
    }

    void write()
    {
        QByteArray text;
        for (const QWidget* widget : QApplication::allWidgets()) {
            const QString name = widget->objectName();
            if (name.isEmpty() || !widget->isVisible()) {
                continue;
            }
            addLine(&text, name, widget, widget->rect());
            if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
                addRows(&text, name, view);
            }
        }
        if (text == written_) {
            return;
        }
        // Whole or not at all: the test reads it at any moment.
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) {
            written_ = text;
        }
    }

    QString path_;
    QByteArray written_;
};

class QVWidgetProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widgetprobe.json")

public:
    // Owned by the application, which deletes its generic plugins' objects when it ends. The
    // text after "widgetprobe:" in QT_QPA_GENERIC_PLUGINS is the file the probe writes.
    QObject* create(const QString& key, const QString& reportPath) override
    {
        if (key.compare(QLatin1String("widgetprobe"), Qt::CaseInsensitive) != 0 ||
            reportPath.isEmpty()) {
            return nullptr;
        }
        return new QVWidgetProbe(reportPath);
    }
};

} // namespace

#include "QVWidgetProbe.moc"

#pragma once
// The Qt view of one option panel: the layout named by the panel's interfaceName (spreadsheet,
// word-processing, HTML, page images, elements, OCR) with a Done button, bound to the panel
// when made (which loads the panel) and unbound when destroyed. The panel must outlive it.
#include <QWidget>

#include "app/qt/settings/QVQtControlSet.h"

class QVPDFConversionSettings;

class QVQtOptionPanel : public QWidget, public QVQtControlsViewOf<QVControlsView> {
public:
    QVQtOptionPanel(QVPDFConversionSettings& panel, QWidget* parent = nullptr);
    ~QVQtOptionPanel() override;

    QVPDFConversionSettings& panel() const { return panel_; }

private:
    QVPDFConversionSettings& panel_;
};

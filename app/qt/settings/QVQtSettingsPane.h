#pragma once
// The settings pane as Qt widgets: the selected file's preview, format, page range, OCR switch
// and language, the output folder, the window-modal option sheet holding one panel at a time,
// and window-modal folder dialogs. It owns its controller (and with it the six panels).
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "app/qt/settings/QVQtControlSet.h"
#include "app/settings/QVSettingsViewController.h"

class QDialog;
class QToolButton;
class QVQtOptionPanel;

class QVQtSettingsPane : public QWidget, public QVQtControlsViewOf<QVSettingsViewControllerView> {
public:
    explicit QVQtSettingsPane(QWidget* parent = nullptr);
    ~QVQtSettingsPane() override;

    // A new pane filling host (the main window's settingsPane()); owned by host.
    static QVQtSettingsPane* installIn(QWidget* host);

    QVSettingsViewController& controller() const { return *controller_; }
    // Folder dialogs of the desktop's own kind (the default) or Qt's widgets (tests).
    void setUseNativeDialogs(bool native) { nativeDialogs_ = native; }
    // The option sheet and the view made for a panel (null before its first sheet); owned here.
    QDialog* sheet() const { return sheet_; }
    QVQtOptionPanel* panelView(const std::string& interfaceName) const;

    void setPreviewPicture(const QVRGBAPicture& picture) override;
    void setPreviewImageNamed(const std::string& name) override;
    void placePanelInSheet(QVPDFConversionSettings& panel) override;
    void beginSheet() override;
    void endSheet(QVPDFConversionSettings& panel) override;
    void runFolderPanel(const QVFolderPanelRequest& request,
                        std::function<void(bool ok, const std::string& url)> completion) override;

private:
    void buildLayout();

    std::unique_ptr<QVSettingsViewController> controller_;
    QDialog* sheet_ = nullptr;
    QToolButton* preview_ = nullptr;
    std::map<std::string, QVQtOptionPanel*> panels_;
    QVQtOptionPanel* shown_ = nullptr;
    bool nativeDialogs_ = true;
};

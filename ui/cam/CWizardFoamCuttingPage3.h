#pragma once
// Page 3 (551) of the foam-cutting wizard: one cutting path per nested foam
// block, made, edited and written as in the simple cut. The work is done by
// CFoamWizardPaths; every control's object name is "ctl" + its number.

#include "ui/cam/CutDialogParts.h"
#include "ui/framework/CContextPropertySheet.h"

#include <filesystem>
#include <functional>
#include <string>

class CChildCadViewer2;
class CFoamWizard;
class CFoamWizardPaths;
class IniFilePath;
class QComboBox;
class QMenu;

class CWizardFoamCuttingPage3 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 551;
    // The page works on the wizard's data and settings; setButtons sets the
    // sheet's Back, Next and Finish.
    using WizardButtons = std::function<void(bool back, bool next, bool finish)>;
    CWizardFoamCuttingPage3(CFoamWizard& data, const IniFilePath& store, WizardButtons setButtons);
    ~CWizardFoamCuttingPage3() override;

    CFoamWizardPaths& Paths();
    CChildCadViewer2* Preview() const { return m_preview; }
    QMenu* ExportMenu() const { return m_menus.exportMenu; }
    QMenu* CustomizeMenu() const { return m_menus.customizeMenu; }

    // Where the G-code for the selected application goes (empty: cancelled);
    // by default the reporter's save dialog.
    std::function<std::string(const std::string& proposed, const std::string& filter)> chooseSaveFile;
    // Starts the outside program with a written file; by default the controller starters.
    std::function<void(const std::filesystem::path& file, int application)> runApplication;

    void OnSetActive();
    void OnKillActive();
    void OnSelectBlock();
    void OnGridCut();
    void ReadControls();
    void ShowValues();
    void UpdateControls();
    void OnCreateCutPath();
    void OnEditMode();
    void OnMarkerMoved();
    void OnUndo();
    void OnRedo();
    void OnSettings();
    void OnWriteApplicationFile();
    void OnRunApplication();

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ShowPreview(bool fit);
    void ShowHomePoint();

    CFoamWizard& m_data;
    const IniFilePath& m_store;
    WizardButtons m_setButtons;
    HiddenVertexNumbers m_vertexNumbers;
    CChildCadViewer2* m_preview = nullptr;
    QComboBox* m_block = nullptr;
    SimpleCutControls m_controls;
    QComboBox* m_application = nullptr;
    CutPathMenus m_menus;
};

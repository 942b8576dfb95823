#pragma once
// "Mill Stl Part" (610): one STL part milled on a lathe-type milling machine.
// The user opens a ".pstl" or takes the first STL part of a ".spt", sets the
// part's milling options and the stack's milling settings, computes the paths
// (progress, Cancel, questions), looks at the part and the tool path in 3D,
// adjusts the milling G-code format and writes the G-code file, or saves the
// stack. The dialog owns its stack, which holds at most one STL entry. The
// controls are filled whether or not 3D can be shown. Every control's object
// name is "ctl" + its number.

#include "ui/framework/CContextDialog.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CDati3DView;
class CMillingJob;
class CStlPart;
class CStackedParts;
class CStackedPartsScene;
class CStacked3DPanel;
class CStackedPartEntry;

class CDialMillStlPart : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 610;
    // The scene group of the tool path.
    static constexpr const char* kPathsGroup = "Paths";

    explicit CDialMillStlPart(QWidget* parent = nullptr);
    ~CDialMillStlPart() override;

    CStackedParts& Stack() const { return *m_stack; }
    CMillingJob& Job() { return *m_job; }
    CDati3DView& Scene() { return *m_scene; }
    CStacked3DPanel* Panel() const { return m_panel; }

    // --- the commands (also for the buttons) --------------------------------------------------------
    void OnOpenFile();
    // The STL part dialog on a part, true on OK; installed by the application.
    static std::function<bool(CStlPart& part, QWidget* parent)>& EditStlPort();
    // A new part, or the part changed, in the STL part dialog.
    void OnNewPart();
    void OnModifyPart();
    virtual void OnApplyToPart();
    void OnCreateMillingPath();
    void OnCreateGCode();
    void OnSave();
    void OnTestStl();
    virtual void UpdateEnabling();
    void UpdatePreviewVisibility();
    // The path and the part in the scene again.
    void BuildPathPreview();
    void RebuildPreview();
    // The parts in the machine's frame, as they are milled: each turned a
    // quarter turn about Y (so that it lies along X), half a turn about X more
    // when milled from the top, and moved by the working X and Z offsets; the
    // scene's extents likewise; then the view from the side (XZ).
    void PlacePartsPreview();

protected:
    // A dialog of another template on the opener's stack (not owned).
    CDialMillStlPart(int templateId, CStackedParts* stack, QWidget* parent);
    void OnInitDialog() override;
    // The entry whose options the controls show: the only one here.
    virtual CStackedPartEntry* SelectedEntry() const;
    virtual void PartToControls();
    void SettingsToControls();
    void ControlsToSettings();
    // The selected entry's options shared with the milling finishing of a stack.
    void EntryToControls(const CStackedPartEntry* e);
    void ControlsToEntry(CStackedPartEntry& e);

    QLayout* m_partOptions = nullptr;  // the form of the entry's options
    bool m_pathsValid = false;

private:
    void SaveMillingSettings();
    bool OpenStl(const std::string& path);
    bool OpenStack(const std::string& path);

    std::unique_ptr<CStackedParts> m_ownStack;
    CStackedParts* m_stack = nullptr;
    std::unique_ptr<CMillingJob> m_job;
    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CStackedPartsScene> m_partsScene;
    CStacked3DPanel* m_panel = nullptr;
    // The paths were computed and have not been invalidated, with this tool and accuracy.
    double m_lastToolDiameter = -1.0;
    int m_lastAccuracy = -1;
    std::string m_fileName;
};

// The dialog on an empty stack (the application's command).
void RunMillStlPartDialog(QWidget* parent);
// The dialog on a stack of a copy of part, named after its file (the STL part dialog's "Mill").
void RunMillStlPartForPart(QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile);
// The milling G-code format dialog (609) of the lathe.
void RunGCodeMillSettings(QWidget* parent);

#pragma once
// "Cut Tapered Parts" (556): the wizard that turns tapered parts into a cut.
// Page 1 (557) lists the project's parts, adds them from the archive or
// loads a saved project, changes the selected parts and places them on the
// foam block; page 2 (558) sets the kerf and path rules and creates the
// cutting path; the grid page (683) repeats the placed parts in columns and
// rows; page 3 (560) places the block between the towers and tests the
// carriages' paths against the machine; the last page (569) writes the
// machine files and saves the project, and Finish keeps the project's
// settings. The project is CParts3D; every control's object name is "ctl" +
// its number.

#include "ui/cam/CutDialogParts.h"
#include "ui/framework/CContextPropertySheet.h"

#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <vector>

class CCadDrawing;
class CCurve;
class CChildCadViewer;
class CChildCadViewer5;
struct PathMarker;
class CEditInt;
class CEditIntPositive;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class CDati3DView;
class QLabel;
class CParts3D;
enum class PartTransform;
class CCutParts3DSheet;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Page 1 (557): the parts and their placement.
class CCutParts3DPage1 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 557;
    static constexpr int kAddPartsId = 2350;
    static constexpr int kRemovePartsId = 2351;
    static constexpr int kSwapId = 2328;
    static constexpr int kInvertId = 2330;
    static constexpr int kMirrorVerticalId = 2331;
    static constexpr int kMirrorHorizontalId = 2332;
    static constexpr int kRotateId = 2329;
    static constexpr int kScaleId = 2260;
    static constexpr int kCopiesId = 2261;
    static constexpr int kMoveUpId = 2356;
    static constexpr int kMoveDownId = 2357;
    static constexpr int kPreview3DId = 2327;

    explicit CCutParts3DPage1(CCutParts3DSheet& sheet);
    ~CCutParts3DPage1() override;

    void FillPartList(bool reselect);
    void UpdateButtons();
    void ApplyPlacements(bool report);
    void RedrawPreview();
    void OnSetActive();
    bool OnWizardNext();
    void OnAddParts();
    void OnRemoveParts();
    void OnLoadProject();
    // The selected parts changed by kind (rotation and scale from their edits).
    void OnTransform(PartTransform kind);
    void OnAddCopies();
    void OnMove(bool up);
    void LoadValues();
    bool PlacementApplied() const { return m_placementApplied; }
    std::vector<int> SelectedRows() const;
    CChildCadViewer* Preview() const { return m_preview; }

protected:
    void OnInitDialog() override;

private:
    CCutParts3DSheet& m_sheet;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer* m_preview = nullptr;
    QTreeWidget* m_list = nullptr;
    CEditLengthPositive* m_border = nullptr;
    CEditLengthPositive* m_between = nullptr;
    CEditLengthPositive* m_blockX = nullptr;
    CEditLengthPositive* m_blockY = nullptr;
    CEditLengthPositive* m_blockZ = nullptr;
    CEditLengthPositive* m_minimalX = nullptr;
    CEditLengthPositive* m_minimalY = nullptr;
    QRadioButton* m_placement[6] = {};
    QCheckBox* m_safe = nullptr;
    QRadioButton* m_view[3] = {};
    QPushButton* m_remove = nullptr;
    CEditReal* m_rotation = nullptr;
    CEditReal* m_scale = nullptr;
    CEditIntPositive* m_copies = nullptr;
    std::vector<QPushButton*> m_selectionButtons;
    QPushButton* m_moveUp = nullptr;
    QPushButton* m_moveDown = nullptr;
    bool m_placementApplied = false;
};

// Page 2 (558): the kerf, the path rules and the cutting path.
class CCutParts3DPage2 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 558;
    static constexpr int kPreview3DId = 2327;
    static constexpr int kEditModeId = 1142;
    static constexpr int kUndoId = 1449;
    static constexpr int kRedoId = 1026;

    explicit CCutParts3DPage2(CCutParts3DSheet& sheet);
    ~CCutParts3DPage2() override;

    void LoadValues();
    void StoreValues();
    void UpdateControls();
    void RedrawPreview();
    void OnCreatePath();
    void OnSetActive();
    // Leaving the page: no marker held, the vertex numbers as they were.
    void OnKillActive();
    bool OnWizardNext();
    // Edit mode: the path's draggable points shown on the reference side.
    void OnEditMode();
    // A marker taken (its region's contour points become the candidates)
    // and dropped (the home point or a loop's entry moved, one undo step).
    bool OnMarkerPicked();
    bool OnMarkerMoved();
    void OnUndoRedo(bool redo);
    CChildCadViewer5* Preview() const { return m_preview; }
    const std::vector<PathMarker>& Markers() const;
    const std::vector<int32_t>& MarkerIds() const { return m_markerIds; }

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const PathMarker* MarkerOfEntity(int32_t id) const;

    CCutParts3DSheet& m_sheet;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer5* m_preview = nullptr;
    QCheckBox* m_editMode = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    std::unique_ptr<std::vector<PathMarker>> m_markers;
    std::vector<int32_t> m_markerIds;
    HiddenVertexNumbers m_vertexNumbers;
    QRadioButton* m_kerfSpeed = nullptr;
    QRadioButton* m_kerfLengths = nullptr;
    CEditLengthPositive* m_meanKerf = nullptr;
    CEditLengthPositive* m_wire = nullptr;
    CEditLengthPositive* m_longerKerf = nullptr;
    CEditLengthPositive* m_shorterKerf = nullptr;
    QCheckBox* m_outerClockwise = nullptr;
    QCheckBox* m_islandClockwise = nullptr;
    QRadioButton* m_internalPath = nullptr;
    QRadioButton* m_externalPath = nullptr;
    CEditLength* m_homeX = nullptr;
    CEditLength* m_homeY = nullptr;
    CEditLengthPositive* m_safe = nullptr;
    CEditLengthPositive* m_step = nullptr;
    QComboBox* m_reference = nullptr;
    QRadioButton* m_view[3] = {};
};

// The grid page (683): the placed parts repeated in columns and rows of a
// larger block, cut in one run.
class CCutParts3DPageGrid : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 683;
    static constexpr int kApplyGridId = 1821;
    // Entering with the grid on: the page shows first, the grid follows.
    static constexpr int kDelayedGridMs = 200;

    explicit CCutParts3DPageGrid(CCutParts3DSheet& sheet);
    ~CCutParts3DPageGrid() override;

    void LoadValues();
    void StoreValues();
    void UpdateControls();
    void ApplyGrid();
    void RedrawPreview();
    void OnSetActive();
    bool GridComputed() const { return m_computed; }
    CChildCadViewer* Preview() const { return m_preview; }

private:
    void ComputeNow();

    CCutParts3DSheet& m_sheet;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer* m_preview = nullptr;
    QCheckBox* m_gridOn = nullptr;
    CEditLengthPositive* m_blockX = nullptr;
    CEditLengthPositive* m_blockY = nullptr;
    QLabel* m_neededX = nullptr;
    QLabel* m_neededY = nullptr;
    CEditIntPositive* m_columns = nullptr;
    CEditIntPositive* m_rows = nullptr;
    CEditLengthPositive* m_spaceX = nullptr;
    CEditLengthPositive* m_spaceY = nullptr;
    CEditLengthPositive* m_safe = nullptr;
    QCheckBox* m_backHome = nullptr;
    QRadioButton* m_view[3] = {};
    bool m_computed = false;
    int m_timer = 0;

protected:
    void timerEvent(QTimerEvent* event) override;
};

// Page 3 (560): the foam block between the towers and in the machine's plane.
class CCutParts3DPage3 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 560;
    static constexpr int kSimulationId = 1245;
    static constexpr int kTestLimitsId = 1221;
    static constexpr int kUpdatePreviewId = 1234;
    static constexpr int kMachineSettingsId = 1780;
    static constexpr int kOptimizeId = 1244;

    explicit CCutParts3DPage3(CCutParts3DSheet& sheet);
    ~CCutParts3DPage3() override;

    void LoadValues();
    void StoreValues();
    void ShowMachineValues();
    void UpdateControls();
    void RedrawPreview();
    void UpdatePreview();
    void OnOptimize();
    void OnTestLimits();
    void OnMachineSettings();
    void OnSimulation();
    void OnSetActive();
    bool OnWizardNext();
    CChildCadViewer* Preview() const { return m_preview; }

private:
    void OnGapEdited(bool left);

    CCutParts3DSheet& m_sheet;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer* m_preview = nullptr;
    QLabel* m_machine[3] = {};
    CEditLengthPositive* m_leftGap = nullptr;
    CEditLengthPositive* m_rightGap = nullptr;
    CEditLengthPositive* m_offsetX = nullptr;
    CEditLength* m_offsetY = nullptr;
    QRadioButton* m_top = nullptr;
    QRadioButton* m_side = nullptr;
    QCheckBox* m_shown[4] = {};
    // Off while the page writes the gap edits itself.
    bool m_gapsReact = true;
    bool m_entered = false;
};

// The last page (569): the machine files of the block as placed, the
// controller run, the settings dialogs, the block report, the project saved;
// Finish keeps the settings.
class CCutParts3DPage4 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 569;
    static constexpr int kSaveProjectId = 2295;
    static constexpr int kGCodeId = 1246;
    static constexpr int kRunControllerId = 1917;
    static constexpr int kControllerGCodeId = 1918;
    static constexpr int kCutFileId = 1258;
    static constexpr int kDxfLeftId = 1247;
    static constexpr int kDxfRightId = 1248;
    static constexpr int kDatLeftId = 1253;
    static constexpr int kDatRightId = 1254;
    static constexpr int kHpglLeftId = 1255;
    static constexpr int kHpglRightId = 1256;
    static constexpr int kSimulationId = 1245;
    static constexpr int kBlockReportId = 1383;
    static constexpr int kCustomizeGCodeId = 2257;
    static constexpr int kCutSpeedId = 34237;
    static constexpr int kAdvancedId = 34236;
    static constexpr int kStrategyId = 34235;
    static constexpr int kControllerBoxId = 1916;
    static constexpr const char* kControllerSection = "FoamCuttingWizard";
    static constexpr const char* kControllerKey = "IndController";

    explicit CCutParts3DPage4(CCutParts3DSheet& sheet);
    ~CCutParts3DPage4() override;
    void OnSetActive();
    void OnSaveProject();
    // Asks for the file; false when cancelled or not written.
    bool OnGCode();
    bool OnCutFile();
    // kind: 0 DXF, 1 DAT, 2 HPGL; side 0 the left carriage.
    bool OnSideFile(int kind, int side);
    // The controller's G-code in the temporary folder, the controller started
    // on it; the file, or empty when not written.
    std::filesystem::path OnRunController();
    bool OnControllerGCode();
    // The report written into the temporary folder and opened; empty when not written.
    std::filesystem::path OnBlockReport();
    void OnAdvancedSettings();
    void StoreValues();
    int ControllerIndex() const { return m_controller; }
    // Replaces the controller start (tests).
    std::function<bool(const std::filesystem::path&, int controller)> runController;
    // Replaces opening the report (tests).
    std::function<void(const std::filesystem::path&)> openReport;
    // Where the report templates are; the program's "Templates" folder unless set.
    std::filesystem::path reportTemplates;

protected:
    void OnInitDialog() override;

private:
    CCutParts3DSheet& m_sheet;
    QComboBox* m_controllerBox = nullptr;
    QRadioButton* m_dxfType[4] = {};
    std::vector<QPushButton*> m_fileButtons;
    int m_controller = 0;
};

class CCutParts3DSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 556;

    explicit CCutParts3DSheet(QWidget* parent = nullptr);
    ~CCutParts3DSheet() override;

    CParts3D& GetProject() { return *m_project; }
    // Appends the parts of the files; on a file that cannot be read it says
    // which (63908), drops the parts this call appended and gives false.
    bool AddPartsFromFiles(const std::vector<std::filesystem::path>& files);
    bool AddPartFromFile(const std::filesystem::path& file) { return AddPartsFromFiles({file}); }

    CCutParts3DPage1* Page1() const { return m_page1; }
    CCutParts3DPage2* Page2() const { return m_page2; }
    CCutParts3DPageGrid* PageGrid() const { return m_pageGrid; }
    CCutParts3DPage3* Page3() const { return m_page3; }
    CCutParts3DPage4* Page4() const { return m_page4; }
    int CurrentPage() const;
    // +1 after going on, -1 after going back.
    int LastDirection() const { return m_lastDirection; }
    void SetWizardButtons(bool back, bool next, bool finish);
    void OnBack();
    void OnNext();

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ShowPage(int index);

    std::unique_ptr<CParts3D> m_project;
    CCutParts3DPage1* m_page1 = nullptr;
    CCutParts3DPage2* m_page2 = nullptr;
    CCutParts3DPageGrid* m_pageGrid = nullptr;
    CCutParts3DPage3* m_page3 = nullptr;
    CCutParts3DPage4* m_page4 = nullptr;
    int m_lastDirection = 0;
};

// The wizard on the parts of these files; not opened when one cannot be read.
void RunCutProject(QWidget* parent, const std::vector<std::filesystem::path>& parts);
// Asks for a project file and runs the wizard on it when it reads.
void RunCutProjectFile(QWidget* parent);
// The archive of tapered parts in browsing mode, cutting through the wizard.
void RunTaperedPartsArchive(QWidget* parent);

// The tapered part dialog on a new part made from two contours (copied: left becomes the
// reference side), in the unit given; keepOffset: the sides keep the offset
// they had, otherwise each is centred on its own.
void RunNewTaperedPart(QWidget* parent, const CCurve& left, const CCurve& right, const std::string& unitName,
                       const std::string& unitAbbrev, double unitFactor, bool keepOffset);

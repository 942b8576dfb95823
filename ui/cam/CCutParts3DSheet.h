#pragma once
// "Cut Tapered Parts" (556): the wizard that turns tapered parts into a cut.
// Page 1 (557) lists the project's parts, adds them from the archive or
// loads a saved project, and places them on the foam block; page 2 (558)
// sets the kerf and path rules and creates the cutting path; the last page
// (569) saves the project, and Finish keeps the project's settings. The
// project is CParts3D; every control's object name is "ctl" + its number.

#include "ui/framework/CContextPropertySheet.h"

#include <filesystem>
#include <string>
#include <memory>
#include <vector>

class CCadDrawing;
class CCurve;
class CChildCadViewer;
class CEditLength;
class CEditLengthPositive;
class CParts3D;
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
    bool m_placementApplied = false;
};

// Page 2 (558): the kerf, the path rules and the cutting path.
class CCutParts3DPage2 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 558;

    explicit CCutParts3DPage2(CCutParts3DSheet& sheet);
    ~CCutParts3DPage2() override;

    void LoadValues();
    void StoreValues();
    void UpdateControls();
    void RedrawPreview();
    void OnCreatePath();
    void OnSetActive();
    bool OnWizardNext();
    CChildCadViewer* Preview() const { return m_preview; }

protected:
    void OnInitDialog() override;

private:
    CCutParts3DSheet& m_sheet;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer* m_preview = nullptr;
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

// The last page (569): the machine paths made for the block as placed, the
// 4-axis G-code file, the project saved; Finish keeps the settings.
class CCutParts3DPage4 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 569;
    static constexpr int kSaveProjectId = 2358;
    static constexpr int kGCodeId = 1246;

    explicit CCutParts3DPage4(CCutParts3DSheet& sheet);
    void OnSetActive();
    void OnSaveProject();
    // Asks for the file; false when cancelled or not written.
    bool OnGCode();

private:
    CCutParts3DSheet& m_sheet;
    QPushButton* m_gcode = nullptr;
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

#pragma once
// "Untapered cutting of Sliced Stl" (685): every slice of a sliced part cut
// with vertical walls from a sheet of its thickness. The dialog edits the
// untapered settings of the part (section interpolation, offset, alignment
// markers, four reference holes), rebuilds every slice's outline with
// "Apply", lists the slices, and hands the checked ones to the foam-cutting
// wizard or writes them as a drawing.

#include "ui/cam/CSliceCutDialog.h"

#include <functional>
#include <vector>

class CEditLength;
class CEditLengthPositive;
class CWizardFoamCuttingSheet;
class QComboBox;

class CDialStlPartSliceUntapered : public CSliceCutDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 685;
    static constexpr const char* kSection = "CDialStlPartSliceUntapered";
    static constexpr int kInterpolation = 2488;
    static constexpr int kMarkers = 1141;
    static constexpr int kMarkerSize = 2496;
    static constexpr int kOffset = 2493;
    static constexpr int kHoleList = 2494;
    static constexpr int kHoleApply = 1142;
    static constexpr int kHoleWidth = 2489;
    static constexpr int kHoleHeight = 2490;
    static constexpr int kHoleX = 2491;
    static constexpr int kHoleY = 2492;
    static constexpr int kApply = 1065;

    CDialStlPartSliceUntapered(CPartStlSlice& part, QWidget* parent = nullptr);
    ~CDialStlPartSliceUntapered() override;

    // Runs the wizard on the parts it was given; the default runs it modally.
    std::function<void(CWizardFoamCuttingSheet& wizard)> runWizard;

    int HoleIndex() const;
    std::vector<int> GetCheckedSlices() const;
    bool IsSliceChecked(int slice) const;
    int GetSelectedSlice() const;

    void SettingsToControls();
    void ControlsToSettings(bool noRead);
    void ApplySettings();

    void FillTree(int sliceToSelect) override;
    void Rebuild3D() override;
    void UpdateDisplay(bool zoom) override;
    void UpdateControlStates() override;
    void BuildCheckedDrawing(CQVKCurves& out) override;

protected:
    int ItemSlice(const QTreeWidgetItem* item) const override;
    std::string ItemGroupName(const QTreeWidgetItem* item) const override;
    void InitialFill() override;
    void OnCut() override;
    int SliderMaximum() const override;

private:
    void ReadControls();

    QComboBox* m_interpolation = nullptr;
    QCheckBox* m_markers = nullptr;
    CEditLengthPositive* m_markerSize = nullptr;
    CEditLengthPositive* m_offset = nullptr;
    QComboBox* m_holes = nullptr;
    QCheckBox* m_holeApply = nullptr;
    CEditLengthPositive* m_holeWidth = nullptr;
    CEditLengthPositive* m_holeHeight = nullptr;
    CEditLength* m_holeX = nullptr;
    CEditLength* m_holeY = nullptr;
    int m_hole = 0;
};

// Opens the dialog on the part; markModified is told when "Apply" rebuilds.
void RunStlPartSliceUntapered(CPartStlSlice& part, QWidget* parent, std::function<void()> markModified);

#pragma once
// "Tapered cutting of Sliced Stl" (686): every slice of a sliced part cut as
// one or more tapered parts, each a pair of the slice's bottom and top
// outlines joined by synchro points. The dialog edits the tapered settings,
// rebuilds the parts with "Reset All Parts", lets the user change a slice's
// offset, force it untapered or edit a part's synchro points or its sides
// in the drawing program, and exports
// the checked parts as part files, into a 3D cutting project or as a drawing.
//
// A list item is known by its slice and its part within the slice.

#include "cam/parts3d/SliceExports.h"
#include "ui/cam/CSliceCutDialog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CCutParts3DSheet;
class CEditLengthPositive;
class CEditRealPositive;
class CSliceStl;
class CTaperedPart;
class QComboBox;

class CDialStlPartSliceTapered : public CSliceCutDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 686;
    static constexpr const char* kSection = "CDialStlPartSliceTapered";
    static constexpr int kGlobalOffset = 2493;
    static constexpr int kApplyOffset = 2498;
    static constexpr int kLocalOffset = 2494;
    static constexpr int kSynchroType = 2501;
    static constexpr int kLimitAngle = 1147;
    static constexpr int kMaxAngle = 2496;
    static constexpr int kForceUntapered = 1142;
    static constexpr int kEditSynchro = 2497;
    static constexpr int kEditContours = 2499;
    static constexpr int kEditContoursRefused = 64921;
    static constexpr int kReset = 1065;
    static constexpr int kSaveParts = 2249;
    static constexpr int kShowVertices = 1141;
    static constexpr int kShowLabels = 1144;
    static constexpr int kShowLines = 1145;
    static constexpr int kShowArrows = 1146;
    static constexpr int kAskClose = 64928;
    static constexpr int kChooseFolder = 64925;
    static constexpr int kPrefixPrompt = 64926;

    CDialStlPartSliceTapered(CPartStlSlice& part, QWidget* parent = nullptr);
    ~CDialStlPartSliceTapered() override;

    // The part's file, whose title names the exported parts.
    std::filesystem::path partFilePath;
    // The folder of "Save Checked  as Tapered Parts" (prompt, start); empty
    // cancels. The default asks with a folder dialog.
    std::function<std::string(const std::string& prompt, const std::string& start)> chooseFolder;
    // The name prefix (prompt, proposal); none cancels. The default asks.
    std::function<std::optional<std::string>(const std::string& prompt, const std::string& proposal)> askPrefix;
    // Runs the cutting project on the parts it was given; the default runs it
    // modally.
    std::function<void(CCutParts3DSheet& sheet)> runProject;

    std::vector<SliceItemKey> GetCheckedKeys() const;
    bool IsPartChecked(SliceItemKey key) const;
    std::optional<SliceItemKey> SelectedKey() const;
    CSliceStl* GetSelectedSlice();
    CTaperedPart* GetSelectedTaperedPart();
    CSliceStl* GetSliceAbove();
    bool IsModified() const { return m_modified; }

    void SettingsToControls();
    void ControlsToSettings(bool noRead);
    void ResetAllParts();
    void ApplyAddedOffset();
    void ToggleForceUntapered();
    void EditSynchroPoints();
    // The selected part's sides edited in the drawing program (through
    // EditCurvesInCadPort).
    void EditContours();
    // Writes the checked parts into folder with the prefix; the number written.
    int SaveCheckedParts(const std::filesystem::path& folder, const std::string& prefix);
    void CutCheckedParts();

    void FillTree(int rowToSelect) override;
    void Rebuild3D() override;
    void UpdateDisplay(bool zoom) override;
    void UpdateControlStates() override;
    void BuildCheckedDrawing(CQVKCurves& out) override;

    void reject() override;

protected:
    int ItemSlice(const QTreeWidgetItem* item) const override;
    std::string ItemGroupName(const QTreeWidgetItem* item) const override;
    void InitialFill() override;
    void OnCut() override;

private:
    std::optional<SliceItemKey> KeyOf(const QTreeWidgetItem* item) const;
    TaperedPartSource Source();
    std::string FileTitle() const;
    void RebuildSelectedSlice();
    void OnSaveParts();
    void AddJoiningLines(CTaperedPart& part);

    CEditLengthPositive* m_globalOffset = nullptr;
    CEditLengthPositive* m_localOffset = nullptr;
    QComboBox* m_synchroType = nullptr;
    QCheckBox* m_limitAngle = nullptr;
    CEditRealPositive* m_maxAngle = nullptr;
    QCheckBox* m_forceUntapered = nullptr;
    QCheckBox* m_showVertices = nullptr;
    QCheckBox* m_showLabels = nullptr;
    QCheckBox* m_showLines = nullptr;
    QCheckBox* m_showArrows = nullptr;
    bool m_modified = false;
};

// Opens the dialog on the part saved in partFile; markModified is told when
// "Reset All Parts" rebuilds.
void RunStlPartSliceTapered(CPartStlSlice& part, const std::filesystem::path& partFile, QWidget* parent,
                            std::function<void()> markModified);

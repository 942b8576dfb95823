#pragma once
// The placing tools without their windows. One solid: the file as read stays
// untouched, one transform places it, and saving writes transformed copies.
// Several files: each keeps its own transform and history (those of its
// CStlFile), and a change goes to the selected file or to every visible one.

#include "mesh/CStlFile.h"
#include "mesh/tools/CStlPlacement.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CStlMoveRotateScale : public CStlPlacement {
public:
    CStlMoveRotateScale() { Start(); }

    // Reads the first solid of the file; on success the placing starts again
    // from the identity. The path is kept either way.
    bool LoadFile(const std::filesystem::path& path);
    bool LoadFileFromChooser();
    bool HasOneSolid() const { return loaded.solids.size() == 1; }

    // Copies of the solids as placed.
    std::unique_ptr<CStlFile> BuildOutput() const;
    // Writes the placed solid over the file that was read / under a chosen name.
    bool Save() const;
    bool SaveAs() const;
    // The first solid as placed, for the information dialog; null without one.
    std::unique_ptr<CStlSolid> PlacedCopy() const;

    CStlFile loaded;
    std::string path;
};

// What a change of the several-files tool applies to.
enum class StlApplyTo { SelectedSolid = 0, VisibleSolids = 1 };

class CStlMoveRotateScaleMulti : public IStlPlacing {
public:
    // Appends the file and reads its first solid; a file that cannot be used
    // is removed again. The new file's placing starts at the identity.
    bool AddFile(const std::filesystem::path& path);
    bool AddFileFromChooser();

    int32_t FileCount() const { return static_cast<int32_t>(files.size()); }
    CStlFile& File(int32_t index) { return *files[static_cast<std::size_t>(index)]; }
    uint32_t FileColour(int32_t index) const;
    uint32_t ShownColour(int32_t index) const;
    bool IsVisible(int32_t index) const { return m_visible[static_cast<std::size_t>(index)]; }
    void SetVisible(int32_t index, bool visible) { m_visible[static_cast<std::size_t>(index)] = visible; }

    // Selecting shows the file's placement in the controls.
    void Select(int32_t index);
    int32_t Selected() const { return m_selected; }
    std::vector<int32_t> Targets() const;

    StlPlacementControls& Controls() override { return controls; }
    void Reset() override;
    void MoveBy(StlAxis axis, StlStep step) override;
    void TurnBy(StlAxis axis, StlStep step) override;
    void ScaleBy(StlAxis axis) override;
    // Every target ends at value on the axis / at angle about it.
    void SetPosition(StlAxis axis, double value) override;
    void SetAngle(StlAxis axis, double angle) override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    // Each target steps back (forward) in its own history; false when none could.
    bool Undo() override;
    bool Redo() override;

    bool RemoveSelected();
    // Copies of the selected file's solids as placed.
    std::unique_ptr<CStlFile> BuildOutput();
    bool Save();
    bool SaveAs();

    StlPlacementControls controls;
    StlApplyTo applyTo = StlApplyTo::VisibleSolids;
    CStlFileArray files;

private:
    void ApplyToTargets(const StlComposition& composition);
    void Recorded(const std::vector<int32_t>& targets);
    bool StepHistory(bool back);

    std::vector<bool> m_visible;
    int32_t m_selected = -1;
};

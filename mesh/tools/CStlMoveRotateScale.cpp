/*
 * Places meshes by transforms and applies these to copies when output is built, so the loaded
 * coordinates stay as read and repeated saves do not add up. The first class handles one file with
 * one transform. The second keeps a list of files, each with its own placement and undo history,
 * and a parallel list of visibility flags. Its edits share one path: Targets picks the files,
 * their placements are changed, and Recorded pushes these to the histories and refreshes the
 * controls from the selected file.
 */
#include "mesh/tools/CStlMoveRotateScale.h"

#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolColours.h"
#include "mesh/tools/StlToolTexts.h"

namespace fs = std::filesystem;

namespace {

// The copies are transformed in place and the source file is left alone. The output file is not
// given the source's name, so the callers that save pass a path themselves.
std::unique_ptr<CStlFile> PlacedCopies(const CStlFile& file, const CTransform3D& transform)
{
    auto output = std::make_unique<CStlFile>();
    output->solids.CopyFrom(file.solids);
    for (auto& solid : output->solids)
        solid->Transform(transform);
    return output;
}

// The axis values serve directly as positions in arrays of three numbers, so they have to stay
// within 0 to 2.
std::size_t Index(StlAxis axis)
{
    return static_cast<std::size_t>(axis);
}

}  // namespace

bool CStlMoveRotateScale::LoadFile(const fs::path& file)
{
    path = file.string();
    loaded.solids.clear();
    if (!CStlSettings().LoadStlFile(loaded, file, true))
        return false;
    // The placing restarts only after a successful load; on failure the path is already the new
    // one, but the transform is kept.
    Start();
    return true;
}

bool CStlMoveRotateScale::LoadFileFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    return !chosen.empty() && LoadFile(chosen);
}

std::unique_ptr<CStlFile> CStlMoveRotateScale::BuildOutput() const
{
    return PlacedCopies(loaded, transform);
}

bool CStlMoveRotateScale::Save() const
{
    // Writes to the path the file was loaded from. Neither the loaded solids nor the transform
    // change, so saving again gives the same coordinates.
    return CStlSettings().SaveStlFile(*BuildOutput(), path);
}

bool CStlMoveRotateScale::SaveAs() const
{
    return CStlSettings().SaveStlFileAs(*BuildOutput(), "");
}

std::unique_ptr<CStlSolid> CStlMoveRotateScale::PlacedCopy() const
{
    if (loaded.solids.empty())
        return nullptr;
    auto copy = std::make_unique<CStlSolid>();
    // Only the first solid is copied, whereas BuildOutput places all of them.
    copy->triangles.CopyFrom(loaded.solids[0]->triangles);
    copy->name = loaded.solids[0]->name;
    copy->Reset();
    copy->Transform(transform);
    return copy;
}

bool CStlMoveRotateScaleMulti::AddFile(const fs::path& path)
{
    CStlFile* file = AddStlFileToList(files, path);
    if (file == nullptr)
        return false;
    // The flag is added only after the file is in the list, so that both lists keep the same
    // length and order.
    m_visible.push_back(true);
    file->placement.SetIdentity();
    file->undoHistory->SetDepth(CStlPlacement::kUndoDepth);
    // The starting placement goes in as the first history entry, so that undoing the first edit
    // has a state to return to.
    file->undoHistory->PushTransform(&file->placement);
    controls.SetFromTransform(file->placement);
    return true;
}

bool CStlMoveRotateScaleMulti::AddFileFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    return !chosen.empty() && AddFile(chosen);
}

uint32_t CStlMoveRotateScaleMulti::FileColour(int32_t index) const
{
    return stl_colours::ForNumber(files[static_cast<std::size_t>(index)]->fileNumber);
}

uint32_t CStlMoveRotateScaleMulti::ShownColour(int32_t index) const
{
    return index == m_selected ? stl_colours::kSelected : FileColour(index);
}

void CStlMoveRotateScaleMulti::Select(int32_t index)
{
    m_selected = index >= 0 && index < FileCount() ? index : -1;
    // The controls take over the placement of the new selection. Clearing the selection leaves
    // them at their last values.
    if (m_selected >= 0)
        controls.SetFromTransform(File(m_selected).placement);
}

std::vector<int32_t> CStlMoveRotateScaleMulti::Targets() const
{
    std::vector<int32_t> targets;
    // In this mode the selected file is a target even when it is hidden, and without a selection
    // there are no targets. In the other mode the visible files are the targets, whether selected
    // or not.
    if (applyTo == StlApplyTo::SelectedSolid) {
        if (m_selected >= 0)
            targets.push_back(m_selected);
        return targets;
    }
    for (std::size_t i = 0; i < m_visible.size(); ++i)
        if (m_visible[i])
            targets.push_back(static_cast<int32_t>(i));
    return targets;
}

void CStlMoveRotateScaleMulti::Recorded(const std::vector<int32_t>& targets)
{
    for (int32_t i : targets) {
        CStlFile& file = File(i);
        // Has to run after the placement was changed, and once per edit: one push for each target
        // makes one undo step take back one edit.
        file.undoHistory->PushTransform(&file.placement);
        if (i == m_selected)
            controls.SetFromTransform(file.placement);
    }
}

void CStlMoveRotateScaleMulti::ApplyToTargets(const StlComposition& composition)
{
    const std::vector<int32_t> targets = Targets();
    // The composition was built once from the controls, so the targets all get the same change,
    // whatever their own placements are.
    for (int32_t i : targets)
        composition.ApplyTo(File(i).placement);
    Recorded(targets);
}

void CStlMoveRotateScaleMulti::Reset()
{
    const std::vector<int32_t> targets = Targets();
    for (int32_t i : targets)
        File(i).placement.SetIdentity();
    // The identity is recorded like any other edit, so a reset can be undone.
    Recorded(targets);
    // Recorded refreshes the controls only for a selected target. Here all targets stand at the
    // identity, so the last one can supply the values for all of them.
    if (!targets.empty())
        controls.SetFromTransform(File(targets.back()).placement);
}

void CStlMoveRotateScaleMulti::MoveBy(StlAxis axis, StlStep step)
{
    ApplyToTargets(MoveByStep(controls, axis, step));
}

void CStlMoveRotateScaleMulti::TurnBy(StlAxis axis, StlStep step)
{
    ApplyToTargets(TurnByStep(controls, axis, step));
}

void CStlMoveRotateScaleMulti::ScaleBy(StlAxis axis)
{
    ApplyToTargets(ScaleByFactors(controls, axis));
}

void CStlMoveRotateScaleMulti::SetPosition(StlAxis axis, double value)
{
    controls.position[Index(axis)] = value;
    const std::vector<int32_t> targets = Targets();
    for (int32_t i : targets) {
        StlPlacementControls own;
        own.SetFromTransform(File(i).placement);
        // The files are moved by different amounts to reach the same value: for 12, a file at 5
        // moves by 7 and a file at 20 by -8.
        MoveAlong(axis, value - own.position[Index(axis)]).ApplyTo(File(i).placement);
    }
    Recorded(targets);
}

void CStlMoveRotateScaleMulti::SetAngle(StlAxis axis, double angle)
{
    controls.angles[Index(axis)] = angle;
    // The targets turn about the one position shown in the controls, not about their own, so a
    // file placed elsewhere is also carried around that point.
    const std::array<double, 3> centre = controls.position;
    const std::vector<int32_t> targets = Targets();
    for (int32_t i : targets) {
        StlPlacementControls own;
        own.SetFromTransform(File(i).placement);
        // The turn is the difference to the file's own angle; for a wanted 30, a file at 10 is
        // turned by 20.
        TurnAbout(axis, angle - own.angles[Index(axis)], centre).ApplyTo(File(i).placement);
    }
    Recorded(targets);
}

bool CStlMoveRotateScaleMulti::CanUndo() const
{
    if (m_selected >= 0)
        return files[static_cast<std::size_t>(m_selected)]->undoHistory->CanUndo();
    // Without a selection this tells only that there are targets. Their histories may have nothing
    // to step, in which case Undo returns false.
    return !Targets().empty();
}

bool CStlMoveRotateScaleMulti::CanRedo() const
{
    if (m_selected >= 0)
        return files[static_cast<std::size_t>(m_selected)]->undoHistory->CanRedo();
    return !Targets().empty();
}

bool CStlMoveRotateScaleMulti::StepHistory(bool back)
{
    bool stepped = false;
    for (int32_t i : Targets()) {
        CStlFile& file = File(i);
        CStlUndoHistory& history = *file.undoHistory;
        // The histories can differ in length, so a file with nothing left to step is skipped while
        // the others go on.
        if (back ? !history.CanUndo() : !history.CanRedo())
            continue;
        // The placement is set from the history without going through Recorded, since a push here
        // would add the step itself as a new edit.
        if (back)
            history.Undo(file.placement);
        else
            history.Redo(file.placement);
        stepped = true;
        if (i == m_selected)
            controls.SetFromTransform(file.placement);
    }
    return stepped;
}

bool CStlMoveRotateScaleMulti::Undo()
{
    return StepHistory(true);
}

bool CStlMoveRotateScaleMulti::Redo()
{
    return StepHistory(false);
}

bool CStlMoveRotateScaleMulti::RemoveSelected()
{
    if (m_selected < 0)
        return false;
    // The file and its flag go together, otherwise the later flags would belong to the wrong
    // files.
    files.erase(files.begin() + m_selected);
    m_visible.erase(m_visible.begin() + m_selected);
    m_selected = -1;
    return true;
}

std::unique_ptr<CStlFile> CStlMoveRotateScaleMulti::BuildOutput()
{
    if (m_selected < 0)
        return std::make_unique<CStlFile>();
    // The output holds the selected file alone, whatever applyTo says and whichever files are
    // visible.
    return PlacedCopies(File(m_selected), File(m_selected).placement);
}

bool CStlMoveRotateScaleMulti::Save()
{
    if (m_selected < 0)
        return false;
    // Writes to the list entry's own name, while SaveAs passes an empty one.
    return CStlSettings().SaveStlFile(*BuildOutput(), File(m_selected).name);
}

bool CStlMoveRotateScaleMulti::SaveAs()
{
    if (m_selected < 0)
        return false;
    return CStlSettings().SaveStlFileAs(*BuildOutput(), "");
}

/*
 * Holds a list of mesh parts and a parallel list of visibility flags. Files enter through
 * m_working, which LoadFile fills and BreakIntoParts splits into new entries at the end of
 * m_parts; JoinVisible sends the visible parts back along the same path. m_selected is an index
 * into both lists, so the methods that erase a part also erase its flag and clear the selection.
 */
#include "mesh/tools/CStlDoctor.h"

#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolColours.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/WaitCursor.h"

namespace fs = std::filesystem;

bool CStlDoctor::LoadFile(const fs::path& path)
{
    m_working.solids.clear();
    m_working.name = path.string();
    return CStlSettings().LoadStlFile(m_working, path, false);
}

void CStlDoctor::BreakIntoParts()
{
    if (m_working.solids.empty())
        return;
    WaitCursorScope wait;
    const fs::path working(m_working.name);
    const std::size_t count = m_working.solids.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Several solids get a number in the name, so their parts do not share one: "part.stl"
        // with two solids gives "part_1.stl" and "part_2.stl". A single solid keeps the file's own
        // name.
        fs::path name = working;
        if (count > 1)
            name = working.parent_path() /
                   (working.stem().string() + "_" + std::to_string(i + 1) + working.extension().string());
        m_working.solids[i]->SplitIntoShells(m_parts, name);
    }
    // Only the added entries become visible; flags of earlier parts keep their values. This also
    // brings the two lists back to one length.
    m_visible.resize(m_parts.size(), true);
}

bool CStlDoctor::AddFile(const fs::path& path)
{
    if (!LoadFile(path))
        return false;
    BreakIntoParts();
    return true;
}

bool CStlDoctor::AddFileFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    if (chosen.empty())
        return false;
    return AddFile(chosen);
}

uint32_t CStlDoctor::PartColour(int32_t index) const
{
    // The colour follows the file number and not the index, so removing an earlier part does not
    // recolour the later ones.
    return stl_colours::ForNumber(m_parts[static_cast<std::size_t>(index)]->fileNumber);
}

uint32_t CStlDoctor::ShownColour(int32_t index) const
{
    return index == m_selected ? stl_colours::kSelected : PartColour(index);
}

std::vector<int32_t> CStlDoctor::VisibleParts() const
{
    // The indices come out in ascending order, which JoinVisible relies on.
    std::vector<int32_t> visible;
    for (std::size_t i = 0; i < m_visible.size(); ++i)
        if (m_visible[i])
            visible.push_back(static_cast<int32_t>(i));
    return visible;
}

void CStlDoctor::Select(int32_t index)
{
    m_selected = index >= 0 && index < PartCount() ? index : -1;
}

CStlSolid* CStlDoctor::SelectedSolid()
{
    if (m_selected < 0)
        return nullptr;
    CStlFile& part = Part(m_selected);
    return part.solids.size() == 1 ? part.solids[0].get() : nullptr;
}

std::optional<StlSolidInfo> CStlDoctor::SelectedInfo()
{
    CStlSolid* solid = SelectedSolid();
    if (solid == nullptr)
        return std::nullopt;
    return ComputeSolidInfo(*solid, GetUnitOfMeasure());
}

bool CStlDoctor::CanSave()
{
    return m_selected >= 0 && Part(m_selected).solids.size() == 1;
}

bool CStlDoctor::CanFix()
{
    // The statistics are worked out anew on each call, so the answer follows a repair at once but
    // costs a pass through ComputeSolidInfo.
    const std::optional<StlSolidInfo> info = SelectedInfo();
    return info && info->verdict == StlVerdict::Bad;
}

bool CStlDoctor::FixSelected()
{
    CStlSolid* solid = SelectedSolid();
    if (solid == nullptr)
        return false;
    WaitCursorScope wait;
    solid->CloseHoles();
    solid->Reset();
    // True means that a repair was run, not that the holes are closed.
    return true;
}

bool CStlDoctor::RemoveSelected()
{
    if (m_selected < 0)
        return false;
    m_parts.erase(m_parts.begin() + m_selected);
    m_visible.erase(m_visible.begin() + m_selected);
    m_selected = -1;
    return true;
}

bool CStlDoctor::SaveSelected()
{
    if (m_selected < 0)
        return false;
    CStlFile& part = Part(m_selected);
    return CStlSettings().SaveStlFileAs(part, part.name);
}

bool CStlDoctor::JoinVisible()
{
    const std::vector<int32_t> visible = VisibleParts();
    if (visible.size() < 2)
        return false;
    WaitCursorScope wait;
    m_working.solids.clear();
    CStlSolid* joined = m_working.solids.AddNewSolid();
    // Copied before the loop, which erases this part.
    const fs::path lowest(Part(visible.front()).name);
    // Going from the highest index down keeps the remaining indices valid: with 0, 2 and 5
    // visible, erasing 5 does not move 2 or 0.
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        CStlFile& part = Part(*it);
        // A part without solids is passed over and stays in the list.
        if (part.solids.empty())
            continue;
        joined->triangles.AppendCopies(part.solids[0]->triangles);
        if (!joined->name.empty())
            joined->name += "_";
        // The stems are joined in the order of the loop, so "a.stl" at 0 and "b.stl" at 1 give
        // "b_a.stl". The name must be read before the erase below destroys the part.
        joined->name += fs::path(part.name).stem().string();
        m_parts.erase(m_parts.begin() + *it);
        m_visible.erase(m_visible.begin() + *it);
    }
    // The erasures have shifted the indices, so the old selection could point at another part.
    m_selected = -1;
    joined->name += ".stl";
    joined->triangles.extents.Reset();
    joined->Reset();
    m_working.name = (lowest.parent_path() / joined->name).string();
    if (!joined->triangles.empty())
        BreakIntoParts();
    return true;
}

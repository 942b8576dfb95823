/*
 * Cuts solids in two ways: along one plane with a given thickness, and into a grid of boxes. The
 * plane tool replaces each file it cuts by new entries ending in _A and _B, and must keep files,
 * m_visible and m_selected in step through every addition and removal. The grid tool holds one
 * source; Counts decides the number of parts per axis and Divide intersects the solid with one box
 * per cell to fill pieces. Results carry names derived from the source path but reach the disk
 * only through the save methods.
 */
#include "mesh/tools/CStlSplit.h"

#include "mesh/SolidEdits.h"
#include "mesh/ops/CStlMeshOperation.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolColours.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <cmath>

namespace fs = std::filesystem;

namespace {

constexpr int IDS_SPLITTING = 64706;
constexpr int IDS_NO_DIVISION = 64707;
constexpr int IDS_ORIGINAL_SIZE = 64708;
constexpr int IDS_CONFIRM_NAMES = 64709;

std::string ToolText(int id, const char* builtIn)
{
    // An id without a text in the string table falls back to the built-in English wording.
    const std::string text = GetStringText(id);
    return text.empty() ? builtIn : text;
}

// The box's range along the plane's normal.
void NormalRange(const C3DBox& box, StlSplitPlane plane, double& lo, double& hi)
{
    switch (plane) {
    case StlSplitPlane::XY:
        lo = box.minZ;
        hi = box.maxZ;
        break;
    case StlSplitPlane::XZ:
        lo = box.minY;
        hi = box.maxY;
        break;
    case StlSplitPlane::YZ:
        lo = box.minX;
        hi = box.maxX;
        break;
    }
}

// The cut is across the plane's normal, so XY cuts at z = c. SplitSolids passes side 0 for the
// part below the cut and 1 for the part above, and judges the outcome by what arrives in out.
bool SplitAt(CStlMeshOperation& op, StlSplitPlane plane, CStlSolid& solid, double c, CStlSolidArray& out, int32_t side,
             double extrusion)
{
    switch (plane) {
    case StlSplitPlane::XY: return op.SplitAtZ(solid, c, out, side, true, extrusion);
    case StlSplitPlane::XZ: return op.SplitAtY(solid, c, out, side, true, extrusion);
    case StlSplitPlane::YZ: return op.SplitAtX(solid, c, out, side, true, extrusion);
    }
    return false;
}

}  // namespace

bool CStlSplit::LoadFile(const fs::path& path)
{
    if (AddStlFileToList(files, path) == nullptr)
        return false;
    // Added only after a successful load, so that there is one flag per file.
    m_visible.push_back(true);
    return true;
}

bool CStlSplit::LoadFileFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    return !chosen.empty() && LoadFile(chosen);
}

// The colour follows the file's number, not its place in the list. The index is not checked and
// must lie within the list.
uint32_t CStlSplit::FileColour(int32_t index) const
{
    return stl_colours::ForNumber(files[static_cast<std::size_t>(index)]->fileNumber);
}

// The indices come in ascending order, on which the backward walk in SplitSolids relies. A
// selected solid is a target even when it is hidden.
std::vector<int32_t> CStlSplit::Targets() const
{
    std::vector<int32_t> list;
    if (targets == StlSplitTargets::SelectedSolid) {
        if (m_selected >= 0)
            list.push_back(m_selected);
        return list;
    }
    for (std::size_t i = 0; i < m_visible.size(); ++i)
        if (m_visible[i])
            list.push_back(static_cast<int32_t>(i));
    return list;
}

C3DBox CStlSplit::UnionBox()
{
    C3DBox box;
    bool first = true;
    for (auto& file : files) {
        if (file->solids.empty())
            continue;
        const C3DBox b = file->solids.GetExtents();
        // The first box is taken over whole, so the bounds of a default box cannot enter the
        // union. When no file holds a solid, the default box is what returns.
        if (first)
            box = b;
        else
            box.Union(box, b);
        first = false;
    }
    return box;
}

void CStlSplit::ChoosePlane(StlSplitPlane chosen)
{
    plane = chosen;
    double lo = 0, hi = 0;
    NormalRange(UnionBox(), plane, lo, hi);
    // The plane starts in the middle of all loaded files, hidden ones included: a range from -10
    // to 30 gives 10.
    distance = (lo + hi) / 2;
}

void CStlSplit::MakeCuttingPlate(CStlSolid& plate)
{
    // The lower limit gives the plate some depth even when the cut has no thickness. With
    // thickness 4 and distance 10 the plate reaches from 8 to 12, provided the limit is below 2.
    const double h = std::max(std::abs(thickness) / 2, kMinPlateHalfThickness);
    const C3DBox box = UnionBox();
    const double m = kPlateMargin;
    double size[3] = {box.SizeX() + 2 * m, box.SizeY() + 2 * m, box.SizeZ() + 2 * m};
    // The lowest corner of the plate, which stands out by the margin on each side of the union
    // box; along the normal, size and corner are then replaced by those of the cut.
    double at[3] = {box.minX - m, box.minY - m, box.minZ - m};
    const int axis = plane == StlSplitPlane::XY ? 2 : plane == StlSplitPlane::XZ ? 1 : 0;
    size[axis] = 2 * h;
    at[axis] = distance - h;
    plate.triangles.clear();
    plate.MakeBox(size[0], size[1], size[2]);
    CTransform3D move;
    move.Translate(at[0], at[1], at[2], 0);
    plate.Transform(move);
    plate.triangles.extents.Reset();
    plate.Reset();
}

// For foot.stl and _A a single solid becomes foot_A.stl; two become foot_A#1.stl and foot_A#2.stl,
// in the folder of the source. The entries go to the end of the list, which leaves the indices of
// existing files unchanged.
void CStlSplit::AddNewFiles(CStlSolidArray& produced, const fs::path& source, const std::string& suffix)
{
    const std::string title = source.stem().string();
    for (std::size_t i = 0; i < produced.size(); ++i) {
        CStlFile* file = files.AddNew();
        CStlSolid* solid = file->solids.AddSolidCopy(*produced[i]);
        solid->name = produced.size() == 1 ? title + suffix
                                           : FormatText("%s%s#%i", {title, suffix, static_cast<long long>(i + 1)});
        file->name = (source.parent_path() / (solid->name + source.extension().string())).string();
        m_visible.push_back(true);
    }
}

void CStlSplit::SplitSolids()
{
    WaitCursorScope wait;
    const std::vector<int32_t> list = Targets();
    ProgressScope progress(ToolText(IDS_SPLITTING, "Splitting solid(s)..."));
    CStlMeshOperation op;
    // The thickness is shared equally between both sides of the plane: distance 10 and thickness 4
    // cut at 8 and 12, and the material between belongs to neither part. The sign of the thickness
    // does not matter.
    const double lo = distance - std::abs(thickness) / 2;
    const double hi = distance + std::abs(thickness) / 2;
    const long long steps = 3 * static_cast<long long>(list.size());
    long long k = 0;
    // Walking from the highest index down keeps the remaining targets valid, because erasing an
    // entry shifts only those behind it and new ones are appended.
    for (auto it = list.rbegin(); it != list.rend(); ++it, ++k) {
        const int32_t g = *it;
        // The list holds its files by pointer, so this reference survives the growth in
        // AddNewFiles. It must not be used after the erase below.
        CStlFile& file = File(g);
        if (file.solids.empty())
            continue;
        double min = 0, max = 0;
        NormalRange(file.solids.GetExtents(), plane, min, max);
        CStlSolidArray lower;
        CStlSolidArray upper;
        // A plane that only touches the solid's end makes no cut. For a solid from 0 to 20 with
        // cuts at 17 and 21, only the lower part up to 17 arises, and the rest falls within the
        // thickness.
        if (min < lo && lo < max)
            SplitAt(op, plane, *file.solids[0], lo, lower, 0, extrusion);
        progress.Set(3 * k + 1, steps);
        if (min < hi && hi < max)
            SplitAt(op, plane, *file.solids[0], hi, upper, 1, extrusion);
        progress.Set(3 * k + 2, steps);
        const fs::path source(file.name);
        AddNewFiles(lower, source, "_A");
        AddNewFiles(upper, source, "_B");
        // A file that neither plane cut stays in the list as it is, even when it lies wholly
        // within the thickness. After an erase the selection follows its file: with 4 selected and
        // 2 erased it becomes 3.
        if (!lower.empty() || !upper.empty()) {
            files.erase(files.begin() + g);
            m_visible.erase(m_visible.begin() + g);
            if (m_selected == g)
                m_selected = -1;
            else if (m_selected > g)
                --m_selected;
        }
        progress.Set(3 * k + 3, steps);
    }
}

bool CStlSplit::RemoveSelected()
{
    if (m_selected < 0)
        return false;
    files.erase(files.begin() + m_selected);
    m_visible.erase(m_visible.begin() + m_selected);
    // The selection is cleared, so a second call removes nothing until another file is selected.
    m_selected = -1;
    return true;
}

bool CStlSplit::SaveSelected()
{
    if (m_selected < 0)
        return false;
    CStlFile& file = File(m_selected);
    return CStlSettings().SaveStlFileAs(file, file.name);
}

CStlSplitAuto::CStlSplitAuto()
{
    const IniFilePath ini;
    // A stored number outside the enumeration is kept as it is; Divide treats such a mode as no
    // division.
    mode = static_cast<StlSplitMode>(ini.IniReadInt(kSection, "ModoSplit", 0));
    maxSize = {ini.IniReadDouble(kSection, "MaxXMM", 500.0), ini.IniReadDouble(kSection, "MaxYMM", 500.0),
               ini.IniReadDouble(kSection, "MaxZMM", 100.0)};
    count = {ini.IniReadInt(kSection, "NumX", 2), ini.IniReadInt(kSection, "NumY", 2),
             ini.IniReadInt(kSection, "NumZ", 1)};
}

// Keeps the divisor in Counts away from zero and every count at least 1. A size of -200 becomes
// 200, and a count of 0 becomes 1. The members themselves change, so the caller sees the corrected
// values.
void CStlSplitAuto::Normalise()
{
    for (double& s : maxSize)
        s = std::abs(s) < kMinSize ? kMinSize : std::abs(s);
    for (int& n : count)
        n = n <= 0 ? 1 : n;
}

bool CStlSplitAuto::StoreSettings()
{
    Normalise();
    const IniFilePath ini;
    // All seven keys are tried even after one fails, because each write stands before its &&.
    bool written = ini.IniWriteInt(kSection, "ModoSplit", static_cast<int32_t>(mode));
    written = ini.IniWriteDouble(kSection, "MaxXMM", maxSize[0]) && written;
    written = ini.IniWriteDouble(kSection, "MaxYMM", maxSize[1]) && written;
    written = ini.IniWriteDouble(kSection, "MaxZMM", maxSize[2]) && written;
    written = ini.IniWriteInt(kSection, "NumX", count[0]) && written;
    written = ini.IniWriteInt(kSection, "NumY", count[1]) && written;
    written = ini.IniWriteInt(kSection, "NumZ", count[2]) && written;
    return written;
}

bool CStlSplitAuto::LoadFile(const fs::path& file)
{
    // The path is kept for naming the pieces. Source, pieces and selection are emptied before
    // reading, so a failed load leaves no solid and no pieces of the previous file.
    path = file.string();
    source.solids.clear();
    pieces.RemoveAll();
    m_selected = -1;
    return CStlSettings().LoadStlFile(source, file, true);
}

bool CStlSplitAuto::LoadFileFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    return !chosen.empty() && LoadFile(chosen);
}

std::string CStlSplitAuto::SizeText()
{
    // Without a source a default box supplies the sizes. The lengths are held in millimetres and
    // the unit object turns them into text.
    const C3DBox box = source.solids.empty() ? C3DBox() : source.solids.GetExtents();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    return FormatText(ToolText(IDS_ORIGINAL_SIZE, "Original solid size:\ndx = %s\ndy = %s\ndz = %s"),
                      {unit.FormatWithUnit(box.SizeX(), 2, 3), unit.FormatWithUnit(box.SizeY(), 2, 3),
                       unit.FormatWithUnit(box.SizeZ(), 2, 3)});
}

std::array<int, 3> CStlSplitAuto::Counts()
{
    Normalise();
    std::array<int, 3> n = count;
    if (mode == StlSplitMode::MaxSize) {
        const C3DBox box = source.solids.GetExtents();
        const double sizes[3] = {box.SizeX(), box.SizeY(), box.SizeZ()};
        // The cast drops the fraction once kCountRounding is added, so that constant decides how
        // far a size may exceed a whole number of parts before one more is made. An axis that
        // comes out at 0 is raised to 1 below.
        for (std::size_t a = 0; a < 3; ++a)
            n[a] = static_cast<int>(sizes[a] / maxSize[a] + kCountRounding);
    }
    for (int& c : n)
        c = c <= 0 ? 1 : c;
    return n;
}

bool CStlSplitAuto::Divide()
{
    if (source.solids.empty())
        return false;
    const std::array<int, 3> n = Counts();
    // This test comes before the old pieces are removed, so they survive when there is nothing to
    // divide.
    if ((mode != StlSplitMode::MaxSize && mode != StlSplitMode::PartCount) || (n[0] == 1 && n[1] == 1 && n[2] == 1)) {
        GetReporter().ShowMessage(IDS_NO_DIVISION,
                                  ToolText(IDS_NO_DIVISION, "No division in smaller parts is required"),
                                  MessageType::Information);
        return false;
    }
    WaitCursorScope wait;
    pieces.RemoveAll();
    m_selected = -1;
    // Widened before multiplying, so the product is not formed in int.
    const long long cells = static_cast<long long>(n[0]) * n[1] * n[2];
    ProgressScope progress(ToolText(IDS_SPLITTING, "Splitting solid(s)..."));
    CStlMeshOperation op;
    CStlSolid& solid = *source.solids[0];
    const C3DBox box = source.solids.GetExtents();
    const double lo[3] = {box.minX, box.minY, box.minZ};
    const double step[3] = {box.SizeX() / n[0], box.SizeY() / n[1], box.SizeZ() / n[2]};
    const fs::path from(path);
    const std::string title = from.stem().string();
    long long taken = 0;
    // For a box from 0 to 300 in three parts, cell 2 spans 100 to 200. The first and last cells
    // reach beyond the box by the margin, which keeps their outer faces off the solid's own. Inner
    // bounds come from the same expression in both neighbours, so cells meet without gap or
    // overlap.
    const auto range = [&](int axis, int index, double& a, double& b) {
        a = lo[axis] + (index - 1) * step[axis];
        b = lo[axis] + index * step[axis];
        if (index == 1)
            a -= kCellMargin;
        if (index == n[static_cast<std::size_t>(axis)])
            b += kCellMargin;
    };
    for (int k = 1; k <= n[2]; ++k) {
        for (int j = 1; j <= n[1]; ++j) {
            for (int i = 1; i <= n[0]; ++i) {
                ++taken;
                double x1, x2, y1, y2, z1, z2;
                range(0, i, x1, x2);
                range(1, j, y1, y2);
                range(2, k, z1, z2);
                CStlSolid cell;
                MakeBoxSolid(cell, x1, x2, y1, y2, z1, z2);
                CStlSolidArray made;
                // The whole source solid is intersected anew for each cell. The result may hold
                // several solids, each of which becomes a piece of its own, or none, and then the
                // cell adds nothing.
                op.Intersection(solid, cell, made, false);
                // Only the divided axes appear in the name: with 2, 1 and 3 parts, foot gives
                // names such as foot_x1z2, and foot_x1z2#1 where a cell yields several solids. At
                // least one axis is divided here, so the underscore is always followed by a
                // letter.
                std::string name = title + "_";
                if (n[0] > 1)
                    name += "x" + std::to_string(i);
                if (n[1] > 1)
                    name += "y" + std::to_string(j);
                if (n[2] > 1)
                    name += "z" + std::to_string(k);
                for (std::size_t m = 0; m < made.size(); ++m) {
                    CStlFile* piece = pieces.AddNew();
                    CStlSolid* copy = piece->solids.AddSolidCopy(*made[m]);
                    copy->name = made.size() > 1 ? name + "#" + std::to_string(m + 1) : name;
                    piece->name = (from.parent_path() / (copy->name + from.extension().string())).string();
                    // Set per piece, so a cell without one shows no progress; taken has counted
                    // it, and the next piece catches up.
                    progress.Set(taken, cells);
                }
            }
        }
    }
    return true;
}

bool CStlSplitAuto::SaveAllPieces()
{
    // Asked once for the whole set. Yes opens the name chooser for each piece; no writes each
    // under its derived name beside the source.
    const bool confirm = GetReporter().AskYesNo(IDS_CONFIRM_NAMES,
                                                ToolText(IDS_CONFIRM_NAMES, "Will you confirm/modify each file name?"));
    bool all = true;
    for (auto& piece : pieces) {
        const bool saved = confirm ? CStlSettings().SaveStlFileAs(*piece, piece->name)
                                   : CStlSettings().SaveStlFile(*piece, piece->name);
        // A cancelled or failed piece makes the result false but does not stop the ones after it.
        all = saved && all;
    }
    return all;
}

bool CStlSplitAuto::SaveSelected()
{
    if (m_selected < 0)
        return false;
    CStlFile& piece = *pieces[static_cast<std::size_t>(m_selected)];
    return CStlSettings().SaveStlFileAs(piece, piece.name);
}

uint32_t CStlSplitAuto::PieceColour(int32_t index) const
{
    return stl_colours::ForNumber(pieces[static_cast<std::size_t>(index)]->fileNumber);
}

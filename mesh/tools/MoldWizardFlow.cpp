/*
 * Runs the mold wizard as a chain in which each result is made from the one before: part,
 * sections, built molds, drilled molds. ResetSections, ResetMolds and ResetDrilled each drop their
 * own stage and then the later ones, while the compute steps return early when their result is
 * still there. PlaneNext and BuildMolds compare the current values with those in Memory to decide
 * what to drop, and holes use the m_holesChanged flag instead. The pages are expected in the order
 * PlaneNext, BlocksNext, HolesNext, because the hole steps need the outline of a finished build.
 * ExportCopy and SaveMold work on the drilled molds, never on the built ones.
 */
#include "mesh/tools/MoldWizardFlow.h"

#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/MoldSections.h"
#include "mesh/tools/MoldTexts.h"

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Absorbs the rounding of values that went through a text field: 10.0 and 10.00000005 count as
// equal, 10.0 and 10.001 do not.
bool Differ(double a, double b)
{
    return std::abs(a - b) > CMoldWizardFlow::kChangeTolerance;
}

// Replaces only the first mark and returns the text unchanged when there is none.
std::string Replace(std::string text, const std::string& mark, const std::string& value)
{
    const std::size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

// Compares each field of MoldPlaneValues. A field added there must be added here too, or changing
// it would leave old sections and molds in use.
bool PlaneChanged(const MoldPlaneValues& a, const MoldPlaneValues& b)
{
    return a.plane != b.plane || a.type != b.type || Differ(a.distance, b.distance) ||
           Differ(a.extrusionA, b.extrusionA) || Differ(a.extrusionB, b.extrusionB);
}

// Covers each field of MoldBlockValues for the same reason: one left out would let BuildMolds
// return molds of other sizes.
bool BlocksChanged(const MoldBlockValues& a, const MoldBlockValues& b)
{
    return a.shape != b.shape || Differ(a.offset, b.offset) || Differ(a.heightA, b.heightA) ||
           Differ(a.heightB, b.heightB) || Differ(a.borderLeft, b.borderLeft) || Differ(a.borderRight, b.borderRight) ||
           Differ(a.borderBottom, b.borderBottom) || Differ(a.borderTop, b.borderTop);
}

}  // namespace

bool CMoldWizardFlow::LoadStl(const std::filesystem::path& path)
{
    partPath = path;
    part.solids.clear();
    // The reset is needed even when the plane values stay the same: PlaneNext would then see no
    // change and go on with the sections of the previous part.
    ResetSections();
    return CStlSettings().LoadStlFile(part, path, true);
}

void CMoldWizardFlow::ChoosePlane(MoldPlane chosen)
{
    // Sections are not dropped here; PlaneNext notices the new plane or distance. Without a part
    // the old distance stays.
    plane.plane = chosen;
    if (!part.solids.empty())
        plane.distance = MoldPlaneCentre(*part.solids[0], chosen);
}

bool CMoldWizardFlow::MakePlate(CStlSolid& plate)
{
    if (part.solids.empty())
        return false;
    MakeMoldPlate(*part.solids[0], plane.plane, plane.distance, plate);
    return true;
}

void CMoldWizardFlow::ResetSections()
{
    sections.RemoveAllCurves();
    ResetMolds();
}

bool CMoldWizardFlow::ComputeSections()
{
    // Sections that are present count as valid, so whoever changes the plane has to call
    // ResetSections first. A failed cut leaves the list empty and is therefore tried again at the
    // next call.
    if (sections.GetSize() > 0)
        return true;
    if (part.solids.size() != 1)
        return false;
    return ComputeMoldSections(*part.solids[0], plane.plane, plane.distance, sections);
}

CMoldWizardFlow::Remembered& CMoldWizardFlow::Memory()
{
    // One record serves all flow objects of the program, so a second wizard compares its values
    // with those of the first.
    static Remembered memory;
    return memory;
}

MoldStep CMoldWizardFlow::PlaneNext()
{
    Remembered& memory = Memory();
    if (!memory.plane || PlaneChanged(plane, memory.lastPlane))
        ResetSections();
    // Stored before the cut is tried. After a failure with the same values the list is still
    // empty, so ComputeSections cuts again without a reset.
    memory.plane = true;
    memory.lastPlane = plane;
    if (!ComputeSections()) {
        GetReporter().ShowMessage(mold_texts::IDS_MOLD_NO_SECTION, mold_texts::kNoSection, MessageType::Error);
        return MoldStep::Stay;
    }
    // The question comes only with two or more outlines. Answering No keeps the sections, so
    // pressing Next again without changes asks again without a new cut.
    if (sections.GetSize() > 1 &&
        !GetReporter().AskYesNo(mold_texts::IDS_MOLD_SEVERAL_SECTIONS,
                                Replace(mold_texts::kSeveralSections, "%i", std::to_string(sections.GetSize()))))
        return MoldStep::Stay;
    // A plain split uses no block sizes or holes, so the molds are built here and ApplyHoles
    // merely copies them to the drilled molds that the last page works with.
    if (plane.type != MoldType::JustSplit)
        return MoldStep::Next;
    bool rebuilt = false;
    BuildMolds(rebuilt);
    ApplyHoles();
    return MoldStep::ToLastPage;
}

void CMoldWizardFlow::ResetMolds()
{
    // Listeners are told first, while the triangles still exist, so that a view can let go of them
    // before Clear.
    if (onMoldsDropped)
        onMoldsDropped();
    builder.Clear();
    m_splitDone = false;
    ResetDrilled();
}

void CMoldWizardFlow::ComputeMinHeights()
{
    if (part.solids.empty())
        return;
    // Only the negative type takes the part's depth into account; a positive mold needs just the
    // floor of 1.0 and a split nothing.
    if (plane.type != MoldType::Negative) {
        minHeightA = minHeightB = plane.type == MoldType::Positive ? kFloor : 0.0;
        return;
    }
    const C3DBox box = part.solids[0]->GetExtents();
    double low = box.minZ, high = box.maxZ;
    if (plane.plane == MoldPlane::XZ) {
        low = box.minY;
        high = box.maxY;
    } else if (plane.plane == MoldPlane::YZ) {
        low = box.minX;
        high = box.maxX;
    }
    // Mold A takes the side below the plane and B the side above. For a part from 0 to 30 cut at
    // 12 with extrusions 0 and 2, A needs 12 + 0 + 1 = 13 and B needs 18 + 2 + 1 = 21.
    minHeightA = (plane.distance - low) + plane.extrusionA + kFloor;
    minHeightB = (high - plane.distance) + plane.extrusionB + kFloor;
}

void CMoldWizardFlow::ProposeHeights()
{
    if (blocks.heightA < 0.0)
        blocks.heightA = minHeightA;
    if (blocks.heightB < 0.0)
        blocks.heightB = minHeightB;
}

void CMoldWizardFlow::CheckMinHeights()
{
    const struct {
        // A reference into blocks, so the assignment in the loop changes the wizard's own value
        // although c is const.
        double& height;
        double minimum;
        const char* letter;
    } checks[] = {{blocks.heightA, minHeightA, "A"}, {blocks.heightB, minHeightB, "B"}};
    for (const auto& c : checks) {
        // The slack lets a height pass that was rounded for display: with a minimum of 13, 12.99
        // stays and 12.9 becomes 13.
        if (c.height < c.minimum - kHeightSlack) {
            GetReporter().ShowMessage(mold_texts::IDS_MOLD_HEIGHT_CORRECTED,
                                      Replace(mold_texts::kHeightCorrected, "%c", c.letter), MessageType::Error);
            c.height = c.minimum;
        }
    }
}

void CMoldWizardFlow::LimitBlockValues()
{
    // The sign is dropped before the limit is applied, so -15 becomes 15 while 0.2 and 0 become 1.
    for (double* v : {&blocks.offset, &blocks.heightA, &blocks.heightB, &blocks.borderLeft, &blocks.borderRight,
                      &blocks.borderBottom, &blocks.borderTop})
        *v = std::max(std::abs(*v), MoldBlockValues::kMinValue);
}

MoldSettings CMoldWizardFlow::BuildSettings() const
{
    MoldSettings s;
    s.plane = plane.plane;
    s.distance = plane.distance;
    s.type = plane.type;
    s.extrusionA = plane.extrusionA;
    s.extrusionB = plane.extrusionB;
    s.shape = blocks.shape;
    s.offset = blocks.offset;
    s.heightA = blocks.heightA;
    s.heightB = blocks.heightB;
    s.borderLeft = blocks.borderLeft;
    s.borderRight = blocks.borderRight;
    s.borderBottom = blocks.borderBottom;
    s.borderTop = blocks.borderTop;
    return s;
}

// The pointers still belong to sections and are good only until that list changes.
std::vector<const CCurve*> CMoldWizardFlow::SectionList() const
{
    std::vector<const CCurve*> list;
    for (int i = 0; i < sections.GetSize(); ++i)
        list.push_back(sections.GetAt(i));
    return list;
}

bool CMoldWizardFlow::BuildMolds(bool& rebuilt)
{
    rebuilt = false;
    // A split does not depend on the block values, so a change in them must not drop it.
    if (plane.type != MoldType::JustSplit) {
        Remembered& memory = Memory();
        if (!memory.blocks || BlocksChanged(blocks, memory.lastBlocks))
            ResetMolds();
        memory.blocks = true;
        memory.lastBlocks = blocks;
    }
    if (!builder.moldA.solids.empty() && !builder.moldB.solids.empty())
        return true;
    // A split may leave one side without solids, which the test above would take for not built;
    // the flag records that it was done.
    if (plane.type == MoldType::JustSplit && m_splitDone)
        return true;
    // Set before the attempt, so it is also true when the build fails.
    rebuilt = true;
    if (part.solids.empty())
        return false;
    // After ResetMolds above this is a second call in a row, so a listener must cope with having
    // nothing left to release.
    if (onMoldsDropped)
        onMoldsDropped();
    GetReporter().BeginProgress(mold_texts::kCreating);
    const bool built = builder.Build(part, SectionList(), BuildSettings());
    GetReporter().EndProgress();
    m_splitDone = built && plane.type == MoldType::JustSplit;
    return built;
}

MoldStep CMoldWizardFlow::BlocksNext()
{
    // Signs and lower limits come first, then the minimum heights, and only then the build, so
    // that BuildMolds compares and remembers the corrected values. The minimum heights must
    // already be up to date from ComputeMinHeights.
    LimitBlockValues();
    CheckMinHeights();
    bool rebuilt = false;
    if (BuildMolds(rebuilt))
        return MoldStep::Next;
    GetReporter().ShowMessage(0, mold_texts::kBuildFailed, MessageType::Error);
    return MoldStep::Stay;
}

void CMoldWizardFlow::ResetDrilled()
{
    if (onDrilledDropped)
        onDrilledDropped();
    drilledA.solids.clear();
    drilledB.solids.clear();
}

ReferenceHoleCheck CMoldWizardFlow::CheckHoles(bool sayAllOk)
{
    // Reads the outline of the built molds, so a successful build must come first.
    const ReferenceHoleCheck check = holes.Check(*builder.outline);
    const struct {
        int count, id;
        const char* text;
    } reports[] = {{check.outside, mold_texts::IDS_MOLD_HOLES_OUTSIDE, mold_texts::kHolesOutside},
                   {check.overlapping, mold_texts::IDS_MOLD_HOLES_OVERLAPPING, mold_texts::kHolesOverlapping},
                   {check.corrected, mold_texts::IDS_MOLD_HOLES_CORRECTED, mold_texts::kHolesCorrected}};
    for (const auto& r : reports)
        if (r.count > 0)
            GetReporter().ShowMessage(r.id, Replace(r.text, "%i", std::to_string(r.count)), MessageType::Information);
    // The check has altered the list, so molds drilled with the earlier holes no longer match it.
    if (check.Total() > 0)
        m_holesChanged = true;
    else if (sayAllOk)
        GetReporter().ShowMessage(mold_texts::IDS_MOLD_HOLES_ALL_OK, mold_texts::kHolesAllOk, MessageType::Information);
    return check;
}

std::vector<int> CMoldWizardFlow::ApplyHoles()
{
    if (plane.type != MoldType::JustSplit)
        CheckHoles(false);
    else
        holes.holes.clear();
    // Tested after CheckHoles, which may just have set the flag.
    if (m_holesChanged)
        ResetDrilled();
    if (!drilledA.solids.empty() && !drilledB.solids.empty())
        return {};
    m_holesChanged = false;
    if (onDrilledDropped)
        onDrilledDropped();
    // Drilling works on copies and leaves the builder's molds whole, so changed holes start again
    // from undrilled blocks without a new build.
    drilledA.solids.CopyFrom(builder.moldA.solids);
    drilledB.solids.CopyFrom(builder.moldB.solids);
    if (holes.holes.empty())
        return {};
    GetReporter().BeginProgress(mold_texts::kApplyingHoles);
    std::vector<int> missed = holes.DrillAll(drilledA, drilledB, builder.planeHeight);
    GetReporter().EndProgress();
    return missed;
}

MoldStep CMoldWizardFlow::HolesNext()
{
    const std::vector<int> missed = ApplyHoles();
    if (missed.empty())
        return MoldStep::Next;
    std::string numbers;
    for (int i : missed)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(i + 1);
    // The indexes count from 0 and the message from 1: missed holes 0 and 2 are shown as "1, 3".
    GetReporter().ShowMessage(0, Replace(mold_texts::kHolesNotDrilled, "%s", numbers), MessageType::Error);
    // The same holes are tried again at the next Next.
    m_holesChanged = true;
    return MoldStep::Stay;
}

bool CMoldWizardFlow::PlaceHolesAutomatically(int count, double distance, const CReferenceHole& model)
{
    if (!holes.PlaceAutomatically(*builder.outline, blocks.shape, count, distance, model)) {
        GetReporter().ShowMessage(mold_texts::IDS_MOLD_CANNOT_APPLY, mold_texts::kCannotApply, MessageType::Error);
        return false;
    }
    // Set only on success, so a refused placement keeps the molds already drilled.
    m_holesChanged = true;
    return true;
}

void CMoldWizardFlow::ExportCopy(bool moldA, CStlFile& copy) const
{
    const CStlFile& mold = moldA ? drilledA : drilledB;
    copy.solids.CopyFrom(mold.solids);
    // One box around all solids of the mold gives one common transform, which keeps their
    // positions relative to each other.
    const C3DBox box = copy.solids.GetExtents();
    const bool negative = plane.type == MoldType::Negative;
    CTransform3D t;
    // Mold A is turned over unless the type is negative, and mold B only when it is. A half turn
    // about the box centre leaves the box where it was, so the minZ measured before still holds: a
    // mold from 5 to 25 in Z is turned within that range and then lowered by 5 to stand from 0 to
    // 20. Mold A of the negative type gets neither step.
    if (moldA ? !negative : negative)
        t.RotateXAbout(kPi, box.GetCenter(), 0);
    if (!moldA || !negative)
        t.Translate(0.0, 0.0, -box.minZ, 0);
    for (auto& solid : copy.solids) {
        solid->Transform(t);
        // Figures the solid worked out before the move, such as its box, no longer fit the moved
        // triangles.
        solid->InvalidateCache();
    }
}

bool CMoldWizardFlow::SaveMold(bool moldA)
{
    // Looks at the drilled mold, so ApplyHoles must have run even when there are no holes.
    if ((moldA ? drilledA : drilledB).solids.empty()) {
        GetReporter().ShowMessage(mold_texts::IDS_MOLD_EMPTY, mold_texts::kEmptyMold, MessageType::Information);
        return false;
    }
    CStlFile copy;
    ExportCopy(moldA, copy);
    return CStlSettings().SaveStlFileAs(copy, moldA ? "MoldA" : "MoldB");
}

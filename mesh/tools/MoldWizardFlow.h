#pragma once
// The data and the steps of the mold wizard without its windows: the part and
// the parting plane, the sections, the built molds, the reference holes and
// the drilled molds. Each step computes only what is missing and keeps it; a
// changed input drops everything that was made from it, so that going back
// and forth without changes repeats no long computation.

#include "mesh/CStlFile.h"
#include "mesh/tools/CReferenceHoleList.h"
#include "mesh/tools/MoldBuilder.h"

#include "core/model/collection/CQVKCurves.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Where a page's Next leads.
enum class MoldStep { Stay, Next, ToLastPage };

struct MoldPlaneValues {
    MoldPlane plane = MoldPlane::XY;
    double distance = 0.0;
    MoldType type = MoldType::Negative;
    double extrusionA = 0.0;
    double extrusionB = 0.0;
};

struct MoldBlockValues {
    // Every value of the block page is at least this.
    static constexpr double kMinValue = 1.0;
    MoldShape shape = MoldShape::Box;
    double offset = 15.0;
    double heightA = -1.0;  // below 0: not set yet, the minimum is proposed
    double heightB = -1.0;
    double borderLeft = 15.0;
    double borderRight = 15.0;
    double borderBottom = 15.0;
    double borderTop = 15.0;
};

class CMoldWizardFlow {
public:
    // Values that differ by no more than this count as unchanged.
    static constexpr double kChangeTolerance = 1e-7;
    // A height this much below its minimum is corrected.
    static constexpr double kHeightSlack = 0.02;
    // The minimum heights keep this much of the block under the part.
    static constexpr double kFloor = 1.0;

    // Reads the part (first solid only); false when it cannot be used.
    bool LoadStl(const std::filesystem::path& path);

    // --- the plane and the mold type -----------------------------------------------------------------
    // The distance through the middle of the part for the plane.
    void ChoosePlane(MoldPlane plane);
    // The plate that shows the plane; false without a part.
    bool MakePlate(CStlSolid& plate);
    // Drops the sections and everything after them.
    void ResetSections();
    bool ComputeSections();
    // Next of the first page: changed values drop the sections; no section
    // stays (after the message); several go on only when the user agrees.
    // A plain split is built and drilled at once and goes to the last page.
    MoldStep PlaneNext();

    // --- the blocks ------------------------------------------------------------------------------------
    void ResetMolds();
    // The minimum heights for the current plane, type and extrusions.
    void ComputeMinHeights();
    // Unset heights take their minimum.
    void ProposeHeights();
    // Heights below their minimum are raised to it (after a message each).
    void CheckMinHeights();
    // Values below the minimum become the minimum.
    void LimitBlockValues();
    // Builds the molds unless they exist for the same values; rebuilt tells
    // whether this call built them.
    bool BuildMolds(bool& rebuilt);
    // Next of the block page: a failed build is said and the page stays.
    MoldStep BlocksNext();
    // Several sections leave only the box.
    bool ShapedOffered() const { return sections.GetSize() <= 1; }

    // --- the holes -------------------------------------------------------------------------------------
    void HolesChanged() { m_holesChanged = true; }
    void ResetDrilled();
    // The check with its messages ("All OK!" when asked for and nothing changed).
    ReferenceHoleCheck CheckHoles(bool sayAllOk);
    // Drills copies of the built molds unless done for the same holes; the
    // holes that could not be drilled (numbered from 0).
    std::vector<int> ApplyHoles();
    // Next of the hole page: holes not drilled are named and the page stays.
    MoldStep HolesNext();
    bool PlaceHolesAutomatically(int count, double distance, const CReferenceHole& model);

    // --- the finished molds ----------------------------------------------------------------------------
    // A copy of a drilled mold laid out to be saved: standing on Z = 0 with
    // its open side up.
    void ExportCopy(bool moldA, CStlFile& copy) const;
    // Asks for a name ("MoldA", "MoldB") and writes the laid-out copy; an
    // empty mold is said and nothing is written.
    bool SaveMold(bool moldA);

    CStlFile part;
    std::filesystem::path partPath;
    MoldPlaneValues plane;
    CQVKCurves sections;
    MoldBlockValues blocks;
    double minHeightA = kFloor;
    double minHeightB = kFloor;
    CMoldBuilder builder;
    CReferenceHoleList holes;
    CStlFile drilledA;
    CStlFile drilledB;
    // Heard just before the built or the drilled molds go or are replaced:
    // views that show their triangles let go of them.
    std::function<void()> onMoldsDropped;
    std::function<void()> onDrilledDropped;

private:
    MoldSettings BuildSettings() const;
    std::vector<const CCurve*> SectionList() const;

    // What the sections and the molds were last made with, kept for the
    // whole program run; nothing at first, so the first time always counts
    // as a change. A new run starts without sections or molds, so it still
    // computes them for its own part.
    struct Remembered {
        bool plane = false;
        MoldPlaneValues lastPlane;
        bool blocks = false;
        MoldBlockValues lastBlocks;
    };
    static Remembered& Memory();
    bool m_holesChanged = false;
    bool m_splitDone = false;
};

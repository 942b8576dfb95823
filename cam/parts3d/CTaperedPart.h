#pragma once
// A tapered part: a foam piece whose two faces have different profiles. The
// wire runs between two carriages; the left one (XY tower) follows the
// reference face, the right one (UV tower) the other face. Each face is a
// region whose contours (outline and islands) carry their own synchro points,
// matched by position between the two faces. The part file (".p3d") holds
// the part body, which the cutting project also stores inside its own file.

#include "core/geometry/CRect2D.h"
#include "core/model/entities/CCurve.h"

#include <array>
#include <filesystem>
#include <string>

class CMemFile;

// Turn angles above which a junction counts as a corner for the automatic
// synchro points: the tapered part dialog offers these two.
inline constexpr double kSynchroCornerAngleWide = 1.3962634015954636;     // 80 degrees
inline constexpr double kSynchroCornerAngleNarrow = 0.39269908169872414;  // 22.5 degrees

class CTaperedPart {
public:
    static constexpr const char* kFileExtension = ".p3d";
    static constexpr const char* kVersion = "v1.00";
    static constexpr double kDefaultWidthMM = 100.0;

    // The unit is the program-wide one; the width 100 mm in that unit.
    CTaperedPart();
    virtual ~CTaperedPart();
    CTaperedPart(const CTaperedPart& other);
    CTaperedPart& operator=(const CTaperedPart& other);

    // --- faces -------------------------------------------------------------------------------
    int GetReferenceIndex() const { return m_referenceIndex; }
    int GetOtherIndex() const { return 1 - m_referenceIndex; }
    CCurve& GetReferenceSide() { return m_sides[GetReferenceIndex()]; }
    CCurve& GetOtherSide() { return m_sides[GetOtherIndex()]; }
    // The face in stored order (0 or 1).
    CCurve& GetStoredSide(int i) { return m_sides[i]; }
    const CCurve& GetStoredSide(int i) const { return m_sides[i]; }
    void SetReferenceIndex(int i) { m_referenceIndex = i == 1 ? 1 : 0; }
    // Swap Left <-> Right: the stored order of the faces stays.
    void SwapSides() { m_referenceIndex = 1 - m_referenceIndex; }

    // Deselects stored side i, turns its outline counter-clockwise and its
    // islands clockwise (their synchro points turned with them) and names the
    // islands "A", "B", ...; false (side unchanged) when it is not a region.
    bool NormalizeSide(int i);
    // Both sides; true only when both are regions.
    bool NormalizeSides();
    // Together: both faces moved by the negated centre of stored side 0's
    // extents; otherwise each face centred on the origin on its own. Both
    // sides must be regions, else false.
    bool CenterSides(bool together);
    bool CenterSide(int i);
    // Unit names become "millimeter" and "mm"; a part made in another unit is
    // scaled about the origin by its unit factor: faces, the synchro points
    // of every contour, and the width. The unit factor itself stays.
    void ConvertToMillimetres();

    // --- extents -----------------------------------------------------------------------------
    CRect2D GetReferenceExtents();
    CRect2D GetOtherExtents();
    CRect2D GetExtents();
    CRect2D GetPlacedReferenceExtents();
    CRect2D GetPlacedOtherExtents();
    CRect2D GetPlacedExtents();

    // --- synchro points ----------------------------------------------------------------------
    // Matching synchro points on the outlines of the two stored sides and on
    // each island pair. True when every pair ended with equal counts. The
    // message is emptied, then on failure lists the contours that failed;
    // sides with different island counts give false at once, message untouched.
    bool AutoCreateSynchroPoints(double angleTol, std::string& message);
    // On the outlines of the two working sides: equal counts advancing the same
    // way; pairs that coincide, and pairs at both contours' start or end, are
    // dropped from both lists.
    bool CheckWorkingSynchroOrder();

    // --- file --------------------------------------------------------------------------------
    // The whole file; a file that cannot be opened, written, or read through
    // is reported (its path named) and gives false. A failed read leaves the
    // part as it was.
    bool ReadFile(const std::filesystem::path& path);
    bool WriteFile(const std::filesystem::path& path) const;
    // The part body. Only the known version is taken; any other is refused
    // with message 64033 naming path. A failed read leaves the part as it was.
    bool Read(CMemFile& file, const std::string& path = std::string());
    bool Write(CMemFile& file) const;

    // --- values ------------------------------------------------------------------------------
    std::string m_unitName;
    std::string m_unitAbbrev;
    double m_unitFactor = 1.0;  // one millimetre in the part's unit
    double m_width = kDefaultWidthMM;
    std::string m_sourcePath;
    double m_placeX = 0.0;
    double m_placeY = 0.0;
    int32_t m_displayFlag = 0;  // preview option; copied, never stored
    // The faces after kerf and placement, rebuilt before each path; never stored.
    std::array<CCurve, 2> m_workingSides;

private:
    void CopyFrom(const CTaperedPart& other);

    int32_t m_referenceIndex = 0;
    std::array<CCurve, 2> m_sides;
};

// The rule cascade on one pair of matched contours: corners and line-arc
// changes, corners, changes, then every junction. True when both contours
// end with the same number of synchro points; otherwise they keep the points
// of the last attempt.
bool MatchSynchroPoints(CCurve& left, CCurve& right, double angleTol);

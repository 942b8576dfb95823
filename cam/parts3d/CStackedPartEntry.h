#pragma once
// One part of a stack of rotary parts: a TwistRot part or an STL part with its
// gap to the part before, its turn about the axis, its scale factors, two
// turn-over switches and its lathe-milling options. It places the part in the
// stack, hands the lathe and rotating-table writers the contours of each
// section of the part (the kerf-compensated one with the part's safe leads)
// and orders the sections for cutting.
//
// Section contours lie in the plane of the cut: x the distance from the axis,
// y the position along it; z carries the rotation of the axis at that point
// (radians). The kerf offset is the path library's offset of the contour (its
// corners joined as the library joins them); a TwistRot section whose angle
// changes along it keeps one offset point per contour point, snapped onto the
// offset, so that every point keeps its angle.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/CTransform3D.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CCurve;
class CPointList;
class CStackedParts;
class CStlPart;
class CStlSolid;
class CTwistRotPart;
class IniBatch;

// Stored in "TipoParte".
enum class StackedPartKind : int { None = -1, TwistRot = 0, Stl = 1 };

// The colour of an entry without a part (the menu colour of the desktop).
inline constexpr int kStackedNoPartColour = 0xF0F0F0;
// Kerf offsets and scale factors within this of 0 or 1 count as none.
inline constexpr double kStackedSameScale = 1e-7;
// The pieces of a kerf offset are joined where their ends lie this close (mm).
inline constexpr double kStackedJoinTolerance = 0.01;
// Profile heights within this of a part's ends (beyond its start cutout) get no
// point of their own (mm).
inline constexpr double kStackedProfileEndMargin = 1.0;
// The horizontal line through a profile height reaches this far beyond the contour (mm).
inline constexpr double kStackedProfileLineReach = 10.0;

class CStackedPartEntry {
public:
    explicit CStackedPartEntry(int partId);
    virtual ~CStackedPartEntry();
    CStackedPartEntry(const CStackedPartEntry&) = delete;
    CStackedPartEntry& operator=(const CStackedPartEntry&) = delete;

    static std::string GetSectionName(int position);
    std::filesystem::path GetPartFilePath(const std::filesystem::path& folder, int position) const;
    // The section of the entry in "Main.ini" (no part file).
    void WriteParameters(IniBatch& ini, int position) const;
    void ReadParameters(const IniBatch& ini, int position);
    // The part file of the entry in folder; false (after the part's message) when
    // it could not be written or read. Loading makes the part first.
    bool SavePart(const std::filesystem::path& folder, int position) const;
    bool LoadPart(const std::filesystem::path& folder, int position);

    // --- the part ----------------------------------------------------------------------------------
    void SetTwistRotPart(std::unique_ptr<CTwistRotPart> part);
    void SetStlPart(std::unique_ptr<CStlPart> part);
    CTwistRotPart* GetTwistRotPart() const { return m_twistRot.get(); }
    CStlPart* GetStlPart() const { return m_stl.get(); }
    bool HasPart() const { return m_twistRot || m_stl; }
    // The solid the part shows (TwistRot: only with exactly one solid; STL: the
    // original one, or the cut one with final); null without one.
    CStlSolid* GetPartSolid(bool final = false) const;
    int GetColour() const;
    void SetColour(int colour);
    int GetSectionCount() const;
    std::array<double, 2> GetCutoutOffsets() const;
    C3DBox GetPartExtents() const;

    // --- placement ---------------------------------------------------------------------------------
    CTransform3D GetPreviewTransform() const;
    // Section contours of a TwistRot part: scale, the turn by the angle in their
    // plane, the move along the axis.
    CTransform3D GetPlacementTransform() const;
    C3DBox GetExtents() const;

    // --- cutting -----------------------------------------------------------------------------------
    // The contour of section index, the same with its safe leads (without the end
    // lead when noLeadOut), and the contour offset by kerfOffset with the leads
    // (the lead contour itself when the offset gives no single piece). Points
    // are walked at the cutting tolerance. False without a part or for an index
    // out of range.
    bool BuildCutSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead, C3DPolyline& offset,
                         bool noLeadOut) const;
    // 0 .. n-1, or interleaved: a half turn on, then the next section, and so on.
    void GetSectionOrder(std::vector<int>& order, bool interleaved) const;
    static std::vector<int> SectionOrder(int n, bool interleaved);
    // The axial step between milling slices for the stack's working tool.
    double GetMillingStep() const;

    // --- values ------------------------------------------------------------------------------------
    CStackedParts* owner = nullptr;
    int partId;
    StackedPartKind kind = StackedPartKind::None;
    std::string name;
    double dz_mm = 0.0;  // gap to the part before
    double angle = 0.0;  // radians
    double kxy = 1.0;
    double kz = 1.0;
    int mirrorTopDown = 0;
    int rotateTopDown = 0;
    int millingApply = 1;
    int millingRotationsNumberTwistRot = 64;
    int millingStepType = 0;
    int millingDefaultRange = 1;
    int millingEnableZDeepLimit = 0;
    double millingZDeepLimitMM = -100.0;
    double millingDistStartMM = 0.0;
    double millingDistEndMM = 0.0;
    double millingRoundingTolMM = 0.5;
    int millingEnableYAxis = 1;
    int millingGestioneStl = 0;
    int millingApplyRounding = 1;
    // Set by the stack's layout.
    double startPosition = 0.0;
    double nextGap = 0.0;
    // Set by the milling computation: 1 at the start of every slice; in the
    // follow mode, whether the rotation grew at the last interpolated step.
    // Working state only: not kept in the stack's file.
    int turnDirection = 1;

private:
    bool BuildStlSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead, C3DPolyline& offset,
                         bool noLeadOut) const;
    bool BuildTwistRotSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                              C3DPolyline& offset, bool noLeadOut) const;
    void ApplyTurnOver(C3DPolyline& polyline) const;
    // The points of an STL section's contour, each with its rotation value, then
    // a point for each inner vertex of the section's twist graph.
    void AppendContourPoints(int index, const CPointList& contour, C3DPolyline& out) const;

    std::unique_ptr<CTwistRotPart> m_twistRot;
    std::unique_ptr<CStlPart> m_stl;
};

// --- the geometry of section contours -------------------------------------------------------------------
// The one curve of the path library's offset of the open polyline at distance
// (to the right of its direction: away from the axis for a contour that climbs
// on the side of positive x), its pieces joined within kStackedJoinTolerance;
// null when the offset gives no piece or several. A collinear tolerance above
// 0 first removes the collinear vertices of the contour.
std::unique_ptr<CCurve> OffsetSectionContour(const CPointList& contour, double distance, double collinearTol = 0.0);
// The curve's path walked into points within the chord tolerance.
CPointList WalkCurvePoints(CCurve& curve, double tolerance);
// Each point moved onto the offset piece (x, y; z kept): to its projection when
// that lies within 1.2 x kerf + 0.1 in x, in y and in distance, else to the
// piece's nearest vertex when nearer than that, else left where it is.
void SnapToContour(C3DPointArray& points, CCurve& piece, double kerf);

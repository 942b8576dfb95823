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
// (radians).

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/CTransform3D.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    // Scale and move along the axis of section contours (the turn about the axis
    // travels in their angle coordinate).
    CTransform3D GetPlacementTransform() const;
    C3DBox GetExtents() const;

    // --- cutting -----------------------------------------------------------------------------------
    // The contour of section index, the same with its safe leads (without the end
    // lead when noLeadOut), and the lead contour offset outwards by kerfOffset
    // (point for point). False without a part or for an index out of range.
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

private:
    bool BuildStlSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead, C3DPolyline& offset,
                         bool noLeadOut) const;
    bool BuildTwistRotSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                              C3DPolyline& offset, bool noLeadOut) const;
    void ApplyTurnOver(C3DPolyline& polyline) const;

    std::unique_ptr<CTwistRotPart> m_twistRot;
    std::unique_ptr<CStlPart> m_stl;
};

// The polyline offset point for point by distance to the side away from the axis
// (larger x); z is kept. Fewer than two points are copied.
void OffsetAwayFromAxis(const C3DPointArray& source, C3DPolyline& out, double distance);

#pragma once
// The rotations of an STL part cut on the rotary axis. The block turns about
// the vertical axis to each rotation's angle and the wire cuts the solid's
// outline on one side of the axis there. A twisted rotation turns with the
// height: its law holds (angle, per-mille height) points, and the twist graph
// (angle x 100, per-mille height) is what the angle at a height is read from.
//
// The curves of a rotation are derived data that the contour computation
// fills; they are kept as vertex lists in the rotation's section plane
// (X across the wire, 0 on the axis; Y the height).

#include "core/geometry/CPointList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Two angles closer than this are one rotation.
inline constexpr double kStlRotationSameAngle = 0.001;
// A pick deletes the rotation nearest to it only within this angle (radians).
inline constexpr double kStlRotationPickAngle = 0.1;
// Twist law heights are per mille of the part's height.
inline constexpr double kStlTwistHeightScale = 1000.0;
// The twist graph draws angles this many times larger than the law holds them.
inline constexpr double kStlTwistGraphAngleScale = 100.0;

// |a - b| with a - b brought into [-pi, pi] by whole turns.
double AngleDifference(double a, double b);
// The rotation whose wire runs in direction theta (picked in a plan preview).
double AngleFromPreviewPick(double theta);

class CStlPart;
class CStlRotationArray;
class CStlSolid;

// Pixels along the mean side of the outline picture, by section accuracy 0, 1, 2.
inline constexpr int kStlRasterPixels[3] = {300, 1000, 2000};
// The outline picture's frame grows by this part of each side.
inline constexpr double kStlRasterMargin = 0.03;
// The highest section accuracy (the exact union of the projected triangles).
inline constexpr int kStlMaxSectionAccuracy = 3;

class CStlRotation {
public:
    CStlRotation() = default;
    virtual ~CStlRotation() = default;
    CStlRotation(const CStlRotation&) = default;
    CStlRotation& operator=(const CStlRotation&) = default;

    static std::string GetSectionName(int i);
    bool ReadIni(const std::filesystem::path& ini, int i);
    bool WriteIni(const std::filesystem::path& ini, int i) const;

    // Stores the flag; a twisted rotation gets at least a constant law
    // (angle at heights 0 and 1000) and its graph rebuilt.
    void SetTwisted(bool twisted);
    // Adds (angle, z / height x 1000) to the law, the angle unwrapped against
    // the last twist angle so that the law never jumps by more than half a turn.
    void AddTwistPoint(double angle, double z, double height);
    // The angle at height z of a part of that height: the plain angle when not
    // twisted, or when z lies outside the law's heights.
    double GetAngleAt(double z, double height);
    void ShiftTwistAngles(double d);
    void RebuildTwistGraph();

    // The section contour from the solid turned by the angle (or, for the
    // back half of an even list, mirrored from the front half); without
    // force a contour already there stays.
    bool ComputeSection(CStlPart& part, CStlRotationArray& list, int index, bool force);
    // The outline of the turned solid seen across the wire into the profile
    // work curve, counter-clockwise; accuracy 0 .. 2 traces a picture.
    bool BuildContour(const CStlSolid& turned, int accuracy);
    // The closed outlines traced from a picture of the projected triangles.
    static bool RasterContour(const CStlSolid& turned, std::vector<CPointList>& out, int accuracy);
    // The part of the contour on the side X >= 0, from its lowest to its
    // highest crossing of the axis.
    bool BuildProfile();
    bool BuildCutPath(CStlPart& part);
    // Where this rotation's wire, a chord of half length halfLength, touches
    // the outline from outside (from the other side with opposite); true
    // when the wire then crosses the ray from the axis in its direction once.
    bool FindTangentWire(const CPointList& outline, double halfLength, CPoint2D& middle, CPoint2D& end1, CPoint2D& end2,
                         bool opposite) const;
    // Start (0) or end (1) of the cut path; a zero point without one.
    CPoint2D GetCutPathEnd(int which) const;
    // That end moved by the part's safe offset along its safe angle.
    CPoint2D GetSafePoint(int which, const CStlPart& part) const;

    double angle = 0.0;
    int twisted = 0;
    CPointList twistLaw;    // (angle, per-mille height), sorted by height
    CPointList twistGraph;  // (angle x 100, per-mille height) through the law's points
    int profileMonotone = 1;
    int mainRotation = 0;
    double lastTwistAngle = 0.0;
    double referenceAngle = 0.0;
    CPointList sectionContour;  // closed outline across the wire
    CPointList profileWork;
    CPointList halfProfile;
    CPointList cutPath;
    int roundingCount = 0;
    double roundingWeight = 0.0;
};

class CStlRotationArray {
public:
    CStlRotationArray() = default;
    virtual ~CStlRotationArray() = default;
    CStlRotationArray(const CStlRotationArray&) = delete;
    CStlRotationArray& operator=(const CStlRotationArray&) = delete;

    int GetSize() const { return static_cast<int>(m_rotations.size()); }
    bool IsEmpty() const { return m_rotations.empty(); }
    CStlRotation& operator[](int i) { return *m_rotations[static_cast<std::size_t>(i)]; }
    const CStlRotation& operator[](int i) const { return *m_rotations[static_cast<std::size_t>(i)]; }

    CStlRotation* AddNew();
    CStlRotation* InsertNewAt(int i);
    void DeleteAt(int i);
    void DeleteAll() { m_rotations.clear(); }
    void Swap(CStlRotationArray& other) noexcept
    {
        m_rotations.swap(other.m_rotations);
        std::swap(custom, other.custom);
        std::swap(twisted, other.twisted);
    }
    // n rotations at i x 2 pi / n (none for n <= 0).
    void SetEven(int n);

    // The "RotazioniStl" keys. A list that is not custom reads nothing more
    // and stays as it was.
    bool ReadIni(const std::filesystem::path& ini);
    bool WriteIni(const std::filesystem::path& ini) const;

    void UpdateTwistCurves();
    // Section contours of every rotation (twisted lists by horizontal sections).
    bool ComputeProfiles(CStlPart& part, bool force);
    bool ComputeTwistedProfiles(CStlPart& part, bool force);
    // WrapAngles, SortByAngle, and RemoveDuplicates unless twisted.
    void Normalize();
    void WrapAngles();
    void SortByAngle();
    void RemoveDuplicates();

    int FindNearestAngle(double a) const;
    bool FindBracket(double a, int& below, int& above) const;
    int FindNearestLastTwistIndex(double a) const;
    CStlRotation* FindNearestLastTwist(double a);
    bool HasAngleNear(double a, double tol) const;

    // Full copies of every rotation; the switches stay.
    void CopyFrom(const CStlRotationArray& other);
    // The switches and each rotation's angle, twist data, contour and work curve.
    void CopyDefinitionFrom(const CStlRotationArray& other);

    int custom = 0;
    int twisted = 0;

private:
    std::vector<std::unique_ptr<CStlRotation>> m_rotations;
};

// What a double-click on the plan preview of the twisted rotations does.
enum class TwistedPickAction { DeletePicked = 0, DoNothing = 1 };

// Applies a pick at angle a; true when the list changed (a rotation within
// kStlRotationPickAngle of a was deleted).
bool ApplyTwistedPick(CStlRotationArray& rotations, TwistedPickAction action, double a);

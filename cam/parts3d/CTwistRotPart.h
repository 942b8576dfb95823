#pragma once
// A TwistRot part: a foam solid for the rotary axis described by generator
// curves (a revolution profile per quadrant, a section shape, a twist and two
// axis curves) and a few parameters. Generate derives from them the section
// levels, the straight cuts the wire makes at each rotation angle, the real
// sections those cuts leave, the cut tracks and a closed triangle mesh.
//
// The part file (".ptw") is a ZIP archive of "Main.ini" (the parameters) and
// one ".cur" file per non-empty generator curve (one entity record each). The
// files pass through a private working folder ("PartStl" + number in the
// program's temporary folder) that is empty between saves and loads and is
// removed with the part.

#include "mesh/CStlFile.h"

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/CPointList.h"
#include "core/model/entities/CCurve.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The parameters of "Main.ini"; the numbers stored are the file's.
struct TwistRotParameters {
    int32_t enableMultiquadrant = 0;
    int32_t multiquadrant180Symmetry = 0;
    int32_t multiquadrant270Symmetry = 0;
    int32_t multiquadrantForceInsideRot = 0;
    int32_t activeQuadrant = 0;
    std::array<int32_t, 4> revolutionKind{};  // 0 line or arc, 1 custom polyline
    std::array<std::array<double, 2>, 4> axisDistance{{{100, 100}, {100, 100}, {100, 100}, {100, 100}}};
    std::array<double, 4> bulge{};
    double height = 200.0;
    int32_t revolutionHeightMode = 0;
    std::array<double, 2> cutoutOffset{};
    std::array<double, 2> minAxisDist{};
    std::array<double, 2> safeOffset{20.0, 20.0};
    std::array<double, 2> safeAngle{};
    double minAxisDistInternal = 10.0;
    int32_t fixConcavities = 0;
    int32_t fixConcavitiesCutEnds = 0;
    double levelStep = 0.5;
    int32_t rotationKind = 0;  // 0 ellipse, 1 custom closed section
    int32_t rotationsNumber = 16;
    double kxyAxes = 1.0;
    int32_t optimizePosition = 1;
    int32_t optimizeCutCount = 1;
    double optimizeCutTolerance = 1.0;
    int32_t maxCutCount = 75;
    int32_t rotationSizeMode = 0;
    int32_t twistKind = 0;  // 0 linear, 1 custom polyline
    int32_t twistMode = 0;  // 1: the twist turns the cut positions (simple rotation)
    std::array<double, 2> twistAngle{};
    int32_t twistHeightMode = 0;
    std::array<int32_t, 2> axisKind{};
    std::array<int32_t, 2> axisHeightMode{};
    int32_t fixSectionConcavities = 0;
    int32_t rgb = 65280;
    double originalCustomHeight = 10.0;
    double originalCustomWidth = 10.0;

    bool operator==(const TwistRotParameters&) const = default;
};

// The lower limits the part dialog keeps; a part file below them takes them.
inline constexpr int32_t kTwistRotMinRotations = 3;
inline constexpr double kTwistRotMinKxy = 0.01;

class CTwistRotPart {
public:
    static constexpr const char* kFileExtension = ".ptw";
    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kMainIni = "Main.ini";
    // Largest part file and largest entry read back.
    static constexpr uint64_t kMaxFileBytes = uint64_t{64} << 20;
    static constexpr uint64_t kMaxEntryBytes = uint64_t{16} << 20;
    static constexpr int kMaxLevels = 2500;

    // The defaults; creates the working folder.
    CTwistRotPart();
    // Removes the working folder and everything in it.
    virtual ~CTwistRotPart();
    CTwistRotPart(const CTwistRotPart&) = delete;
    CTwistRotPart& operator=(const CTwistRotPart&) = delete;

    // The parameters and generator curves of the other part, except the
    // section size mode and the original section width; no derived data.
    void CopyParameters(const CTwistRotPart& other);

    // --- part file ---------------------------------------------------------------------------
    // False (after the file message) when the archive cannot be written.
    bool SaveToArchive(const std::filesystem::path& path);
    // Reads a part file into a copy and takes it only when the whole file was
    // read: a file that cannot be opened, lacks "Main.ini", holds a damaged
    // or oversized known entry, or another version, is reported (64033 for
    // the version) and leaves the part as it was. Entries with other names
    // are never extracted.
    bool LoadFromArchive(const std::filesystem::path& path);
    const std::filesystem::path& GetWorkingFolder() const { return m_workingFolder; }
    std::filesystem::path GetMainIniPath() const { return m_workingFolder / kMainIni; }
    // The entry names of the eight generator curves, in file order.
    static const std::array<const char*, 8>& CurveFileNames();
    // Generator curve i in that order: revolution 0-3, rotation, twist, axis 0-1.
    CCurve& GeneratorCurve(int i);
    const CCurve& GeneratorCurve(int i) const;

    // --- generation --------------------------------------------------------------------------
    // Levels, cuts, sections, tracks and mesh; false when a step fails (what
    // was built so far stays).
    bool Generate();
    // The polyline of the level nearest to height as a closed 2D polyline
    // (sections, or cut-edge lines with sections false); false outside the part.
    bool GetSectionAtHeight(CCurve& out, double height, bool sections) const;
    int GetCutCount() const;
    int GetRealCutCount() const { return m_cutTracks.GetSize(); }
    int GetLevelCount() const { return m_levels[0].GetSize(); }
    double GetCutAngle(int cut) const;
    double GetTwistAngleAtLevel(int level) const;
    double GetBottomTwistAngle() const { return GetTwistAngleAtLevel(0); }
    double GetTopTwistAngle() const { return GetTwistAngleAtLevel(GetLevelCount() - 1); }
    // Start (end 0) or end (1) of a working revolution curve; (0, 0) when empty.
    CPoint2D GetWorkingEndPoint(int quadrant, int end) const;
    // That point moved by the safe offset and angle of the end.
    CPoint2D GetSafePoint(int quadrant, int end) const;
    // Inserts the safe point of the end before the first (end 0) or after the
    // last (1) point of the path, its move scaled by kx, ky; false for fewer
    // than 2 points.
    bool AddSafePoint(int end, C3DPointArray& path, double kx, double ky) const;

    // --- profile concavities -----------------------------------------------------------------
    // Empties the bad list of the quadrant and fills it with the upward then
    // the downward concavities of its levels; their count.
    int CollectBadConcavities(int quadrant);
    const CPointList& GetBadConcavities(int quadrant) const { return m_badConcavities[quadrant]; }
    // Whether the horizontal through the point meets the working profile far
    // apart, or the point lies above its end (upward) or below its start.
    bool IsBadConcavity(int quadrant, const CPoint2D& point, bool upward) const;

    // --- sections ----------------------------------------------------------------------------
    // A corner turning clockwise by more than the concave turn, coincident
    // points taken as one.
    bool SectionHasConcavity(const C3DPolyline& section) const;
    // Edges that run back about the axis collapse to their midpoints, then
    // concave corners are pulled onto the chord of their neighbours; the
    // vertex count and order stay, so that sections still pair vertex by vertex.
    void FixSectionConcavities(C3DPolyline& section) const;
    // Whether the last concavity fixing had to resample a profile to clear
    // what it could not bridge (the 2D preview warns then).
    bool ConcavitiesFixed() const { return m_concavitiesFixed != 0; }

    // --- generator curve editing (1 changed, 0 refused) --------------------------------------
    // The right half of a regular polygon of n sides of the given length.
    int MakePolygonRevolutionCurve(int sides, double sideLength, bool rotated);
    int SetRevolutionCurve(const CCurve& curve);
    int FlipRevolutionCurveVertically();
    int FlipRevolutionCurveHorizontally();
    int MoveRevolutionCurve(double dx);
    int ScaleRevolutionCurve(double kx, double ky);
    int SlantRevolutionCurveHorizontally(double angle);
    int SlantRevolutionCurveVertically(double angle);
    int SetTwistCurve(const CCurve& curve);
    int SetAxisCurve(int plane, const CCurve& curve);
    // A region's outer boundary (its islands dropped, 64749) or a closed
    // contour as the section shape, centred on the axis by its extents; 0 for
    // an open, empty or flat curve.
    int SetRotationCurve(const CCurve& curve);
    // The section shape from its 0-90 degree quarter: an open curve whose
    // ends lie at least 1 apart in x and y, brought to run from the x axis
    // to the y axis and mirrored into the whole; the rotation becomes custom.
    int SetRotationQuarterCurve(const CCurve& quarter);
    // The part of the section shape from its first crossing of the positive
    // x axis to its first crossing of the positive y axis; false when one is missing.
    bool GetRotationQuarterCurve(CCurve& out) const;
    // Smooth: the spline through the curve's vertices (refused below 3).
    // Fillet and chamfer: every corner between two straight segments rounded
    // or cut (closed curves also at the closing corner); refused when no
    // corner changed.
    int SmoothRevolutionCurve();
    int FilletRevolutionCurve(double radius);
    int ChamferRevolutionCurve(double length);
    int SmoothRotationCurve();
    int FilletRotationCurve(double radius);
    int ChamferRotationCurve(double length);
    int SmoothTwistCurve();
    int FilletTwistCurve(double radius);
    int ChamferTwistCurve(double length);
    int SmoothAxisCurve(int plane);
    int FilletAxisCurve(int plane, double radius);
    int ChamferAxisCurve(int plane, double length);
    // The rotation, twist and axis curves: flips about the centre lines of
    // their extents, the rotation scaled (its original width with it) and
    // turned about (0, 0), the twist and axis curves moved across, widened
    // and slanted along x about (0, 0). 0 for an empty curve or a factor
    // below 0.001.
    int FlipRotationCurveVertically();
    int FlipRotationCurveHorizontally();
    int ScaleRotationCurve(double kx, double ky);
    int RotateRotationCurve(double angle);
    int FlipTwistCurveVertically();
    int FlipTwistCurveHorizontally();
    int MoveTwistCurve(double dx);
    int ScaleTwistCurve(double kx, double ky);
    int SlantTwistCurveVertically(double angle);
    int FlipAxisCurveVertically(int plane);
    int FlipAxisCurveHorizontally(int plane);
    int MoveAxisCurve(int plane, double dx);
    int ScaleAxisCurve(int plane, double kx, double ky);
    int SlantAxisCurveVertically(int plane, double angle);
    // The revolution curve moved left by the x of its working curve's start
    // (end 0) or end (1); refused (64766) when less than 1 of it would stay
    // right of the axis.
    int AttachRevolutionCurveToAxis(int end);
    // The curve made of n equal chords (n below 1 counts as 1).
    int MakeRevolutionCurveFacets(int n);
    int MakeRotationCurveFacets(int n);
    int MakeTwistCurveFacets(int n);
    int MakeAxisCurveFacets(int plane, int n);
    // Multiquadrant mode on or off (off makes quadrant 0 the active one); on,
    // the other quadrants take quadrant 0's profile unless the user, asked
    // (64755) while quadrant 1 has a curve of its own, answers No.
    void EnableMultiquadrant(bool on);
    // The closed polygon of n sides of the given length as the section shape.
    int MakePolygonRotationCurve(int sides, double sideLength, bool rotated);
    // Scales the curve about (0, 0) by (kx, ky) (arcs first made segments).
    static void ScaleCurveXY(CCurve& curve, const CPoint2D& centre, double kx, double ky);
    // n points equally spaced in height from the curve's start to its end,
    // each inner one the outermost crossing of its horizontal; false when a
    // height is not reached or an end point is missing.
    static bool SampleCurveByHeight(CPointList& out, CCurve& curve, int n);
    // The points resampled by height into n points along the polyline through
    // them; false (the list as it was) for fewer than 2 points or a height
    // the polyline does not reach.
    static bool ResamplePointList(CPointList& points, int n);

    // --- values ------------------------------------------------------------------------------
    TwistRotParameters params;
    std::array<CCurve, 4> revolutionCurves;
    CCurve rotationCurve;
    CCurve twistCurve;
    std::array<CCurve, 2> axisCurves;

    // Derived data, rebuilt by Generate.
    std::array<CCurve, 4> workingRevolutionCurves;
    std::array<CPointList, 4> m_levels;
    C3DPointArray m_cuts;  // x, y of the touching point, z the cut direction
    CCurve m_realCutSection;
    C3DPolyline m_sectionTemplate;
    CPointList m_twistSamples;  // x: twist as arc length on the largest radius, y: height
    double m_twistScale = 0.0;
    std::array<CPointList, 2> m_axisSamples;
    C3DPolylineList m_sections;
    C3DPolylineList m_cutEdgeLines;
    C3DPolylineList m_cutTracks;
    CStlFile m_mesh;
    C3DPointArray m_wireStarts;
    C3DPointArray m_wireEnds;
    int m_sectionConcavityWarning = 0;
    std::array<CPointList, 4> m_badConcavities;
    std::array<CPointList, 4> m_unfixableConcavities;
    double m_levelStepLength = 0.0;
    int m_concavitiesFixed = 0;
    // The level count the step length gives, shared by every quadrant.
    int m_sampledLevelCount = 0;

private:
    bool WriteParameters(const std::filesystem::path& folder) const;
    void EmptyWorkingFolder() const;

    bool BuildLineArcRevolutionCurve(int q);
    bool PrepareCustomRevolutionCurve(int q);
    bool ApplyCutoutsAndMinAxisDist(int q);
    bool SampleRevolutionProfile(int q);
    bool ApplyMinInternalDistance(int q, bool& changed);
    bool FixConcavities(int q, bool& changed);
    void FindConcavities(int q, bool upward, CPointList& out) const;
    bool FixUpwardConcavity(int q, const CPoint2D& concavity);
    bool FixDownwardConcavity(int q, const CPoint2D& concavity);
    void CutEndBulges(int q, bool& changed);
    bool EqualizeQuadrantLevels();
    int FindMaxRadiusLevel() const;
    double MaxRadius() const;
    bool BuildSimpleRotation();
    bool BuildCustomRotation();
    bool BuildSectionTemplate();
    bool BuildLinearTwist();
    bool BuildCustomTwist();
    bool BuildAxis(int plane);
    bool FitToPart(const CCurve& source, CCurve& fitted, int heightMode);
    bool SampleCustomCurve(CCurve& curve, int heightMode, CPointList& samples, CCurve& working);
    bool BuildSectionsAndCuts();
    void BuildCutTracks();
    bool BuildMesh();
    void GetCutPoint(int cut, int level, C3DPoint& point, double& tangent) const;
    C3DPoint GetCutCorner(int cut, int level) const;
    double EllipseTangentAngle(double a) const;
    double EllipsePolarAngle(double a) const;
    double LevelHeight(int level) const;
    double LevelRadius(int level) const;

    std::filesystem::path m_workingFolder;
};

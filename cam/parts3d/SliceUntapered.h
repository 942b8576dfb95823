#pragma once
// The untapered outline of a slice: the slice is cut with vertical walls, so
// its outline must cover every section the slice holds (its own, the inner
// ones and the one of the slice above). The covering regions are grown by an
// offset, notched with half discs where they cross the part's X and Y axes
// (the solid is centred on them) so that stacked slices line up, and pierced
// by rectangular reference holes for pins.
//
// Each step fills its output collection from scratch; lengths are millimetres.

#include <array>

class CQVKCurves;

inline constexpr int kReferenceHoleCount = 4;
// Marker radius, hole width and height below this are taken as this.
inline constexpr double kUntaperedMinimumSizeMM = 2.0;
// Offsets below this are no offset.
inline constexpr double kUntaperedMinimumOffsetMM = 0.1;
// Contours this close in shape are one.
inline constexpr double kSameOutlineTolerance = 0.5;
// How far the axis probes reach beyond an outline's box.
inline constexpr double kMarkerProbeReach = 10.0;
// Fill of the untapered outlines.
inline constexpr int kUntaperedFillColor = 4;
inline constexpr int kUntaperedFillTransparency = 80;

struct ReferenceHole {
    int apply = 0;
    double x = 0.0;
    double y = 0.0;
    double width = 10.0;
    double height = 10.0;
};

struct UntaperedSettings {
    int applyMarkers = 0;
    double markersMM = 5.0;
    double offsetMM = 0.0;
    std::array<ReferenceHole, kReferenceHoleCount> holes;
};

// One rectangle region per applied hole, centred on the hole's position.
void BuildReferenceHoleRegions(const UntaperedSettings& settings, CQVKCurves& holes);

// Drops every contour of the work list that repeats an earlier one; one left
// is copied into united, several are united into it. Nothing for an empty list.
void MergeOutlines(CQVKCurves& work, CQVKCurves& united);

// The united outline grown by the offset (a copy when the offset is below the minimum).
void OffsetUntapered(CQVKCurves& united, double offsetMM, CQVKCurves& offset);

// The offset outline with a disc of the marker radius united at the outer
// crossings of each entity with the X axis and with the Y axis (a copy when
// markers are off).
void AddMarkers(CQVKCurves& offset, const UntaperedSettings& settings, CQVKCurves& marked);

// The marked outline minus the hole regions (a copy when there are none);
// every result gets the untapered fill.
void AddReferenceHoles(CQVKCurves& marked, CQVKCurves& holes, CQVKCurves& untapered);

// The four collections a slice keeps of its untapered outline.
struct UntaperedOutlines {
    CQVKCurves& united;
    CQVKCurves& offset;
    CQVKCurves& marked;
    CQVKCurves& untapered;
};

// The steps above in order, from the work list of sections (consumed) and
// the hole regions.
void BuildUntaperedOutline(CQVKCurves& work, const UntaperedSettings& settings, CQVKCurves& holes,
                           UntaperedOutlines out);

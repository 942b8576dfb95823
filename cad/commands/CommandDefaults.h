#pragma once
// What the commands remember from one run to the next on a view: the defaults
// their prompts show. Each view keeps one of each record among its kept records.

#include "core/geometry/CPoint2D.h"

#include <cstdint>

// The defaults that the prompts of the command starters show; the commands
// keep them from one run to the next.
struct CommandDefaults {
    double dlineLeftOffset = 5.0;
    int32_t polygonSides = 4;
    int32_t rectangleCornerMode = 0;  // 0 normal, 1 chamfer, 2 fillet
    int32_t shapeSymmetry = 0;        // 0 none, 1 horizontal, 2 vertical, 3 both
    double offsetDistance = 5.0;
    int32_t toArcsOnlyPolylines = 1;
    double connectTolerance = 0.001;
    double radialSpacing = 10.0;
    double regionTolerance = 0.0;
    int32_t regionIslandDetection = 1;  // the _TOPO region search adds the islands it finds
    double toSegmentsTolerance = 0.01;
    int32_t toSegmentsCount = 10;
    int32_t copyOption = 0;
    int32_t shearMode = 0;
    int32_t polygonWindowMode = 0;  // 1 window, 0 crossing

    // Values of the drawing commands (lines, arcs, circles, polylines, shapes).
    double constructionAngle = 1.5707963267948966;  // radians: XLINE Ang, RAY, arc angles
    double chordLength = 10.0;                      // arc chord, PLINE length, MEASURE spacing
    double radius = 10.0;                           // arcs, circles and polygons
    double filletRadius = 5.0;                      // FILLET, and the rounded corners of RECTANG
    double chamferDistance1 = 0.0;
    double chamferDistance2 = 0.0;
    double rectangleWidth = 0.0;
    double rectangleHeight = 0.0;
    int32_t polygonCircumscribed = 0;
    int32_t segmentCount = 2;      // DIVIDE
    double ellipseRotation = 0.0;  // degrees about the major axis
    double dlineRightOffset = 5.0;
    int32_t dlineTerminators = 3;     // 0 none, 1 start, 2 end, 3 both
    int32_t dlineTerminatorType = 1;  // 0 line, 1 half circle
    int32_t breakIntersecting = 1;
    double toArcsTolerance = 0.001;
    int32_t shapeCentreMode = 1;  // SHAPE1: 1 the first point is the centre, 0 a corner
    double shapeFilletX = 0.0;
    double shapeFilletY = 0.0;
    double arcIncludedAngle = 1.5707963267948966;  // PLINE arcs, radians
    double arcChordDirection = 0.0;
    double arcTangentDirection = 0.0;
    // Trim, extend, chamfer and fillet.
    int32_t impliedExtension = 0;  // 1: cutting edges act as if run on
    double chamferAngle = 0.0;     // radians, 0 ... pi
    int32_t chamferMethod = 0;     // 0 two distances, 1 distance and angle
    int32_t trimMode = 1;          // 1: the picked entities are cut back and joined
    // MIRROR: 1 when the mirrored entities are new copies.
    int32_t mirrorCopy = 0;
};

// What the transform, align, stretch and lengthen commands remember from
// one run to the next: the defaults of their prompts.
struct TransformDefaults {
    CPoint2D lastDisplacement;  // MOVE and STRETCH
    double lastRotationAngle = 0.0;
    double referenceAngle = 0.0;
    double lastScaleFactor = 1.0;
    double referenceLength = 1.0;
    double lastNewLength = 1.0;
    double lastScaleX = 1.0;  // NUSCALE
    double lastScaleY = 1.0;
    double shearAngle = 0.7853981633974483;  // 45 degrees
    double shearLineAngle = 0.0;
    int32_t alignScale = 0;
    double deltaLength = 0.0;  // LENGTHEN
    double deltaAngle = 0.0;
    double percentage = 100.0;
    double totalLength = 0.0;
    double totalAngle = 0.0;
    int32_t lengthenMode = 0;  // the step that gave the value in use
    // The last MOVE (64: dx, dy), ROTATE (65: centre, angle) or SCALE (66: base, factor).
    int32_t lastTransformId = 0;
    CPoint2D lastTransformPoint;
    double lastTransformValue = 0.0;
};

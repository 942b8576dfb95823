#pragma once
// The two pictures of an STL part in its dialog, built without a window: the
// 2D drawing of one rotation in the plane of the cut (X the distance from the
// axis, Y the height) and the 3D scene of the solid, the rotation axis and
// the plane the wire lies in. The dialog shows what these build.

#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/CPoint2D.h"

#include <array>
#include <cstdint>
#include <string>

class CDati3DView;
class C3DMeshObject;
class C3DPolylineObject;
class CQVKCurves;
class CStlPart;
class CSlicesStlArray;

// Scene groups of the part's pictures.
inline constexpr const char* kStlPartGroup = "Stl";
inline constexpr const char* kStlPlaneGroup = "PianoRot";
// The twisted plane of rotation i lives in group "PianoRot<i>".
std::string StlPlaneGroupName(int i);

// Strips of a twisted rotation's plane ribbon.
inline constexpr int kStlPlaneStrips = 1000;
// Drawing colours (the program's colour indexes) and pens of the 2D picture.
inline constexpr int kStlAxisColour = 5;
inline constexpr int kStlWorkColour = 253;
inline constexpr int kStlCutPathColour = 1;
inline constexpr int kStlSafeLineColour = 3;
inline constexpr int kStlZoneColour = 255;
inline constexpr int kStlCutoutFill = 11;
inline constexpr int kStlMinAxisFill = 2;
inline constexpr int kStlZoneTransparency = 80;
inline constexpr int kStlDottedPen = 2;
inline constexpr int kStlCutPathPenWidth = 2;
// Offsets and distances at most this small draw no zone.
inline constexpr double kStlZoneMinSize = 0.1;
// The plane's colour (red low) and alpha.
inline constexpr unsigned kStlPlaneColour = 0xFFFF00;
inline constexpr int kStlPlaneAlpha = 100;
// The final part's colour in the 3D picture.
inline constexpr unsigned kStlFinalPartColour = 255;

struct StlPreviewSwitches {
    bool cutoutZones = true;
    bool minAxisZones = true;
    // The two safe points drawn as grips to drag.
    bool editSafePoints = false;
};

// The caption under rotation i of the part (0.5 rad: "Actual rotation = 28.65°").
std::string StlRotationCaption(CStlPart& part, int i);

// Empties out and draws rotation i of the part; an index outside the list
// draws only the dotted axis. With a scene, its plane objects are turned (or
// shown) for rotation i. Returns the caption drawn (empty without a rotation).
// safePointIds (when given) get the ids of the start and end grips, -1
// when none is drawn.
std::string BuildStlPart2DPreview(CStlPart& part, int i, const StlPreviewSwitches& switches, CQVKCurves& out,
                                  CDati3DView* scene, std::array<int32_t, 2>* safePointIds = nullptr);

// Rebuilds the solid (display 0) or the cut-part mesh (display 1), the axis
// and the rotation planes in the scene; returns the number of plane groups
// built (one per rotation when twisted, else 0). planeGroupsBefore: those of
// the last build, emptied here.
int BuildStlPart3DScene(CStlPart& part, CDati3DView& scene, int displayType, bool smoothing,
                        const CTransform3D& previewTransform, bool planeVisible, int planeGroupsBefore);

// The first mesh or polyline object of a group, or null.
C3DMeshObject* StlPartMeshObject(CDati3DView& scene);
C3DPolylineObject* StlPlaneObject(CDati3DView& scene, int twistedIndex = -1);

// The scene of the rotation dialogs: the solid with the outlines of the
// sections drawn on it, the rotation axis, and the slice plane (group
// "PianoSlice") at height 0.
inline constexpr const char* kStlSlicePlaneGroup = "PianoSlice";
inline constexpr unsigned kStlSlicePlaneColour = 0xFFFF00;
void BuildStlRotationsScene(CStlPart& part, const CSlicesStlArray& sections, CDati3DView& scene);
// Lifts the slice plane to height z; false without one.
bool PlaceStlSlicePlane(CDati3DView& scene, double z);

// The safe point of end e (0 start, 1 end) of rotation i dropped at a point:
// the part's safe offset and angle of that end from the cut path's end.
// False (nothing changed) without that rotation's cut path.
bool MoveStlSafePoint(CStlPart& part, int i, int e, const CPoint2D& dropped);

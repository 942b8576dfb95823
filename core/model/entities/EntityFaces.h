#pragma once
// Faces and walls of closed entities for the 3D previews of foam parts: the
// closed contour (islands as holes) becomes a flat face at a height, and
// optionally the walls between two heights, as 3D display objects.

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <optional>

class CCurve;
class C3DPolylineObjectArray;

// Plane types 0 to 5 put a contour's (x, y) at height z into the scene as
// (x, y, z), (x, z, y), (y, x, z), (z, x, y), (y, z, x) and (z, y, x).
std::optional<C3DPoint> MapPlaneCoordinates(double x, double y, double z, int planeType);
// The fixed face normal of a plane type; (0, 0, 0) for any other value.
C3DPoint GetPlaneNormal(int planeType);

// Circles, ellipses, smart shapes and regions; polylines and splines when closed.
bool CanTessellate(CCurve& c);

// Appends to the array the bottom face (at z0), the top face (at z0 + h) and,
// when |h| is more than the length tolerance, the walls between them. Faces
// are triangulated with islands as holes; the entity is never changed. False,
// with nothing added, for entities that cannot be tessellated.
bool BuildPrismFaces(CCurve& c, C3DPolylineObjectArray& out, double z0, double h, int planeType, uint32_t faceColor,
                     uint32_t wallColor, bool bottomFace, bool topFace);

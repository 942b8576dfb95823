#pragma once
// The last stage of contour assembly: tracing a rendered picture of a group
// that no other stage could close. The raster code registers it; without a
// registration the stage finds nothing.

#include <functional>

class CQVKCurves;

// Traces the group (the collection) into closed contours appended to out;
// true when it added any.
using RasterContourStage = std::function<bool(CQVKCurves& group, CQVKCurves& out)>;
// Installs the stage; the previous one is returned.
RasterContourStage SetRasterContourStage(RasterContourStage stage);

// CQVKCurves::AssembleContours on the pieces themselves, which it uses up: for
// a caller that drops them afterwards and need not pay for a copy of them all.
void AssembleContoursUsingUp(CQVKCurves& pieces, CQVKCurves& out, double tol, bool multiContour);

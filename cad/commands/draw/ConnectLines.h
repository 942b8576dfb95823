#pragma once
// The polyline reworks of the selection: CONNSEL joins open pieces into
// polylines, closing small gaps; TO_ARCS fits arcs into runs of
// vertices.

class CadViewCore;

// Joins the selected open lines, arcs and polylines; gaps up
// to tolerance are closed. The number of entities after the joining, or -1
// when nothing was connected (the drawing is then unchanged).
int ConnectSelectedLines(CadViewCore& core, double tolerance);

// Fits arcs into the selected polylines (and, unless onlyPolylines, into the
// other selected entities turned into polylines). A cancel in the progress
// window leaves every entity as it was. The number converted, -1 when none
// qualified or the work was cancelled.
int ConvertSelectedToArcs(CadViewCore& core, double tolerance, bool onlyPolylines);

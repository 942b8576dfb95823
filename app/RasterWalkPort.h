#pragma once
// The pixel walk of the raster contour, the last stage of contour assembly:
// the tracing engine's pixel map behind the drawing model's port.

void InstallRasterWalkPort();

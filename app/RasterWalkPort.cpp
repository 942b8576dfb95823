/*
 * Registers one static pixel walk port, whose address stays valid until exit.
 */
#include "app/RasterWalkPort.h"

#include "core/model/parts/RasterWalkPort.h"
#include "raster/trace/CPixelMapWalk.h"

void InstallRasterWalkPort()
{
    static CPixelMapWalkPort port;
    SetRasterWalkPort(&port);
}

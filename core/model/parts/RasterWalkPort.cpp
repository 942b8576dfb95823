/*
 * Keeps the one walk port of the program, null until some caller installs one.
 */
#include "core/model/parts/RasterWalkPort.h"

namespace {

IRasterWalkPort* g_port = nullptr;

}  // namespace

IRasterWalkPort* GetRasterWalkPort()
{
    return g_port;
}

IRasterWalkPort* SetRasterWalkPort(IRasterWalkPort* port)
{
    IRasterWalkPort* previous = g_port;
    g_port = port;
    return previous;
}

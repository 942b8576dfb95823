#pragma once
// The commands that change objects in place or make changed copies of them:
// copy, mirror, offset, move, rotate, scale, shear, stretch, lengthen, trim,
// extend, break, chamfer, fillet, align, conversions and the curve direction.
// One registration per file of this folder; RegisterModifyCommands calls them all.

#include "core/geometry/CPoint2D.h"

#include <memory>

class CadCommand;
class CommandRegistry;

void RegisterModifyCommands(CommandRegistry& registry);

void RegisterCopyCommands(CommandRegistry& registry);
void RegisterMirrorCommands(CommandRegistry& registry);
void RegisterOffsetCommands(CommandRegistry& registry);
void RegisterConvertCommands(CommandRegistry& registry);
void RegisterMoveCommands(CommandRegistry& registry);
void RegisterRotateCommands(CommandRegistry& registry);
void RegisterScaleCommands(CommandRegistry& registry);
void RegisterShearCommands(CommandRegistry& registry);
void RegisterStretchCommands(CommandRegistry& registry);
void RegisterLengthenCommands(CommandRegistry& registry);
void RegisterTrimCommands(CommandRegistry& registry);
void RegisterBreakCommands(CommandRegistry& registry);
void RegisterFilletCommands(CommandRegistry& registry);
void RegisterAlignCommands(CommandRegistry& registry);
void RegisterCurveDirectionCommands(CommandRegistry& registry);
void RegisterEraseCommands(CommandRegistry& registry);
void RegisterVertexCommands(CommandRegistry& registry);
void RegisterArrayCommands(CommandRegistry& registry);

#pragma once
// The commands that the pointer's gestures start rather than a keyword; the
// engine knows them by these factories, their code is their family's.

#include "core/geometry/CPoint2D.h"

#include <memory>

class CadCommand;

// The vertex stretch of the picked vertices from base (the press on a grip
// that starts it); it runs under its gesture's command id.
std::unique_ptr<CadCommand> MakeVertexStretch(const CPoint2D& base);

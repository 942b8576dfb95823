// What the block and external-reference insertion records do between the
// dialogs that fill them and the steps that place the insertion.

#include "cad/commands/draw/InsertionSettings.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"

// Defined here because freeing the library needs the complete CCadDrawing, which the header only
// declares.
BlockInsertion::BlockInsertion() = default;
BlockInsertion::~BlockInsertion() = default;

void BlockInsertion::Release()
{
    block = nullptr;
    library.reset();
    libraryFile.clear();
}

bool BlockInsertion::LoadFromFile(const std::string& path)
{
    auto drawing = std::make_unique<CCadDrawing>();
    drawing->Attach("", nullptr);
    if (drawing->LoadFile(path) == 0 || !drawing->GetCurves())
        return false;
    // block may point into the old library drawing, which the next line destroys, so it is cleared
    // first.
    block = nullptr;
    library = std::move(drawing);
    libraryFile = path;
    return true;
}

void BlockInsertion::TakeTypedValues(const CBlockDef& chosen)
{
    block = &chosen;
    basePoint = CPoint2D(chosen.baseX, chosen.baseY);
    if (uniform)
        typed.scaleY = typed.scaleX;
    insertion = typed.point;
    InsertionPlacement& p = placement;
    p.scaleX = typed.scaleX;
    p.scaleY = typed.scaleY;
    p.rotation = typed.angle;
    // What is given on screen starts neutral: a typed scale of 2 stays in scaleX while workScaleX
    // begins at 1, and workRotation begins at 0.
    p.workScaleX = typed.scaleOnScreen ? 1.0 : typed.scaleX;
    p.workScaleY = typed.scaleOnScreen ? 1.0 : typed.scaleY;
    p.workRotation = typed.rotationOnScreen ? 0.0 : typed.angle;
    p.pickInsertion = typed.pointOnScreen;
    p.pickRotation = typed.rotationOnScreen;
    p.pickScale = typed.scaleOnScreen;
    // A uniform scale needs no separate pick for Y.
    p.pickYScale = typed.scaleOnScreen && !uniform;
}

XrefInsertion::XrefInsertion() = default;
XrefInsertion::~XrefInsertion() = default;

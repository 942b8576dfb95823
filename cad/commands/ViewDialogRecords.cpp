// What the records of the view's dialogs do between their openings, and the
// ports that open the dialogs.

#include "cad/commands/ViewDialogRecords.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"

#include <algorithm>

// One set of dialogs is shared by all callers. It is built at the first call and lives until the
// program ends.
CommandDialogs& GetCommandDialogs()
{
    static CommandDialogs dialogs;
    return dialogs;
}

BlockInsertion::BlockInsertion() = default;
BlockInsertion::~BlockInsertion() = default;

void BlockInsertion::Release()
{
    // The block is not owned here and may belong to the library drawing, so the two are dropped
    // together.
    block = nullptr;
    library.reset();
    libraryFile.clear();
}

// Reads into a new drawing and replaces the old library only once that has succeeded. After a
// failure the block, library and file name are as before.
bool BlockInsertion::LoadFromFile(const std::string& path)
{
    auto drawing = std::make_unique<CCadDrawing>();
    drawing->Attach("", nullptr);
    if (drawing->LoadFile(path) == 0 || !drawing->GetCurves())
        return false;
    block = nullptr;
    library = std::move(drawing);
    libraryFile = path;
    return true;
}

// Only the address of chosen is kept, so the definition must outlive its use here.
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
    // The work values start neutral for whatever is to be picked on screen. A typed scale of 2
    // gives a work scale of 2, but 1 when the scale is picked, while scaleX stays 2.
    p.workScaleX = typed.scaleOnScreen ? 1.0 : typed.scaleX;
    p.workScaleY = typed.scaleOnScreen ? 1.0 : typed.scaleY;
    p.workRotation = typed.rotationOnScreen ? 0.0 : typed.angle;
    p.pickInsertion = typed.pointOnScreen;
    p.pickRotation = typed.rotationOnScreen;
    p.pickScale = typed.scaleOnScreen;
    p.pickYScale = typed.scaleOnScreen && !uniform;
}

void BlockDefinitionJob::ResetForNewBlock(const std::string& drawingUnitName, const std::string& drawingUnitSymbol,
                                          double drawingUnitFactor)
{
    unitName = drawingUnitName;
    unitSymbol = drawingUnitSymbol;
    unitFactor = drawingUnitFactor;
    name.clear();
    description.clear();
    nameTyped = true;
    changed = false;
    objectsSelected = false;
}

XrefInsertion::XrefInsertion() = default;
XrefInsertion::~XrefInsertion() = default;

int MultilineTextJob::NonEmptyRows() const
{
    // A row holding only blanks still counts.
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return !r.empty(); }));
}

void MultilineTextJob::PrepareForPlacement(double styleHeight)
{
    // Align, Fit and Expand take their baseline from two points.
    const bool baseline = alignment == 0 || alignment == 1 || alignment == 6;
    // Kinds 3 and 4 take two points, 1 and 2 take one; the odd ones force the text horizontal.
    // Alignment 6 without forcing gives 4.
    insertionKind = baseline ? (forceHorizontal ? 3 : 4) : (forceHorizontal ? 1 : 2);
    currentRow.clear();
    angle = angleDefault = 0.0;
    std::size_t longest = 0;
    for (const std::string& r : rows)
        longest = std::max(longest, r.size());
    // An estimate of one style height per byte of the longest row: 12 bytes at height 2.5 give 30.
    // Without rows it is 0.
    length = lengthDefault = static_cast<double>(longest) * styleHeight;
}

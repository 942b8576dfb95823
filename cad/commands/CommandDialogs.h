#pragma once
// The dialogs that commands open, as ports the program fills at start-up
// (the dialogs live in folders above the engine) and tests answer. A port
// left empty makes its command say that it cannot be applied yet. Every port
// runs modally for the engine of the view that asked.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CadViewCore;
class CPrintSheetData;
class CTextStyle;
struct BlockInsertion;

// How the block definition dialog closed.
enum class BlockDefinitionAnswer { Ok, Cancel, PickBasePoint, SelectObjects };

// What the block definition dialog keeps between its openings: the base
// point (a pick fills it) and whether it starts afresh.
struct BlockDefinitionJob {
    CPoint2D basePoint;
    bool reopened = false;  // back from a pick: keep what the user had entered
};

// The job of the multi-line text sheet: what it fills on OK, and the row
// being placed.
struct MultilineTextJob {
    std::string styleName = "Standard";
    std::vector<std::string> rows;  // the rows still to be placed
    int32_t alignment = 2;          // a placement mode of TEXT (0 to 15)
    bool manualPlacement = false;   // every row gets its own insertion point
    bool forceHorizontal = false;
    double interlinear = 1.3;  // row spacing in text heights
    // 1 insertion point; 2 and rotation; 3 and length; 4 initial and final points.
    int32_t insertionKind = 1;
    CPoint2D insertionPoint;
    double angle = 0.0;
    double length = 0.0;
    double angleDefault = 0.0;
    double lengthDefault = 0.0;
    std::string currentRow;

    int NonEmptyRows() const;
    // After OK: the insertion kind from the alignment and the horizontal
    // switch; the direction reset, the length that of the longest row.
    void PrepareForPlacement(double styleHeight);
};

// The four math polylines: y = f(x); x(t), y(t); r(a); r(t), a(t).
enum class MathPolylineForm { Cartesian, CartesianParametric, Polar, PolarParametric };

struct CommandDialogs {
    // Block insertion from the drawing's blocks, and from a part library
    // (with the host collection's scale): fill the settings, true on OK.
    std::function<bool(CadViewCore&, BlockInsertion&)> insertBlock;
    std::function<bool(CadViewCore&, BlockInsertion&, double hostScale)> insertPartBlock;
    // The blocks manager: true when blocks were changed.
    std::function<bool(CadViewCore&)> blocksManager;
    std::function<BlockDefinitionAnswer(CadViewCore&, BlockDefinitionJob&)> blockDefinition;
    // The multi-line text sheet on the drawing's text styles: true on OK.
    std::function<bool(CadViewCore&, MultilineTextJob&)> multilineText;
    // The sampled points of a math polyline; none when cancelled.
    std::function<std::optional<CPointList>(CadViewCore&, MathPolylineForm)> mathPolyline;
    // The properties of the selection: true when it changed them.
    std::function<bool(CadViewCore&)> properties;
    // The text style dialog on a copy of a style: true on OK.
    std::function<bool(CadViewCore&, CTextStyle&)> textStyle;
    // The options sheet.
    std::function<void(CadViewCore&)> options;
    // The print settings sheet on a layout's record: true on OK, the record
    // then holding the edits (Cancel leaves it as it was). allowPick offers
    // picking the printing area in the drawing; pickArea says whether the user
    // asked for it.
    std::function<bool(CadViewCore&, CPrintSheetData& record, bool allowPick, bool& pickArea)> printSheet;
    // The printing layouts manager: true when the user asked for a new layout.
    std::function<bool(CadViewCore&)> layoutsManager;
};

CommandDialogs& GetCommandDialogs();

#pragma once
// The dialogs that commands open, as ports the program fills at start-up
// (the dialogs live in folders above the engine) and tests answer. A port
// left empty makes its command say that it cannot be applied yet. Every port
// runs modally for the engine of the view that asked.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CadViewCore;
class CPrintSheetData;
class CTextStyle;
struct BlockInsertion;
struct XrefInsertion;
struct GridArrayJob;
struct PolarArrayJob;
enum class ArrayDialogAnswer;
enum class ArrayPreviewAnswer;

// How the block definition dialog closed.
enum class BlockDefinitionAnswer { Ok, Cancel, PickBasePoint, SelectObjects };

// What the block definition dialog keeps between its openings: the base
// point (a pick fills it) and whether it starts afresh.
struct BlockDefinitionJob {
    CPoint2D basePoint;
    bool reopened = false;  // back from a pick: keep what the user had entered
    // What the user entered, kept across the picks of one definition; a new
    // BLOCK resets all but the base point, the option and the two switches.
    enum class Option : int32_t { Retain = 0, ConvertToBlock = 1, Delete = 2 };
    std::string name;
    Option option = Option::ConvertToBlock;
    bool allowExploding = true;
    bool scaleUniformly = false;
    std::string description;
    std::string unitName;
    std::string unitSymbol;
    double unitFactor = 1.0;
    bool showCommonUnits = true;
    bool nameTyped = false;        // typed rather than chosen from the list
    bool changed = false;          // a value changed or a point picked
    bool objectsSelected = false;  // objects were selected for this definition
    bool created = false;          // the last OK made a new block

    // A new BLOCK (not the return from a pick): the drawing's unit, no name or
    // description; the base point, the option and the two switches stay.
    void ResetForNewBlock(const std::string& drawingUnitName, const std::string& drawingUnitSymbol,
                          double drawingUnitFactor);
};

// The job of the multi-line text sheet: what it fills on OK, and the row
// being placed.
struct MultilineTextJob {
    std::string styleName = "Standard";
    // The style the sheet made of the chosen one (font, height, width,
    // oblique); the rows take it, else the drawing's style of that name.
    std::shared_ptr<CTextStyle> textStyle;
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
    // The main frame's clean screen (CLEANSCREENON/OFF): true shows it, false
    // leaves it; the answer is whether the mode changed.
    std::function<bool(bool on)> cleanScreen;
    // Block insertion from the drawing's blocks, and from a part library
    // (with the host collection's scale): fill the settings, true on OK.
    std::function<bool(CadViewCore&, BlockInsertion&)> insertBlock;
    std::function<bool(CadViewCore&, BlockInsertion&, double hostScale)> insertPartBlock;
    // The blocks manager: true when blocks were changed.
    std::function<bool(CadViewCore&)> blocksManager;
    std::function<BlockDefinitionAnswer(CadViewCore&, BlockDefinitionJob&)> blockDefinition;
    // A drawing file to reference and how it is placed: fills the settings
    // (with the drawing loaded for dragging), true on OK.
    std::function<bool(CadViewCore&, XrefInsertion&)> insertXref;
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
    // The grid and polar array dialogs on the view's records, and the
    // confirmation after an array's preview (caption: the array's kind).
    std::function<ArrayDialogAnswer(CadViewCore&, GridArrayJob&)> gridArray;
    std::function<ArrayDialogAnswer(CadViewCore&, PolarArrayJob&)> polarArray;
    std::function<ArrayPreviewAnswer(CadViewCore&, const std::string& caption)> arrayPreview;
    // The print settings sheet on a layout's record: true on OK, the record
    // then holding the edits (Cancel leaves it as it was). allowPick offers
    // picking the printing area in the drawing; pickArea says whether the user
    // asked for it.
    std::function<bool(CadViewCore&, CPrintSheetData& record, bool allowPick, bool& pickArea)> printSheet;
    // The printing layouts manager: true when the user asked for a new layout.
    std::function<bool(CadViewCore&)> layoutsManager;
    // The lists behind the answer "?" of the named steps: a named selection,
    // a named clipboard (with a preview of its entities) and a named view of
    // the drawing (the list may remove views from the drawing: removed counts
    // them, also when the user cancels). The chosen name; none on Cancel.
    std::function<std::optional<std::string>(CadViewCore&, const std::vector<std::string>& names)> selectObject;
    std::function<std::optional<std::string>(CadViewCore&, const std::vector<std::string>& names)> selectClipboard;
    std::function<std::optional<std::string>(CadViewCore&, int& removed)> selectView;
};

CommandDialogs& GetCommandDialogs();

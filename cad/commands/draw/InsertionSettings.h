#pragma once
// What the block and external-reference insertion dialogs fill and the
// insertion steps then read and change: each view keeps one record of each
// for its lifetime. Lengths in drawing units, angles in radians.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <memory>
#include <string>

class CBlockDef;
class CCadDrawing;

// The values that a placement gives on screen or takes from the dialog.
struct InsertionPlacement {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0;
    // The values the preview is drawn with and the entity is finally made with.
    double workScaleX = 1.0;
    double workScaleY = 1.0;
    double workRotation = 0.0;
    // Which values are still to be given on screen.
    bool pickInsertion = true;
    bool pickScale = false;
    bool pickYScale = false;
    bool pickRotation = false;
};

struct BlockInsertion {
    // The definition to insert: one of the drawing's own (ownBlock) or of the
    // library drawing, which the insertion imports first.
    const CBlockDef* block = nullptr;
    bool ownBlock = true;
    bool uniform = false;
    bool explode = false;
    CPoint2D insertion;
    // The block point that lands on the insertion point, in block coordinates.
    CPoint2D basePoint;
    InsertionPlacement placement;
    // Taken by the part-library dialog on OK; each repeated insertion starts from it.
    InsertionPlacement saved;
    bool repeat = false;
    // The part library drawing the dialog loaded, and its file.
    std::unique_ptr<CCadDrawing> library;
    std::string libraryFile;

    // What the insertion dialogs show again at their next opening: the values
    // as typed (the placement above is what the insertion works with) and
    // which of them are given on screen.
    struct Typed {
        bool pointOnScreen = true;
        bool rotationOnScreen = false;
        bool scaleOnScreen = false;
        CPoint2D point;
        double scaleX = 1.0;
        double scaleY = 1.0;
        double angle = 0.0;  // radians
    };
    Typed typed;
    // The unit factor of the drawing a part-library block goes into.
    double targetUnitFactor = 1.0;
    // The part-library dialog's last library (tree item number) and part (list index).
    int32_t libraryItem = 0;
    int32_t partItem = -1;

    BlockInsertion();
    ~BlockInsertion();
    BlockInsertion(const BlockInsertion&) = delete;
    BlockInsertion& operator=(const BlockInsertion&) = delete;

    void SaveCopy() { saved = placement; }
    void RestoreCopy() { placement = saved; }
    // Forgets the definition and frees the library drawing; the end of any
    // command does so (the view keeps this record: CadViewCore::KeptRecord).
    void Release();
    void CommandEnded() { Release(); }
    // Reads a drawing file as the block source. On failure the library
    // drawing and file held before stay, and false.
    bool LoadFromFile(const std::string& path);
    // After OK of an insertion dialog on block: the placement the steps work
    // with from the typed values (results 1 and 0 for what is given on screen).
    void TakeTypedValues(const CBlockDef& chosen);
};

struct XrefInsertion {
    std::string fileName;
    // Passed on to the reference: how its path is stored and whether it is an overlay.
    int16_t pathType = 0;
    int16_t referenceType = 0;
    bool uniform = false;
    CPoint2D insertion;
    CPoint2D basePoint;
    InsertionPlacement placement;
    // The referenced drawing the dialog loaded; the previews show it without
    // reading the file again. Released after the insertion.
    std::unique_ptr<CCadDrawing> loaded;

    XrefInsertion();
    ~XrefInsertion();
    XrefInsertion(const XrefInsertion&) = delete;
    XrefInsertion& operator=(const XrefInsertion&) = delete;
};

class CadViewCore;
// The external-references dialog, once it has filled the view's reference
// settings and loaded the drawing: the placement steps of the reference.
int ContinueXrefInsertion(CadViewCore& core);

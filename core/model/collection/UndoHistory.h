#pragma once
// The undo history of a loaded drawing. A step records one editing action in
// the cheapest form that lets it be reverted and re-applied: a vector, a
// centre and angle, erase marks, old property values, old entity records, or
// a snapshot of the whole collection when nothing cheaper is known. Undo and
// redo replay the action through the entity operations themselves.
//
// How an editing command records (the step may be null: record nothing then):
//
//     CUndoStep* step = drawing.SetUndoAction(UndoAction::Rotate);
//     if (step) step->SetRotate(centre, angle);
//     for (CCurve* c : selected) { if (step) step->AddCurveId(c->id); c->Rotate(centre, angle); }
//     drawing.PushUndo();
//
// Modifications that no transform describes keep the old record first:
//
//     step->SetAction(UndoAction::Modify);
//     step->RecordCurve(entity, expectedCount);   // before changing entity
//
// Created entities need nothing: every id above the step's start id is
// taken away by undo and brought back by redo.

#include "core/geometry/CPoint2D.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CBackgroundFileWriter.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CCurve;
class CBlockDef;
class CTextStyle;
class CDimensionStyle;

enum class UndoAction : int32_t {
    None = 0,
    Move = 1,
    GripEdit = 2,
    Erase = 3,
    Modify = 4,
    Snapshot = 5,
    Properties = 6,
    PointData = 7,
    Rotate = 8,
    Scale = 9,
    Stretch = 10,
    Mirror = 11,
    MoveAll = 12,
    EraseBlocks = 13,
    BlockCreated = 14,
    BlockRedefined = 15,
    EraseModify = 16,
    BlockSnapshot = 17,
    Created = 18,
};

// True for the actions that hand out an erase-step number.
bool IsErasingAction(UndoAction action);

// The property slots of a property change, in stored order.
enum class UndoProperty : int { Layer = 0, LinePattern, Lineweight, Colour, FillColour, FillTransparency, HatchStyle };
inline constexpr int kUndoPropertyCount = 7;
// A slot that the change left alone.
inline constexpr int16_t kPropertyUnchanged = -10;

struct CPropertyUndoRecord {
    int32_t id = 0;
    std::array<int16_t, kUndoPropertyCount> oldValues{kPropertyUnchanged, kPropertyUnchanged, kPropertyUnchanged,
                                                      kPropertyUnchanged, kPropertyUnchanged, kPropertyUnchanged,
                                                      kPropertyUnchanged};
    // Copies of the styles the entity carried before the change, when it changed them.
    std::shared_ptr<const CTextStyle> oldTextStyle;
    std::shared_ptr<const CDimensionStyle> oldDimensionStyle;
};

struct CPointUndoRecord {
    int32_t id = -1;
    int32_t displayMode = -10;
    int32_t displayWord = -10;
    double size = 1.0;
    std::string label;
};

// Scale factors of this magnitude or less cannot be reverted; a scale
// command refuses them before it changes anything.
inline constexpr double kSmallestUndoableScale = 1e-7;
bool IsUndoableScale(double factor);

class CUndoStep : public ICurveUndoRecorder {
public:
    CUndoStep();
    ~CUndoStep() override;
    CUndoStep(const CUndoStep&) = delete;
    CUndoStep& operator=(const CUndoStep&) = delete;

    // --- recording --------------------------------------------------------------------------
    void SetAction(UndoAction type) { action = type; }
    UndoAction GetAction() const { return action; }
    void AddCurveId(int32_t curveId) { curveIds.push_front(curveId); }
    void SetMove(double dx, double dy);
    void SetRotate(const CPoint2D& centre, double angle);
    // False (nothing recorded) for a factor that cannot be reverted.
    bool SetScale(const CPoint2D& centre, double factor);
    void SetMirror(const CPoint2D& a, const CPoint2D& b);
    void SetStretch(double dx, double dy);
    // A vertex of entity curveId moved by a stretch.
    void AddStretchVertex(int32_t curveId, int32_t index);
    // A grip edit from before to after; each grip is added with its family.
    void SetGripEdit(const CPoint2D& before, const CPoint2D& after);
    void AddGrip(int32_t curveId, int32_t index, bool secondFamily);
    // The same for an entity about to be edited: its record is also kept as it
    // is (once per entity), and undo restores that record. Replaying an
    // arc-end move with the old point would not give the old arc back, since
    // the midpoint it re-reads is that of the new arc; redo replays the move.
    void AddGrip(const CCurve& entity, int32_t index, bool secondFamily);
    // The old value of one property of an entity (call before changing it).
    void RecordProperty(const CCurve& entity, UndoProperty slot, int16_t oldValue);
    void SetNewProperty(UndoProperty slot, int16_t value) { newProperties[static_cast<int>(slot)] = value; }
    // The text or dimension style an entity carries (call before changing it),
    // and the style the change gives every recorded entity.
    void RecordTextStyle(const CCurve& entity, const CTextStyle& old);
    void RecordDimensionStyle(const CCurve& entity, const CDimensionStyle& old);
    void SetNewTextStyle(const CTextStyle& style);
    void SetNewDimensionStyle(const CDimensionStyle& style);
    // The point record of a point entity as it is (call before changing it).
    void RecordPointData(const CCurve& entity);
    // Keeps the entity's record as it is before a change; its id goes to the
    // head of the id list. Null only returns the store's file.
    CMemFile* RecordCurve(const CCurve* entity, int expectedCount);
    void RecordCurve(const CCurve& entity, int sizeHint) override { RecordCurve(&entity, sizeHint); }
    void RecordBlock(const CBlockDef& def);
    void SaveFullCurves(const CQVKCurves& collection);
    void SaveBlocks(const CQVKCurves& collection);
    bool HasFullCurves() const { return hasFullCurves; }
    bool HasBlocks() const { return hasBlocks; }
    void SetCaption(const std::string& text) { caption = text; }
    const std::string& GetCaption() const { return caption; }

    // --- life in the history ----------------------------------------------------------------
    // The action is complete: keeps what was created, or a snapshot.
    void Close(CQVKCurves& collection);
    bool Undo(CQVKCurves& collection, bool fromSnapshot);
    bool Redo(CQVKCurves& collection);
    void CompressStores();
    void MoveVertexGroups(CQVKCurves& collection, double dx, double dy);

    // --- fields -----------------------------------------------------------------------------
    int32_t serial = 0;
    int32_t startId = 0;
    bool isBase = false;
    UndoAction action = UndoAction::None;
    std::deque<int32_t> curveIds;  // newest at the front
    std::list<int32_t> reErasedIds;
    std::list<std::string> reErasedBlocks;
    std::string blockName;
    std::vector<int32_t> idsA, idsB, indexesA, indexesB;
    double value1 = 0.0;
    double value2 = 0.0;
    CPoint2D pointA;
    CPoint2D pointB;
    int16_t eraseStep = 0;
    std::deque<CPropertyUndoRecord> propertyRecords;  // newest at the front
    std::array<int16_t, kUndoPropertyCount> newProperties{kPropertyUnchanged, kPropertyUnchanged, kPropertyUnchanged,
                                                          kPropertyUnchanged, kPropertyUnchanged, kPropertyUnchanged,
                                                          kPropertyUnchanged};
    std::shared_ptr<const CTextStyle> newTextStyle;
    std::shared_ptr<const CDimensionStyle> newDimensionStyle;
    std::deque<CPointUndoRecord> pointRecords;
    CPointUndoRecord newPoint;
    std::string caption;
    bool valid = true;
    bool hasFullCurves = false;
    bool hasBlocks = false;
    bool hasCreated = false;

private:
    void Regenerate(CQVKCurves& collection);
    // Writes the present records of curveIds (oldest first) into store; false
    // (and the step invalid) when one has gone.
    bool KeepCurrentRecords(CQVKCurves& collection, CBackgroundFileWriter& store);
    void ReadRecordsInto(CQVKCurves& collection, CBackgroundFileWriter& store);
    void KeepCreated(const CQVKCurves& collection);
    void RemoveCreated(CQVKCurves& collection);
    void ApplyProperties(CCurve& c, const std::array<int16_t, kUndoPropertyCount>& values, const CTextStyle* textStyle,
                         const CDimensionStyle* dimensionStyle);
    // The property record of the entity, made at the head when it has none.
    CPropertyUndoRecord& PropertyRecordOf(const CCurve& entity);
    void UndoCommon(CQVKCurves& collection, bool fromSnapshot);
    void RedoCommon(CQVKCurves& collection);

    // Insertion number of each entity's property record: records go to the
    // head, so record n of size s sits at s - 1 - n.
    std::unordered_map<int32_t, std::size_t> m_propertyRecordIndex;
    std::mutex m_lock;  // shared by the five stores
    CBackgroundFileWriter createdStore;
    CBackgroundFileWriter oldStateStore;
    CBackgroundFileWriter currentStateStore;
    CBackgroundFileWriter fullCurvesStore;
    CBackgroundFileWriter blocksStore;
};

class CDrawingUndoHistory {
public:
    explicit CDrawingUndoHistory(int depth);
    ~CDrawingUndoHistory();
    CDrawingUndoHistory(const CDrawingUndoHistory&) = delete;
    CDrawingUndoHistory& operator=(const CDrawingUndoHistory&) = delete;

    // A smaller depth drops the oldest steps; the newest ones stay undoable.
    void SetDepth(int newDepth);
    int GetDepth() const { return depth; }
    // Closes step (a new one when null), makes it the newest and returns a
    // fresh step for the next action.
    std::unique_ptr<CUndoStep> Push(CQVKCurves& collection, std::unique_ptr<CUndoStep> step);
    bool Undo(CQVKCurves& collection);
    bool Redo(CQVKCurves& collection);
    bool CanUndo() const { return undoList.size() > 1; }
    bool CanRedo() const { return !redoList.empty(); }
    std::size_t UndoCount() const { return undoList.size(); }
    std::size_t RedoCount() const { return redoList.size(); }
    void SetCaption(const std::string& text);
    std::string GetUndoCaption() const;
    std::string GetRedoCaption() const;
    void SaveFullCurves(const CQVKCurves& collection);
    void SaveBlocks(const CQVKCurves& collection);
    void Clear();
    CUndoStep* Newest() const { return undoList.empty() ? nullptr : undoList.front().get(); }
    // The step that Redo makes again; null when none.
    CUndoStep* NextRedo() const { return redoList.empty() ? nullptr : redoList.front().get(); }

private:
    void AddToUndoList(std::unique_ptr<CUndoStep> step);

    int depth = 10;
    std::deque<std::unique_ptr<CUndoStep>> undoList;  // newest at the front
    std::deque<std::unique_ptr<CUndoStep>> redoList;  // most recently undone at the front
};

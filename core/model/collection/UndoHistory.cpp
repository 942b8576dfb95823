// Undo steps and the drawing's undo and redo lists.

#include "core/model/collection/UndoHistory.h"

#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CTextStyle.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// Room a memory file is given per entity, and the margins of the stores.
constexpr uint32_t kBytesPerEntity = 200;
// Spare bytes added to the size estimate of the stores for created blocks, created entities and
// the current state of entities.
constexpr uint32_t kSmallMargin = 200;
// Larger margin for records of old state and of block definitions; SaveBlocks also uses it as its
// estimate for one whole block.
constexpr uint32_t kBlockMargin = 2000;

// Incremented before use, so the first step gets 1; being atomic, it gives no serial twice even if
// steps are built on different threads.
std::atomic<int32_t> g_stepSerial{0};

// Estimates the opening size of a memory file: 100 entities with kBlockMargin give 100 * 200 +
// 2000 = 22000 bytes. The sum is done in 64 bits so that a huge count cannot wrap before the cap
// of 64 MiB (67108864 bytes) is applied.
uint32_t GrowFor(std::size_t count, uint32_t margin)
{
    const uint64_t bytes = static_cast<uint64_t>(count) * kBytesPerEntity + margin;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, 64u << 20));
}

// The editing operations undo replays.
void ReplayMoveCurve(CCurve& c, double dx, double dy)
{
    c.MoveCurve(dx, dy);
}

void ReplayMoveVertices(CCurve& c, double dx, double dy, const std::vector<int32_t>& indexes)
{
    c.MovePickedVertices(dx, dy, std::vector<int>(indexes.begin(), indexes.end()));
}

// Exactly one of the two indexes names a grip; callers pass -1 for the other family. After a
// second-family move with index 0 the polyline is closed with side argument 1, for any other index
// with 0.
void ReplayMoveGrip(CCurve& c, double x, double y, int first, int second)
{
    // A second-family move opens a closed polyline; it is closed again
    // from the side the moved segment did not touch.
    const bool closedBefore = second >= 0 && c.IsClosed();
    c.MoveGrip(x, y, first, second, nullptr, GripMoveOutputs{}, nullptr);
    if (closedBefore)
        CloseByMovingEnd(c, second == 0 ? 1 : 0);
}
}  // namespace

bool IsErasingAction(UndoAction action)
{
    // These are the actions whose undo and redo go through RestoreErased with eraseStep.
    return action == UndoAction::Erase || action == UndoAction::EraseBlocks || action == UndoAction::EraseModify;
}

bool IsUndoableScale(double factor)
{
    // Undo multiplies by 1 / factor, so a factor at or near zero has no usable inverse. NaN and
    // infinity are refused as well; a negative factor passes, because only its magnitude is
    // compared.
    return std::isfinite(factor) && std::fabs(factor) > kSmallestUndoableScale;
}

// --- CUndoStep ------------------------------------------------------------------------------

CUndoStep::CUndoStep() : serial(++g_stepSerial)
{
    // The five stores share the step's one lock, so work on one of them excludes work on the
    // others of the same step.
    for (CBackgroundFileWriter* s : {&createdStore, &oldStateStore, &currentStateStore, &fullCurvesStore, &blocksStore})
        s->SetLock(&m_lock);
}

CUndoStep::~CUndoStep()
{
    // The stores join their compression threads, which hold m_lock while
    // they work; a store is never freed in the middle of one.
    createdStore.Reset();
    oldStateStore.Reset();
    currentStateStore.Reset();
    fullCurvesStore.Reset();
    blocksStore.Reset();
}

void CUndoStep::SetMove(double dx, double dy)
{
    action = UndoAction::Move;
    value1 = dx;
    value2 = dy;
}

void CUndoStep::SetRotate(const CPoint2D& centre, double angle)
{
    action = UndoAction::Rotate;
    pointA = centre;
    value1 = angle;
}

// A refused factor returns false before any field is written, so the step keeps the action it had.
bool CUndoStep::SetScale(const CPoint2D& centre, double factor)
{
    if (!IsUndoableScale(factor))
        return false;
    action = UndoAction::Scale;
    pointA = centre;
    value1 = factor;
    return true;
}

void CUndoStep::SetMirror(const CPoint2D& a, const CPoint2D& b)
{
    action = UndoAction::Mirror;
    pointA = a;
    pointB = b;
}

void CUndoStep::SetStretch(double dx, double dy)
{
    action = UndoAction::Stretch;
    value1 = dx;
    value2 = dy;
}

// idsA and indexesA are parallel lists: entry i of one belongs to entry i of the other. Add the
// vertices of one entity one after another, because MoveVertexGroups joins only neighbouring
// entries with the same id into one move.
void CUndoStep::AddStretchVertex(int32_t curveId, int32_t index)
{
    idsA.push_back(curveId);
    indexesA.push_back(index);
}

void CUndoStep::SetGripEdit(const CPoint2D& before, const CPoint2D& after)
{
    action = UndoAction::GripEdit;
    pointA = before;
    pointB = after;
}

// First-family grips go to the A lists and second-family grips to the B lists; undo and redo
// replay the A lists first, then the B lists.
void CUndoStep::AddGrip(int32_t curveId, int32_t index, bool secondFamily)
{
    (secondFamily ? idsB : idsA).push_back(curveId);
    (secondFamily ? indexesB : indexesA).push_back(index);
}

// Also stores the entity's record, once however many of its grips are added. Call it before the
// entity changes: Undo then reads that record back instead of moving the grips back, while Redo
// still replays the move to pointB.
void CUndoStep::AddGrip(const CCurve& entity, int32_t index, bool secondFamily)
{
    if (std::find(curveIds.begin(), curveIds.end(), entity.id) == curveIds.end())
        RecordCurve(&entity, 1);
    AddGrip(entity.id, index, secondFamily);
}

// New records go to the front of the list, so the index stores the distance from the back, which
// later insertions do not change. The first record has distance 0; with three records it is found
// at 3 - 1 - 0 = 2.
CPropertyUndoRecord& CUndoStep::PropertyRecordOf(const CCurve& entity)
{
    action = UndoAction::Properties;
    // One record per entity, found through the index: a change of 100,000
    // entities stays linear.
    if (m_propertyRecordIndex.size() != propertyRecords.size()) {
        // The sizes differ when records were added or removed without going through this method;
        // the index is then rebuilt from the list.
        m_propertyRecordIndex.clear();
        for (std::size_t i = 0; i < propertyRecords.size(); ++i)
            m_propertyRecordIndex.emplace(propertyRecords[i].id, propertyRecords.size() - 1 - i);
    }
    // emplace leaves an existing entry alone and reports whether it added one, so a single lookup
    // serves both cases. The size before the insertion is the new record's distance from the back.
    const auto [it, added] = m_propertyRecordIndex.emplace(entity.id, propertyRecords.size());
    if (added) {
        CPropertyUndoRecord r;
        r.id = entity.id;
        propertyRecords.push_front(std::move(r));
    }
    return propertyRecords[propertyRecords.size() - 1 - it->second];
}

// Expects the value from before the change. A second call for the same entity and slot replaces
// the value stored by the first; slots not recorded are left alone by Undo.
void CUndoStep::RecordProperty(const CCurve& entity, UndoProperty slot, int16_t oldValue)
{
    PropertyRecordOf(entity).oldValues[static_cast<int>(slot)] = oldValue;
}

void CUndoStep::RecordTextStyle(const CCurve& entity, const CTextStyle& old)
{
    // The style is copied, so later edits to the caller's object do not alter what Undo applies.
    PropertyRecordOf(entity).oldTextStyle = std::make_shared<const CTextStyle>(old);
}

void CUndoStep::RecordDimensionStyle(const CCurve& entity, const CDimensionStyle& old)
{
    PropertyRecordOf(entity).oldDimensionStyle = std::make_shared<const CDimensionStyle>(old);
}

void CUndoStep::SetNewTextStyle(const CTextStyle& style)
{
    newTextStyle = std::make_shared<const CTextStyle>(style);
}

void CUndoStep::SetNewDimensionStyle(const CDimensionStyle& style)
{
    newDimensionStyle = std::make_shared<const CDimensionStyle>(style);
}

// Call before the change, since it reads the entity's present values. If an entity is recorded
// twice, Undo meets the newer record first and the older one last, so the oldest state wins.
void CUndoStep::RecordPointData(const CCurve& entity)
{
    action = UndoAction::PointData;
    CPointUndoRecord r;
    r.id = entity.id;
    r.displayMode = entity.GetPointDisplayMode();
    r.displayWord = entity.GetPointDisplayWord();
    r.size = entity.GetPointSize();
    r.label = entity.GetPointLabel();
    pointRecords.push_front(std::move(r));
}

// Appends the entity's present state to the old-state store and returns the file, or null once the
// store is compressed, in which case nothing is recorded. A null entity only opens the file. The
// expected count matters on the first call alone, as a size estimate.
CMemFile* CUndoStep::RecordCurve(const CCurve* entity, int expectedCount)
{
    CMioMemFile* file = nullptr;
    if (!oldStateStore.HasData()) {
        file = oldStateStore.BeginWrite(GrowFor(static_cast<std::size_t>(std::max(expectedCount, 1)), kBlockMargin));
    } else if (oldStateStore.IsCompressed()) {
        return nullptr;
    } else {
        file = oldStateStore.BeginRead();
        // The file is reopened through the reading call, so it must be moved to its end or the new
        // record would overwrite the earlier ones.
        if (file)
            file->Seek(0, CMemFile::end);
    }
    if (file && entity) {
        entity->WriteToMemFile(*file);
        // Ids are put in front while records are appended to the file. Walking curveIds backwards
        // therefore gives the file order, which KeepCurrentRecords and ReadRecordsInto rely on.
        curveIds.push_front(entity->id);
    }
    return file;
}

// Stores the definition before it is redefined and keeps its name, by which Undo and Redo look it
// up. The count is at least 1, so an empty or missing entity list still gets a sensible file size.
void CUndoStep::RecordBlock(const CBlockDef& def)
{
    const std::size_t count = def.entities ? static_cast<std::size_t>(std::max(def.entities->GetSize(), 1)) : 1;
    CMioMemFile* file = oldStateStore.BeginWrite(GrowFor(count, kBlockMargin));
    def.WriteToMemFile(*file);
    blockName = def.name;
}

void CUndoStep::SaveFullCurves(const CQVKCurves& collection)
{
    // The first snapshot of a step stands; later calls do nothing, so it keeps the state from the
    // moment it was taken.
    if (hasFullCurves)
        return;
    const int layers = collection.GetLayerTable() ? collection.GetLayerTable()->GetSize() : 0;
    CMioMemFile* file =
        fullCurvesStore.BeginWrite(GrowFor(static_cast<std::size_t>(collection.GetSize() + layers + 1), 0));
    collection.WriteToMemFile(*file, false, false);
    hasFullCurves = true;
}

void CUndoStep::SaveBlocks(const CQVKCurves& collection)
{
    if (hasBlocks || !collection.GetBlockTable())
        return;
    const auto blocks = static_cast<std::size_t>(collection.GetBlockTable()->GetSize());
    // Sized per block, not per entity: 3 blocks give 3 * 2000 + 200 = 6200 bytes.
    CMioMemFile* file = blocksStore.BeginWrite(static_cast<uint32_t>(blocks * kBlockMargin + kSmallMargin));
    collection.GetBlockTable()->WriteToMemFile(*file, true);
    hasBlocks = true;
}

// Writes the entities created since startId. Close calls it after the edit and UndoCommon calls it
// again just before they are removed, so Redo brings them back in their latest state. The id
// difference is only a size estimate, held at 0 or above.
void CUndoStep::KeepCreated(const CQVKCurves& collection)
{
    const auto created = static_cast<std::size_t>(std::max(collection.nextId - startId, 0));
    CMioMemFile* file = createdStore.BeginWrite(GrowFor(created, kSmallMargin));
    collection.WriteFromId(*file, startId);
}

// Completes the step from the collection as it stands after the edit. Actions that can be replayed
// from their own fields, such as moves or property changes, need nothing more and fall to the
// default. The caption is cleared, so a caption must be set after closing.
void CUndoStep::Close(CQVKCurves& collection)
{
    caption.clear();
    if (isBase)
        return;
    switch (action) {
    case UndoAction::Snapshot: SaveFullCurves(collection); break;
    case UndoAction::BlockSnapshot: SaveBlocks(collection); break;
    case UndoAction::Erase:
    case UndoAction::EraseModify:
        // nextId above startId means ids were handed out during the step, so an erase that also
        // made entities keeps both sides.
        if (collection.nextId > startId) {
            hasCreated = true;
            KeepCreated(collection);
        }
        break;
    case UndoAction::Created:
    case UndoAction::None:
        if (collection.nextId > startId) {
            hasCreated = true;
            KeepCreated(collection);
        } else {
            // Nothing was created and no specific action was set, so the change can only be kept
            // as a snapshot of the whole collection.
            SaveFullCurves(collection);
        }
        break;
    default: break;
    }
}

// Run after geometry changes so that dimensions tied to the moved or restored entities follow
// them.
void CUndoStep::Regenerate(CQVKCurves& collection)
{
    collection.RegenAssociatedDimensions(1, nullptr);
}

// Saves the after state for Redo, in the same order as the old records. It must run before
// ReadRecordsInto overwrites the entities. If one entity is missing, the step is marked invalid
// and its ids and this store are dropped, so later Undo and Redo calls return false.
bool CUndoStep::KeepCurrentRecords(CQVKCurves& collection, CBackgroundFileWriter& store)
{
    CMioMemFile* file = store.BeginWrite(GrowFor(curveIds.size(), kSmallMargin));
    for (auto it = curveIds.rbegin(); it != curveIds.rend(); ++it) {
        const CCurve* c = collection.FindCurveById(*it);
        if (!c) {
            valid = false;
            curveIds.clear();
            store.Reset();
            return false;
        }
        c->WriteToMemFile(*file);
    }
    return true;
}

// Overwrites the recorded entities from a store in the order they were written. Records are
// matched to entities by position alone, so curveIds must be unchanged since the store was filled.
void CUndoStep::ReadRecordsInto(CQVKCurves& collection, CBackgroundFileWriter& store)
{
    CMioMemFile* file = store.BeginRead();
    if (!file)
        return;
    file->SeekToBegin();
    for (auto it = curveIds.rbegin(); it != curveIds.rend(); ++it) {
        CCurve* c = collection.FindCurveById(*it);
        // Without the entity its record cannot be read past, and the next one would start at the
        // wrong place, so reading stops here.
        if (!c)
            break;
        // A record that does not read leaves the rest of the file out of step.
        if (!c->ReadFromMemFile(*file, &collection, false))
            break;
    }
}

void CUndoStep::RemoveCreated(CQVKCurves& collection)
{
    // Every entity above the start id, not only the first one: a created
    // entity that is gone must not keep the others alive.
    for (int i = collection.GetSize() - 1; i >= 0; --i)
        if (collection.GetAt(i)->id > startId)
            collection.RemoveCurveAt(i);
}

// Undo calls this with the old values of one entity, Redo with the new values shared by all
// recorded entities. Slots holding kPropertyUnchanged and null styles are skipped.
void CUndoStep::ApplyProperties(CCurve& c, const std::array<int16_t, kUndoPropertyCount>& v,
                                const CTextStyle* textStyle, const CDimensionStyle* dimensionStyle)
{
    auto has = [&](UndoProperty p) { return v[static_cast<int>(p)] != kPropertyUnchanged; };
    auto get = [&](UndoProperty p) { return v[static_cast<int>(p)]; };
    if (has(UndoProperty::Layer))
        c.SetLayer(get(UndoProperty::Layer));
    if (has(UndoProperty::LinePattern)) {
        c.linePattern = get(UndoProperty::LinePattern);
        // linePattern is assigned directly as a plain field, so the cached data has to be dropped
        // here.
        c.InvalidateCache();
    }
    if (has(UndoProperty::Lineweight))
        c.lineweight = get(UndoProperty::Lineweight);
    if (has(UndoProperty::Colour))
        c.SetColor(get(UndoProperty::Colour));
    if (has(UndoProperty::FillColour))
        SetFillColor(c, get(UndoProperty::FillColour));
    // The slot is a signed 16-bit value while transparency is one byte; the mask keeps the low
    // byte, so 200 stays 200.
    if (has(UndoProperty::FillTransparency))
        SetFillTransparency(c, static_cast<uint8_t>(get(UndoProperty::FillTransparency) & 0xff));
    if (has(UndoProperty::HatchStyle)) {
        SetHatchStyle(c, get(UndoProperty::HatchStyle));
        c.InvalidateCache();
    }
    if (textStyle)
        GetKindOps(c.kind).ApplyTextStyle(c, *textStyle);
    if (dimensionStyle && c.IsDimension())
        GetKindOps(c.kind).ApplyDimensionStyle(c, *dimensionStyle);
}

// Moves the listed vertices with one call per run of equal ids. Ids {7, 7, 9} with indexes {0, 3,
// 1} give one move of vertices 0 and 3 on entity 7 and one of vertex 1 on entity 9.
void CUndoStep::MoveVertexGroups(CQVKCurves& collection, double dx, double dy)
{
    std::size_t i = 0;
    const std::size_t n = std::min(idsA.size(), indexesA.size());
    while (i < n) {
        const int32_t groupId = idsA[i];
        std::vector<int32_t> indexes;
        while (i < n && idsA[i] == groupId)
            indexes.push_back(indexesA[i++]);
        // The run has already been consumed by the inner loop, so skipping it here cannot stall
        // the outer one.
        if (groupId <= 0)
            continue;
        CCurve* c = collection.FindCurveById(groupId);
        if (!c)
            continue;
        ReplayMoveVertices(*c, dx, dy, indexes);
    }
}

// Without fromSnapshot the created entities are saved for Redo and then removed. With it, this
// step is the one being returned to, and its stored snapshots replace the present state.
void CUndoStep::UndoCommon(CQVKCurves& collection, bool fromSnapshot)
{
    if (hasCreated) {
        KeepCreated(collection);
        if (!fromSnapshot)
            RemoveCreated(collection);
    }
    if (!fromSnapshot)
        return;
    if (hasFullCurves) {
        if (CMioMemFile* file = fullCurvesStore.BeginRead())
            collection.ReadFromMemFile(*file, false, true, false, false);
    }
    if (hasBlocks && collection.GetBlockTable()) {
        if (CMioMemFile* file = blocksStore.BeginRead()) {
            collection.GetBlockTable()->ReadFromMemFile(*file, &collection);
            // Entities that depend on block contents must be rebuilt once the definitions have
            // been replaced.
            collection.RegenDependentCurves();
        }
    }
}

// Created entities are read back first, then a full snapshot if there is one, then the blocks, so
// dependent entities are rebuilt against the final collection.
void CUndoStep::RedoCommon(CQVKCurves& collection)
{
    if (hasCreated) {
        if (CMioMemFile* file = createdStore.BeginRead())
            collection.ReadFromMemFile(*file, false, false, false, false);
    }
    if (hasFullCurves) {
        if (CMioMemFile* file = fullCurvesStore.BeginRead())
            collection.ReadFromMemFile(*file, false, true, false, false);
    }
    if (hasBlocks && collection.GetBlockTable()) {
        if (CMioMemFile* file = blocksStore.BeginRead()) {
            collection.GetBlockTable()->ReadFromMemFile(*file, &collection);
            collection.RegenDependentCurves();
        }
    }
}

// With fromSnapshot false the step's own change is reversed; with true the step is a neighbour
// whose snapshots hold the wanted state. Returns false for an invalid step, or when the current
// records cannot be saved.
bool CUndoStep::Undo(CQVKCurves& collection, bool fromSnapshot)
{
    if (!valid)
        return false;
    // Ids that are no longer in the collection are skipped, so one missing entity does not stop
    // the others.
    auto forEach = [&](auto&& fn) {
        for (int32_t curveId : curveIds)
            if (CCurve* c = collection.FindCurveById(curveId))
                fn(*c);
    };
    switch (action) {
    case UndoAction::Move:
        forEach([&](CCurve& c) { ReplayMoveCurve(c, -value1, -value2); });
        Regenerate(collection);
        return true;
    case UndoAction::GripEdit:
    case UndoAction::Stretch: break;
    case UndoAction::Erase:
        collection.RestoreErased(eraseStep, &reErasedIds);
        UndoCommon(collection, fromSnapshot);
        return true;
    case UndoAction::Modify:
        // The order matters: the present state is saved for Redo first, then overwritten by the
        // old records.
        if (!KeepCurrentRecords(collection, currentStateStore))
            return false;
        ReadRecordsInto(collection, oldStateStore);
        Regenerate(collection);
        return true;
    case UndoAction::Properties:
        for (const CPropertyUndoRecord& r : propertyRecords)
            if (CCurve* c = collection.FindCurveById(r.id))
                ApplyProperties(*c, r.oldValues, r.oldTextStyle.get(), r.oldDimensionStyle.get());
        return true;
    case UndoAction::PointData:
        for (const CPointUndoRecord& r : pointRecords)
            if (CCurve* c = collection.FindCurveById(r.id))
                c->SetPointData(r.displayMode, r.displayWord, r.size, r.label);
        return true;
    case UndoAction::Rotate:
        forEach([&](CCurve& c) { c.Rotate(pointA, -value1); });
        Regenerate(collection);
        return true;
    case UndoAction::Scale:
        if (IsUndoableScale(value1)) {
            // The inverse scale about the same centre: a factor of 4 is undone with 0.25.
            forEach([&](CCurve& c) { c.Scale(pointA, 1.0 / value1); });
            Regenerate(collection);
        }
        return true;
    case UndoAction::Mirror:
        // A reflection is its own inverse, so undo and redo make the same call.
        forEach([&](CCurve& c) { c.Mirror(pointA, pointB); });
        Regenerate(collection);
        return true;
    case UndoAction::MoveAll:
        // Takes in the whole collection instead of curveIds, so this action needs no recorded ids.
        for (int i = 0; i < collection.GetSize(); ++i)
            ReplayMoveCurve(*collection.GetAt(i), -value1, -value2);
        Regenerate(collection);
        return true;
    case UndoAction::EraseBlocks:
        if (CBlockTable* t = collection.GetBlockTable())
            t->RestoreErased(eraseStep, reErasedBlocks);
        return true;
    case UndoAction::BlockCreated:
        if (CBlockTable* t = collection.GetBlockTable()) {
            const CBlockDef* def = t->Find(blockName);
            if (def && def->entities && def->entities->GetSize() > 0) {
                CMioMemFile* file =
                    createdStore.BeginWrite(GrowFor(static_cast<std::size_t>(def->entities->GetSize()), kSmallMargin));
                // The definition is written out before it is removed from the table; Redo rebuilds
                // the block from this copy.
                def->WriteToMemFile(*file);
                t->Remove(blockName);
            }
        }
        return true;
    case UndoAction::BlockRedefined:
        if (CBlockTable* t = collection.GetBlockTable()) {
            CBlockDef* def = t->Find(blockName);
            if (def && def->entities && def->entities->GetSize() > 0) {
                CMioMemFile* now = currentStateStore.BeginWrite(
                    GrowFor(static_cast<std::size_t>(def->entities->GetSize()), kBlockMargin));
                // Saves the present definition for Redo before the old one is read over it.
                def->WriteToMemFile(*now);
                if (CMioMemFile* old = oldStateStore.BeginRead())
                    def->ReadFromMemFile(*old);
                collection.RegenDependentCurves();
            }
        }
        return true;
    case UndoAction::EraseModify:
        // The erased entities come back before the records are handled, because both record
        // methods look entities up by id and stop at a missing one.
        collection.RestoreErased(eraseStep, &reErasedIds);
        if (!KeepCurrentRecords(collection, currentStateStore))
            return false;
        ReadRecordsInto(collection, oldStateStore);
        Regenerate(collection);
        UndoCommon(collection, fromSnapshot);
        return true;
    default: UndoCommon(collection, fromSnapshot); return true;
    }
    // Grip edits and stretches.
    if (action == UndoAction::GripEdit && !curveIds.empty() && oldStateStore.HasData()) {
        // With stored records the old shape is read back whole. The present state is not saved,
        // since Redo moves the grips again instead of reading a record.
        ReadRecordsInto(collection, oldStateStore);
        for (const std::vector<int32_t>* ids : {&idsA, &idsB})
            for (int32_t curveId : *ids)
                if (CCurve* c = collection.FindCurveById(curveId))
                    c->SetSelected(true, 1);
    } else if (action == UndoAction::Stretch) {
        // Entities in curveIds lie wholly inside the stretch and move as a whole; those in idsA
        // move only by their listed vertices.
        forEach([&](CCurve& c) { ReplayMoveCurve(c, -value1, -value2); });
        MoveVertexGroups(collection, -value1, -value2);
    } else {
        for (std::size_t i = 0; i < idsA.size() && i < indexesA.size(); ++i)
            if (CCurve* c = collection.FindCurveById(idsA[i])) {
                // Without records the grip is moved back to pointA, its place before the edit.
                ReplayMoveGrip(*c, pointA.x, pointA.y, indexesA[i], -1);
                c->SetSelected(true, 1);
            }
        for (std::size_t i = 0; i < idsB.size() && i < indexesB.size(); ++i)
            if (CCurve* c = collection.FindCurveById(idsB[i])) {
                ReplayMoveGrip(*c, pointA.x, pointA.y, -1, indexesB[i]);
                c->SetSelected(true, 1);
            }
    }
    Regenerate(collection);
    return true;
}

// Cases that leave the switch by break have changed geometry and share the regeneration at the
// end; the others return by themselves. Redo expects the state that Undo left behind.
bool CUndoStep::Redo(CQVKCurves& collection)
{
    if (!valid)
        return false;
    auto forEach = [&](auto&& fn) {
        for (int32_t curveId : curveIds)
            if (CCurve* c = collection.FindCurveById(curveId))
                fn(*c);
    };
    switch (action) {
    case UndoAction::Move: forEach([&](CCurve& c) { ReplayMoveCurve(c, value1, value2); }); break;
    case UndoAction::GripEdit:
        for (std::size_t i = 0; i < idsA.size() && i < indexesA.size(); ++i)
            if (CCurve* c = collection.FindCurveById(idsA[i])) {
                ReplayMoveGrip(*c, pointB.x, pointB.y, indexesA[i], -1);
                c->SetSelected(true, 1);
            }
        for (std::size_t i = 0; i < idsB.size() && i < indexesB.size(); ++i)
            if (CCurve* c = collection.FindCurveById(idsB[i])) {
                ReplayMoveGrip(*c, pointB.x, pointB.y, -1, indexesB[i]);
                c->SetSelected(true, 1);
            }
        break;
    case UndoAction::Erase:
        // Redo makes the same call as Undo, with the step number negated.
        collection.RestoreErased(static_cast<int16_t>(-eraseStep), &reErasedIds);
        RedoCommon(collection);
        return true;
    // currentStateStore is filled by Undo, so there is something to read only after this step has
    // been undone.
    case UndoAction::Modify: ReadRecordsInto(collection, currentStateStore); break;
    case UndoAction::Properties:
        // The recorded entities all get the same new values; the records serve here only as the
        // list of ids.
        for (const CPropertyUndoRecord& r : propertyRecords)
            if (CCurve* c = collection.FindCurveById(r.id))
                ApplyProperties(*c, newProperties, newTextStyle.get(), newDimensionStyle.get());
        return true;
    case UndoAction::PointData:
        for (const CPointUndoRecord& r : pointRecords)
            if (CCurve* c = collection.FindCurveById(r.id))
                c->SetPointData(newPoint.displayMode, newPoint.displayWord, newPoint.size, newPoint.label);
        return true;
    case UndoAction::Rotate: forEach([&](CCurve& c) { c.Rotate(pointA, value1); }); break;
    case UndoAction::Scale:
        if (IsUndoableScale(value1))
            forEach([&](CCurve& c) { c.Scale(pointA, value1); });
        break;
    case UndoAction::Stretch:
        forEach([&](CCurve& c) { ReplayMoveCurve(c, value1, value2); });
        MoveVertexGroups(collection, value1, value2);
        break;
    case UndoAction::Mirror: forEach([&](CCurve& c) { c.Mirror(pointA, pointB); }); break;
    case UndoAction::MoveAll:
        for (int i = 0; i < collection.GetSize(); ++i)
            ReplayMoveCurve(*collection.GetAt(i), value1, value2);
        break;
    case UndoAction::EraseBlocks:
        if (CBlockTable* t = collection.GetBlockTable())
            t->RestoreErased(static_cast<int16_t>(-eraseStep), reErasedBlocks);
        return true;
    case UndoAction::BlockCreated:
        if (CBlockTable* t = collection.GetBlockTable()) {
            CMioMemFile* file = createdStore.BeginRead();
            if (!file)
                return true;
            // The name is known only from the record, so the record is read once into a temporary
            // definition, then rewound and read again into the one added under that name.
            CBlockDef probe(&collection);
            if (!probe.ReadFromMemFile(*file))
                return true;
            if (CBlockDef* def = t->Add(&collection, probe.name)) {
                file->SeekToBegin();
                def->ReadFromMemFile(*file);
            }
        }
        return true;
    case UndoAction::BlockRedefined:
        if (CBlockTable* t = collection.GetBlockTable())
            if (CBlockDef* def = t->Find(blockName))
                if (CMioMemFile* file = currentStateStore.BeginRead()) {
                    def->ReadFromMemFile(*file);
                    collection.RegenDependentCurves();
                }
        return true;
    case UndoAction::EraseModify:
        collection.RestoreErased(static_cast<int16_t>(-eraseStep), &reErasedIds);
        ReadRecordsInto(collection, currentStateStore);
        Regenerate(collection);
        RedoCommon(collection);
        return true;
    default: RedoCommon(collection); return true;
    }
    Regenerate(collection);
    return true;
}

// Once a store is compressed, RecordCurve no longer appends to it, so call this only on steps that
// are complete.
void CUndoStep::CompressStores()
{
    for (CBackgroundFileWriter* s : {&createdStore, &oldStateStore, &currentStateStore, &fullCurvesStore, &blocksStore})
        s->StartCompression();
}

// --- CDrawingUndoHistory --------------------------------------------------------------------

CDrawingUndoHistory::CDrawingUndoHistory(int initialDepth)
{
    SetDepth(initialDepth);
}

CDrawingUndoHistory::~CDrawingUndoHistory()
{
    Clear();
}

void CDrawingUndoHistory::Clear()
{
    undoList.clear();
    redoList.clear();
}

// One entry more than the depth is kept: depth 10 allows 11 entries and so 10 undos. A negative
// depth counts as 0 and leaves a single entry, which cannot be undone.
void CDrawingUndoHistory::SetDepth(int newDepth)
{
    depth = newDepth;
    // The newest steps stay; the oldest entry kept is the state the first of
    // them undoes to.
    while (undoList.size() > static_cast<std::size_t>(std::max(depth, 0)) + 1)
        undoList.pop_back();
}

void CDrawingUndoHistory::AddToUndoList(std::unique_ptr<CUndoStep> step)
{
    // Trims to at most depth entries before the insertion, so the list ends with at most depth +
    // 1. At depth 3, a list of 4 drops its oldest entry and is back at 4 afterwards.
    while (!undoList.empty() && static_cast<std::size_t>(std::max(depth, 0)) < undoList.size())
        undoList.pop_back();
    undoList.push_front(std::move(step));
}

// Closes the finished step, makes it the newest one and returns a fresh step for the next edit. A
// null step is replaced by a new one. The redo list is emptied, because its steps no longer follow
// from the present state. Before the insertion entry 1 is the second newest, so it is about to
// become the third.
std::unique_ptr<CUndoStep> CDrawingUndoHistory::Push(CQVKCurves& collection, std::unique_ptr<CUndoStep> step)
{
    // The two newest steps stay plain for a quick undo.
    if (undoList.size() > 1 && depth > 1)
        undoList[1]->CompressStores();
    if (!step)
        step = std::make_unique<CUndoStep>();
    step->Close(collection);
    AddToUndoList(std::move(step));
    redoList.clear();
    return std::make_unique<CUndoStep>();
}

// The last remaining entry is the base state and is never undone, hence the test for more than
// one.
bool CDrawingUndoHistory::Undo(CQVKCurves& collection)
{
    if (undoList.size() <= 1)
        return false;
    std::unique_ptr<CUndoStep> p = std::move(undoList.front());
    undoList.pop_front();
    CUndoStep* q = undoList.front().get();
    // The raw pointer stays valid after the move, because the redo list now owns the step.
    CUndoStep* undone = p.get();
    redoList.push_front(std::move(p));
    // When the undone step and the one before it both hold a snapshot of the same sort, the
    // earlier snapshot is exactly the state to return to, so it is loaded instead of reversing the
    // change.
    if ((q->hasFullCurves && undone->hasFullCurves) || (q->hasBlocks && undone->hasBlocks))
        return q->Undo(collection, true);
    return undone->Undo(collection, false);
}

bool CDrawingUndoHistory::Redo(CQVKCurves& collection)
{
    if (redoList.empty())
        return false;
    std::unique_ptr<CUndoStep> p = std::move(redoList.front());
    redoList.pop_front();
    CUndoStep* step = p.get();
    // Goes back through AddToUndoList and not Push, which would close the step again and discard
    // the rest of the redo list.
    AddToUndoList(std::move(p));
    return step->Redo(collection);
}

// Names the newest step. Since closing clears the caption, call this after Push; with only the
// base entry there is nothing to name.
void CDrawingUndoHistory::SetCaption(const std::string& text)
{
    if (undoList.size() > 1)
        undoList.front()->SetCaption(text);
}

std::string CDrawingUndoHistory::GetUndoCaption() const
{
    return undoList.size() > 1 ? undoList.front()->GetCaption() : std::string();
}

// The caption travels with the step, so an undone step is offered for redo under the same text.
std::string CDrawingUndoHistory::GetRedoCaption() const
{
    return redoList.empty() ? std::string() : redoList.front()->GetCaption();
}

// Adds a snapshot to the newest listed step, which is already closed. Call it before an edit that
// will be stored as a snapshot: Undo can load the earlier state only if both neighbouring steps
// have one.
void CDrawingUndoHistory::SaveFullCurves(const CQVKCurves& collection)
{
    if (!undoList.empty())
        undoList.front()->SaveFullCurves(collection);
}

// The same for blocks: the snapshot must be taken before the block edit, so that the step before
// it holds the state to return to.
void CDrawingUndoHistory::SaveBlocks(const CQVKCurves& collection)
{
    if (!undoList.empty())
        undoList.front()->SaveBlocks(collection);
}

/*
 * Keeps a drawing's entities as raw pointers in one array and adds, finds, removes, erase-marks
 * and measures them, with their layers and styles reached through table pointers that may be null.
 * New entities draw their id from nextId, and most additions end in AppendOwned. Deletion has two
 * stages: EraseAt marks an entity with an undo step's number, RestoreErased flips the sign of that
 * mark, and PurgeErased deletes what is still marked positive. Adding and removing do not touch
 * the cached extents, so these need AddToExtents or RecalcExtents afterwards.
 */
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CDrawContext.h"

#include "core/model/styles/CLayerTable.h"
#include "core/model/base/IdSearch.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/KindOps.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {
// Removals poll the writer's busy word this often.
constexpr auto kBusyPoll = std::chrono::milliseconds(250);
// The sign bit of a 16-bit step number: a negative step such as -5 has it set, which is how
// RestoreErased tells redo from undo.
constexpr uint16_t kRedoBit = 0x8000;
}  // namespace

// The tables stay the property of other, which therefore has to outlive the result. With a null
// other nothing is adopted.
std::unique_ptr<CQVKCurves> CQVKCurves::CreateSharingTables(CQVKCurves* other)
{
    std::unique_ptr<CQVKCurves> c(new CQVKCurves(false));
    if (other)
        c->AdoptTables(*other);
    c->unitName.clear();
    c->unitAbbrev.clear();
    return c;
}

std::unique_ptr<CQVKCurves> CQVKCurves::CreateLimited(int limit)
{
    std::unique_ptr<CQVKCurves> c(new CQVKCurves(false));
    c->m_entitiesNotOwned = 1;
    c->sizeLimit = limit;
    // One place more than the limit, because AddCurveLimited refuses only once the size exceeds
    // it: a limit of 10 admits 11 entities. A negative limit admits none.
    c->m_curves.reserve(static_cast<std::size_t>(std::max(limit, 0)) + 1);
    // Holds the copies AddCurveLimited makes. The limited collection deletes no entities itself,
    // so its copies need this second collection as their owner.
    c->m_scratch = std::make_unique<CQVKCurves>();
    return c;
}

void CQVKCurves::CopyFrom(const CQVKCurves& other)
{
    // Copying onto itself would empty the source before it was read.
    if (this == &other)
        return;
    RemoveAllCurves();
    AppendCurves(other, false, nullptr, false);
    globalPatternScale = other.globalPatternScale;
    unitName = other.unitName;
    unitAbbrev = other.unitAbbrev;
    unitFactor = other.unitFactor;
    defaultScale = other.defaultScale;
}

// --- adding ---------------------------------------------------------------------------------------

int CQVKCurves::AppendOwned(CCurve* entity)
{
    // From here on an owning collection deletes the entity on removal, so the caller must not
    // delete it too.
    m_curves.push_back(entity);
    return GetSize() - 1;
}

// The layer comes from the layer table's current layer, the other properties from the context.
// Without a context the entity keeps the values it was constructed with.
CCurve* CQVKCurves::AddNewCurve(const CDrawContext* context)
{
    // Counting up before use makes the first id 1, which leaves 0 free to mean no entity in the
    // searches that return ids.
    auto* c = new CCurve(++nextId);
    if (context) {
        if (m_layers)
            c->layer = static_cast<int16_t>(m_layers->GetCurrentLayer());
        c->SetColor(context->currentColor);
        c->linePattern = context->currentLinePattern;
        c->lineweight = context->currentLineweight;
        c->patternScale = context->currentPatternScale;
    }
    AppendOwned(c);
    return c;
}

int CQVKCurves::AppendEmptyCurve()
{
    return AppendOwned(new CCurve(++nextId));
}

int CQVKCurves::AddCurveWithStyle(int16_t layer, int16_t colour, int16_t linePattern, int16_t lineweight,
                                  double patternScale, const PathObj* path)
{
    auto* c = new CCurve(++nextId);
    c->layer = layer;
    c->SetColor(colour);
    c->linePattern = linePattern;
    c->lineweight = lineweight;
    c->patternScale = static_cast<float>(patternScale);
    // The path is cloned, so the caller keeps its own. Without a path the entity is still added,
    // with its style alone.
    if (path)
        c->SetPath(path_clone(path), false, CurveKind::Polyline);
    return AppendOwned(c);
}

// Returns the new index, or -1 for a null source. The context's properties are set after the copy,
// since copying later would overwrite them.
int CQVKCurves::InsertCurveCopy(const CCurve* src, const CDrawContext* context, int layerCode)
{
    if (!src)
        return -1;
    auto* c = new CCurve(++nextId);
    c->Copy(*src);
    if (context) {
        c->SetColor(context->currentColor);
        c->linePattern = context->currentLinePattern;
        c->lineweight = context->currentLineweight;
        c->patternScale = context->currentPatternScale;
    }
    int layer = src->layer;
    if (layerCode == CQVKCurves::kCurrentLayer)
        layer = m_layers ? m_layers->GetCurrentLayer() : 0;
    else if (layerCode != CQVKCurves::kKeepLayer)
        layer = layerCode;
    // A layer number this collection does not have falls back to 0: with 5 layers, 7 becomes 0.
    // Without a layer table the count is 0, so every copy lands on layer 0.
    const int count = m_layers ? m_layers->GetSize() : 0;
    if (layer < 0 || layer >= count)
        layer = 0;
    c->layer = static_cast<int16_t>(layer);
    ImportInsertBlock(*src, *c);
    return AppendOwned(c);
}

int CQVKCurves::AppendCurveKeepId(const CCurve* src)
{
    if (!src)
        return -1;
    ++nextId;
    auto* c = new CCurve(src->id);
    c->Copy(*src);
    ImportInsertBlock(*src, *c);
    return AppendOwned(c);
}

CCurve* CQVKCurves::InsertNewCurveAt(int index)
{
    // An index below 0 inserts at the front and one past the end appends. Entities from that place
    // on move up by one, so indexes held by callers shift.
    index = std::clamp(index, 0, GetSize());
    auto* c = new CCurve(++nextId);
    m_curves.insert(m_curves.begin() + index, c);
    return c;
}

void CQVKCurves::InsertCurveCopyAt(int index, const CCurve* src)
{
    if (src)
        InsertNewCurveAt(index)->Copy(*src);
}

int CQVKCurves::AddCurveLimited(CCurve* entity, bool copy)
{
    // A null entity and a full collection give the same answer, -1.
    if (!entity || GetSize() > sizeLimit)
        return -1;
    // Only a limited collection has the scratch owner. Elsewhere the copy request has no effect
    // and the passed entity itself is stored.
    if (copy && m_scratch) {
        CCurve* c = m_scratch->AddNewCurve(nullptr);
        c->Copy(*entity);
        entity = c;
    }
    return AppendOwned(entity);
}

int CQVKCurves::AddCurvesLimited(const std::vector<CCurve*>* entities, bool copy)
{
    if (!entities)
        return 0;
    int added = 0;
    for (CCurve* c : *entities) {
        // The first refusal ends the run, so a null pointer in the list also keeps the later
        // entities out. The result is the length of the leading part that was taken.
        if (AddCurveLimited(c, copy) < 0)
            break;
        ++added;
    }
    return added;
}

// --- lookups -------------------------------------------------------------------------------------

int CQVKCurves::FindIdPosition(int32_t id, bool* found) const
{
    return FindIdPositionIn(m_curves, id, found);
}

int CQVKCurves::IndexOfId(int32_t id) const
{
    return IndexOfIdIn(m_curves, id);
}

CCurve* CQVKCurves::FindCurveById(int32_t id) const
{
    // GetAt turns an index outside the array into null, so an id that is not found needs no test
    // here.
    return GetAt(IndexOfId(id));
}

CCurve* CQVKCurves::GetFirstSelected() const
{
    for (CCurve* c : m_curves)
        if (c->IsSelected())
            return c;
    return nullptr;
}

CCurve* CQVKCurves::GetLastSelected() const
{
    for (auto it = m_curves.rbegin(); it != m_curves.rend(); ++it)
        if ((*it)->IsSelected())
            return *it;
    return nullptr;
}

// Entities whose kind is zero or negative are left out even when they are not erased, so the
// result can be smaller than the number of unerased entries.
int CQVKCurves::CountLive() const
{
    int n = 0;
    for (const CCurve* c : m_curves)
        if (!c->IsErased() && c->kind > 0)
            ++n;
    return n;
}

// Print sheets are left out here, while CountSelectedOfKind counts them when asked for that kind.
int CQVKCurves::CountSelected() const
{
    int n = 0;
    for (const CCurve* c : m_curves)
        if (c->IsSelected() && c->kind > 0 && c->kind != CurveKind::PrintSheet)
            ++n;
    return n;
}

int CQVKCurves::CountSelectedOfKind(int16_t kind) const
{
    int n = 0;
    for (const CCurve* c : m_curves)
        if (c->IsSelected() && c->kind == kind)
            ++n;
    return n;
}

// --- removal and erase marks -------------------------------------------------------------------

void CQVKCurves::WaitUntilNotBusy() const
{
    // Blocks until the word is zero, so it must not be called on the thread that has to clear it.
    while (busy.load() != 0)
        std::this_thread::sleep_for(kBusyPoll);
}

void CQVKCurves::RemoveCurveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    // The wait comes before the delete because a writer may still be reading the entity.
    WaitUntilNotBusy();
    // A collection that does not own its entities drops the pointer and leaves the object alive.
    if (!m_entitiesNotOwned)
        delete m_curves[static_cast<std::size_t>(index)];
    m_curves.erase(m_curves.begin() + index);
}

void CQVKCurves::RemoveCurveById(int32_t id)
{
    RemoveCurveAt(IndexOfId(id));
}

void CQVKCurves::RemoveLastCurve()
{
    // On an empty collection the index is -1, which RemoveCurveAt ignores.
    RemoveCurveAt(GetSize() - 1);
}

int CQVKCurves::RemoveSelected(bool includePrintAreas)
{
    int removed = 0;
    // Walks from the end because each removal shifts the later entities down. Going forward,
    // removing index 3 would move the old 4 to 3 and skip it.
    for (int i = GetSize() - 1; i >= 0; --i) {
        const CCurve* c = GetAt(i);
        if (c->IsSelected() && (includePrintAreas || c->kind != CurveKind::PrintSheet)) {
            RemoveCurveAt(i);
            ++removed;
        }
    }
    return removed;
}

// A mark of 0 means never erased, a positive one erased by that step, a negative one erased and
// then restored by undo.
void CQVKCurves::EraseAt(int index, int16_t step, std::list<int32_t>* reErased)
{
    CCurve* c = GetAt(index);
    if (!c)
        return;
    if (c->eraseMark == 0) {
        c->eraseMark = step;
        c->SetSelected(false, 1);
    } else {
        // The entity was erased before and keeps its first step number. If step 7 erased it and
        // undo made that -7, erasing in step 9 gives 7 again and lists the id, so that undoing
        // step 9 can find it although no mark says 9.
        if (reErased)
            reErased->push_front(c->id);
        c->eraseMark = static_cast<int16_t>(std::abs(c->eraseMark));
    }
    c->flags &= static_cast<uint16_t>(~CurveFlag::Drawn);
}

void CQVKCurves::EraseById(int32_t id, int16_t step, std::list<int32_t>* reErased)
{
    EraseAt(IndexOfId(id), step, reErased);
}

int CQVKCurves::EraseSelected(int16_t step, std::list<int32_t>* reErased, bool includePrintAreas)
{
    int n = 0;
    // A forward walk is enough here, since marking leaves the array as it is.
    for (int i = 0; i < GetSize(); ++i) {
        const CCurve* c = GetAt(i);
        if (c->IsSelected() && (includePrintAreas || c->kind != CurveKind::PrintSheet)) {
            EraseAt(i, step, reErased);
            ++n;
        }
    }
    return n;
}

// Serves undo and redo: step 5 turns marks of 5 into -5, and step -5 turns them back into 5. The
// list must be the one EraseAt filled for the same step.
int CQVKCurves::RestoreErased(int16_t step, const std::list<int32_t>* reErased)
{
    int changed = 0;
    for (CCurve* c : m_curves)
        if (c->eraseMark == step) {
            c->eraseMark = static_cast<int16_t>(-step);
            c->flags &= static_cast<uint16_t>(~CurveFlag::Drawn);
            ++changed;
        }
    if (!reErased)
        return changed;
    const bool redo = (static_cast<uint16_t>(step) & kRedoBit) != 0;
    for (int32_t id : *reErased) {
        if (CCurve* c = FindCurveById(id)) {
            // Listed entities carry an older step's number, so the sign is set from the direction
            // and the number is kept: a mark of 7 becomes -7 on undo and 7 on redo.
            const int16_t magnitude = static_cast<int16_t>(std::abs(c->eraseMark));
            c->eraseMark = redo ? magnitude : static_cast<int16_t>(-magnitude);
            c->flags &= static_cast<uint16_t>(~CurveFlag::Drawn);
        }
    }
    return changed + static_cast<int>(reErased->size());
}

// Ends the undo history of erasures: restored entities get mark 0 again, so a later RestoreErased
// no longer matches them by step.
int CQVKCurves::PurgeErased()
{
    int removed = 0;
    for (int i = GetSize() - 1; i >= 0; --i) {
        CCurve* c = GetAt(i);
        if (c->eraseMark > 0) {
            RemoveCurveAt(i);
            ++removed;
        } else if (c->eraseMark < 0) {
            c->eraseMark = 0;
        }
    }
    return removed;
}

// --- extents -------------------------------------------------------------------------------------

namespace {
// Whether the entity has geometry to box. Asked of the main path and the
// records, so that no drawn polyline of a curve is built only to say yes.
bool HasGeometry(CCurve& c)
{
    // Neither a path still to be made nor a smart shape's outline is made to
    // answer this: a shape has one when it has its four corners.
    if (c.kind == CurveKind::SmartShape) {
        const CSmartShapeData* shape = c.GetSmartShapeData();
        return c.path.Peek() != nullptr || (shape && shape->corners.GetSize() == 4);
    }
    return c.PathWaits() || c.GetPath(1);
}

bool IsAllZero(const CRect2D& r)
{
    return r.left == 0.0 && r.top == 0.0 && r.right == 0.0 && r.bottom == 0.0;
}

void Grow(CRect2D& into, const CRect2D& box)
{
    // An all-zero box counts as empty and is replaced. Merging instead would pull the origin in: a
    // first box with left 10 would give left 0.
    if (IsAllZero(into)) {
        into = box;
        return;
    }
    // The top is the larger y and the bottom the smaller, hence the opposite min and max for those
    // two.
    into.left = std::min(into.left, box.left);
    into.top = std::max(into.top, box.top);
    into.right = std::max(into.right, box.right);
    into.bottom = std::min(into.bottom, box.bottom);
}
}  // namespace

void CQVKCurves::AddToExtents(CCurve* entity)
{
    const std::lock_guard<std::mutex> lock(m_extentsMutex);
    GrowExtents(entity);
}

void CQVKCurves::GrowExtents(CCurve* entity)
{
    // Entities with a non-zero cut exclusion do not widen the extents, though GetRangeExtents and
    // GetExtentsFrom do count them.
    if (!entity || entity->IsErased() || !HasGeometry(*entity) || entity->GetCutAttributes().exclusion != 0)
        return;
    const CRect2D box = entity->GetExtents();
    // Print sheets are boxed apart, so that GetExtents can answer with or without them.
    Grow(entity->kind == CurveKind::PrintSheet ? printExtents : extents, box);
}

void CQVKCurves::RecalcExtents(bool selectedOnly)
{
    const std::lock_guard<std::mutex> lock(m_extentsMutex);
    RecalcExtentsLocked(selectedOnly);
}

// The caller must already hold the lock. A std::mutex cannot be taken twice by one thread, so
// GetExtents calls this and not RecalcExtents.
void CQVKCurves::RecalcExtentsLocked(bool selectedOnly)
{
    extents = CRect2D();
    printExtents = CRect2D();
    // Leaves the selection's box in the shared cache, without the raster frame, and GetExtents
    // returns that box until the next recalculation.
    if (selectedOnly) {
        for (CCurve* c : m_curves)
            if (c->IsSelected())
                GrowExtents(c);
        return;
    }
    for (CCurve* c : m_curves)
        GrowExtents(c);
    if (!rasterFrame.IsEmpty())
        extents.Union(extents, rasterFrame);
}

CRect2D CQVKCurves::GetExtents(bool withPrintAreas)
{
    // A read that may fill the cache: painting asks on the user-interface
    // thread while the auto-save thread writes the drawing.
    const std::lock_guard<std::mutex> lock(m_extentsMutex);
    if (extents.IsEmpty())
        RecalcExtentsLocked(false);
    if (!withPrintAreas || printExtents.IsEmpty())
        return extents;
    if (extents.IsEmpty())
        return printExtents;
    CRect2D u;
    u.Union(extents, printExtents);
    return u;
}

// A negative first means the start and a negative last the end, so (-1, -1) covers the whole
// array. The box is computed afresh and the cache is neither read nor changed.
CRect2D CQVKCurves::GetRangeExtents(int first, int last)
{
    if (first < 0)
        first = 0;
    if (last < 0)
        last = GetSize() - 1;
    CRect2D box;
    for (int i = first; i <= last && i < GetSize(); ++i) {
        CCurve* c = GetAt(i);
        if (!c->IsErased() && HasGeometry(*c))
            Grow(box, c->GetExtents());
    }
    return box;
}

// Index 0 answers from the cached extents, later indexes by walking to the end. A negative index
// gives an empty box.
CRect2D CQVKCurves::GetExtentsFrom(int index)
{
    if (index == 0)
        return GetExtents(false);
    CRect2D box;
    for (int i = index; i >= 0 && i < GetSize(); ++i)
        if (HasGeometry(*GetAt(i)))
            Grow(box, GetAt(i)->GetExtents());
    return box;
}

void CQVKCurves::SetAllGeometryChanged(bool on)
{
    for (CCurve* c : m_curves)
        c->SetGeometryChanged(on);
}

// --- tables --------------------------------------------------------------------------------------

CLayer* CQVKCurves::GetCurveLayer(const CCurve* entity) const
{
    return entity && m_layers ? m_layers->GetLayer(entity->layer) : nullptr;
}

std::string CQVKCurves::GetLayerName(int16_t index) const
{
    CLayer* l = GetLayerByIndex(index);
    return l ? l->name : std::string();
}

CLayer* CQVKCurves::GetLayerByIndex(int16_t index) const
{
    if (!m_layers || index < 0 || index >= m_layers->GetSize())
        return nullptr;
    return m_layers->GetLayer(index);
}

// True when at least one entity lost its selection. An entity without a layer is judged by the
// filter alone.
bool CQVKCurves::DeselectUnselectable()
{
    bool any = false;
    for (CCurve* c : m_curves) {
        if (!c->IsSelected())
            continue;
        CLayer* l = GetCurveLayer(c);
        if ((l && !l->IsSelectable()) || !MatchesFilter(*c, filterMask)) {
            c->SetSelected(false, 1);
            any = true;
        }
    }
    return any;
}

bool CQVKCurves::IsCurveEditable(int index) const
{
    const CCurve* c = GetAt(index);
    // An unknown index, an absent layer table or a layer number out of range all count as not
    // editable.
    if (!c || !m_layers || c->layer < 0 || c->layer >= m_layers->GetSize())
        return false;
    return !m_layers->GetLayer(c->layer)->lock;
}

CTextStyle* CQVKCurves::FindTextStyle(const std::string& name)
{
    if (!m_textStyles)
        return nullptr;
    if (CTextStyle* s = m_textStyles->FindByName(name))
        return s;
    // An unknown name falls back to the Standard style, created first if needed, so the caller can
    // receive a style whose name differs from the one asked for.
    m_textStyles->EnsureStandard();
    return m_textStyles->FindByName("Standard");
}

CDimensionStyle* CQVKCurves::FindDimensionStyle(const std::string& name)
{
    if (!m_dimensionStyles)
        return nullptr;
    if (CDimensionStyle* s = m_dimensionStyles->FindByName(name))
        return s;
    m_dimensionStyles->EnsureStandard();
    return m_dimensionStyles->FindByName("Standard");
}

// Matches by name alone: an entry of the same name is reused even if its pattern differs. The
// result is an index into this collection's table, or -1 without a pattern or table.
int16_t CQVKCurves::MapLinePattern(const CLinePattern* pattern)
{
    if (!pattern || !m_linePatterns)
        return -1;
    bool found = false;
    const int index = m_linePatterns->Lookup(pattern->name, found);
    if (found)
        return static_cast<int16_t>(index);
    return static_cast<int16_t>(m_linePatterns->Add(*pattern));
}

int CQVKCurves::MapHatchStyle(const CHatchStyle* style)
{
    if (!style || !m_hatchStyles)
        return -1;
    bool found = false;
    const int index = m_hatchStyles->Lookup(style->name, found);
    if (found)
        return index;
    return m_hatchStyles->Add(*style);
}

// An existing layer of the same name wins and keeps its own properties. Layer 0 is the answer when
// there is no layer or table, or when adding fails.
int16_t CQVKCurves::MapLayer(const CLayer* layer, const CLinePatternTable* sourcePatterns)
{
    if (!layer || !m_layers)
        return 0;
    bool found = false;
    const int index = m_layers->FindIndex(layer->name, found);
    if (found)
        return static_cast<int16_t>(index);
    const int added = m_layers->AddLayer(*layer, false);
    if (added < 0)
        return 0;
    CLayer* copy = m_layers->GetLayer(added);
    // The added layer still carries an index into the source's pattern table. It is mapped by
    // name: pattern 4 there may be pattern 2 here. Negative values are no table index and stay.
    if (copy->linePattern >= 0 && sourcePatterns)
        copy->linePattern = MapLinePattern(sourcePatterns->GetAt(copy->linePattern));
    return static_cast<int16_t>(added);
}

void CQVKCurves::CollectIds(std::vector<int32_t>& out, bool selectedOnly, bool clearFirst) const
{
    if (clearFirst)
        out.clear();
    for (const CCurve* c : m_curves)
        if (!selectedOnly || c->IsSelected())
            out.push_back(c->id);
}

// Adds to the selection without clearing it first. Unknown and erased ids are passed over.
void CQVKCurves::SelectByIds(const std::vector<int32_t>& ids, int mode)
{
    for (int32_t id : ids)
        if (CCurve* c = FindCurveById(id); c && !c->IsErased())
            c->SetSelected(true, mode);
}

// --- units ---------------------------------------------------------------------------------------

void CQVKCurves::SetUnits(const std::string& name, const std::string& abbreviation, double factor)
{
    unitName = name;
    unitAbbrev = abbreviation;
    unitFactor = factor;
}

// A negative scale selects defaultScale. With unitFactor 10 and scale 50 a length of 100 becomes
// 100 * 10 / 50 = 20, and ToDrawingLength turns 20 back into 50 * (20 / 10) = 100.
double CQVKCurves::ToPaperLength(double length, double scale) const
{
    const double s = scale >= 0.0 ? scale : defaultScale;
    return length * unitFactor / s;
}

double CQVKCurves::ToDrawingLength(double length, double scale) const
{
    const double s = scale >= 0.0 ? scale : defaultScale;
    return s * (length / unitFactor);
}

void CQVKCurves::ResetIdCounter()
{
    // Relies on the last entity having the highest id: with ids 3, 7, 9 the next new one is 10.
    nextId = m_curves.empty() ? 0 : m_curves.back()->id;
}

// Ids become 1 to n in array order. Ids kept elsewhere, such as the lists EraseAt fills, no longer
// name the same entities afterwards.
void CQVKCurves::RenumberIds()
{
    int32_t id = 0;
    for (CCurve* c : m_curves)
        c->id = ++id;
    nextId = id;
}

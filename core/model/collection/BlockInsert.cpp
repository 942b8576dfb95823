// Block inserts: the record, its stored form, the expansion of the block into
// drawing coordinates, drawing, and the insert's answers to the collection's
// hooks, the transforms, the grips and the explode.

#include "core/model/collection/BlockInsert.h"

#include "core/geometry/SortedStringArrays.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindTransformChain.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Nested inserts are followed at most this deep.
constexpr int kMaxNesting = kMaxBlockNesting;
// By-block style words and what they resolve to at the top level.
constexpr int16_t kByBlock = -2;
constexpr int16_t kByLayer = -1;
constexpr int16_t kFallbackColor = 7;
constexpr int16_t kContinuousPattern = -3;
constexpr int16_t kThinLineweight = 0;
// Attribute value types.
constexpr int16_t kRealValue = 2;
constexpr int16_t kDateValue = 3;
// Handed down by value, so a nested level can put its own words in place without changing those of
// the level above.
struct StyleWords {
    int16_t color;
    int16_t linePattern;
    int16_t lineweight;
};

// At depth 0 or -1 the passed words are not used: by-block takes the fixed fallbacks and by-layer
// the layer's values, so colour -2 becomes 7. From depth 1 only by-block is replaced: with 3
// passed, colour -2 becomes 3, while -1 stays -1.
StyleWords ResolveStyle(const CCurve& c, CQVKCurves& expanded, int depth, StyleWords passed)
{
    if (depth >= 1) {
        // A nested insert: its by-block words take the values handed down.
        return {c.color == kByBlock ? passed.color : c.color,
                c.linePattern == kByBlock ? passed.linePattern : c.linePattern,
                c.lineweight == kByBlock ? passed.lineweight : c.lineweight};
    }
    StyleWords out{c.color, c.linePattern, c.lineweight};
    CLayer* layer = nullptr;
    // A layer index outside the table leaves layer null, and by-layer words then stay unresolved.
    if (CLayerTable* layers = expanded.GetLayerTable(); layers && c.layer >= 0 && c.layer < layers->GetSize())
        layer = layers->GetLayer(c.layer);
    if (out.color == kByBlock)
        out.color = kFallbackColor;
    else if (out.color == kByLayer && layer)
        out.color = static_cast<int16_t>(layer->colour);
    if (out.linePattern == kByBlock)
        out.linePattern = kContinuousPattern;
    else if (out.linePattern == kByLayer && layer)
        out.linePattern = layer->linePattern;
    if (out.lineweight == kByBlock)
        out.lineweight = kThinLineweight;
    else if (out.lineweight == kByLayer && layer)
        out.lineweight = layer->lineweight;
    return out;
}

void ReplaceByBlock(CCurve& e, const StyleWords& s)
{
    if (e.color == kByBlock)
        e.color = s.color;
    if (e.linePattern == kByBlock)
        e.linePattern = s.linePattern;
    if (e.lineweight == kByBlock)
        e.lineweight = s.lineweight;
}

// A new entity of the target that is a copy of the source with the target's id.
CCurve* AppendCopy(CQVKCurves& target, const CCurve& source)
{
    CCurve* copy = target.AddNewCurve(nullptr);
    const int32_t id = copy->id;
    copy->Copy(source);
    copy->id = id;
    // A copied insert record shares the tables of the record it came from. It is moved to the
    // target's tables, because those are where its block name is looked up from now on.
    if (copy->kind == CurveKind::Insert)
        ResetInsertCurves(*copy, &target);
    return copy;
}

// Moves a copied line by t where it lies: the ends are mapped as the line's
// own transform maps them and written into the path the copy already holds,
// which then holds what remaking the line from them would (ends, parameters,
// box). A block's lines are copied into every expansion of every insert that
// reaches them: remaking each copy's path after cloning it doubled the work.
// False, with nothing changed, where remaking would do more: not a line, a
// record, a derived path or synchro points that a remade line drops, or
// ends that come to meet (the line then becomes a point).
bool MoveCopiedLine(CCurve& copy, const CTransform2D& t)
{
    PathObj* p = copy.path.get();
    if (copy.kind != CurveKind::Line || !p || p->kind != PATH_LINE || !p->body || copy.GetPath(1) != p || copy.record ||
        copy.derivedPath || !copy.GetSyncPoints().empty() || t.IsIdentity())
        return false;
    CPoint2D s, e;
    if (!copy.GetEndPoint(0, s, p) || !copy.GetEndPoint(1, e, p))
        return false;
    t.TransformXY(s);
    t.TransformXY(e);
    const double length = std::hypot(e.x - s.x, e.y - s.y);
    // Written as a negated comparison so that a length that is not a number is refused too.
    if (!(length >= kModelGeomTolerance))
        return false;
    PathLineBody* body = path_line_body_of(p);
    body->p0 = PathPoint{s.x, s.y};
    body->p1 = PathPoint{e.x, e.y};
    p->start = PathParam{0.0, 1};
    p->end = PathParam{1.0, 2};
    p->tag = 0;
    // The box restarts from the first end and then grows to the second, so nothing of the line's
    // place before the move remains in it.
    path_box_of_point(&p->box, body->p0);
    path_box_add_point(&p->box, body->p1);
    copy.InvalidateCache();
    copy.SetGeometryChanged(true);
    return true;
}

// Turns one attribute into a plain text entity. The text is built in the block's own coordinates
// and moved by t last, after its layer and style words are set. Invisible attributes and those
// with nothing to show add no entity.
void AppendAttributeText(CQVKCurves& target, const CCurve& attribute, int depth, const StyleWords& resolved,
                         const CTransform2D& t)
{
    const CAttributeData* a = attribute.GetAttributeData();
    if (!a || a->invisible != 0)
        return;
    const std::string text = AttributeDisplayText(attribute);
    if (text.empty())
        return;
    CCurve* e = target.AddNewCurve(nullptr);
    TextParams params;
    params.content = text;
    params.insertPoint = a->insertPoint;
    params.angle = a->angle;
    params.width = a->width;
    params.height = a->style.height;
    params.alignment = a->alignment;
    params.style = &a->style;
    MakeText(*e, params);
    e->layer = attribute.layer;
    e->color = attribute.color;
    e->linePattern = attribute.linePattern;
    e->lineweight = attribute.lineweight;
    e->patternScale = attribute.patternScale;
    if (depth > 0)
        ReplaceByBlock(*e, resolved);
    e->ApplyTransform(t, &target, nullptr, 1);
}

// The entities of one insert's block into dest, and further down those of the
// inserts nested in it. A nested insert is read where it stands in its block,
// never copied on the way down: a chain of blocks costs what its expansion
// holds and no more.
void ExpandContents(const CCurve& c, const CInsertData& d, const CBlockDef& block, CQVKCurves& dest, int depth,
                    StyleWords passed, const CTransform2D* outer, std::vector<const CBlockDef*>& active)
{
    // Exploding goes one level down: nested inserts are copied as inserts and not followed.
    const bool explode = depth == -1;
    CTransform2D t = d.GetTransform(&block);
    // The insert's own transform comes first and the outer one after it. A block point at the base
    // of a nested insert placed at (10,0), inside an insert placed at (100,0), ends at (110,0)
    // when nothing is scaled or turned.
    if (outer)
        t.Multiply(*outer);
    const StyleWords resolved = ResolveStyle(c, d.Expanded(), depth, passed);
    const int level = depth + 1;
    // Marks the block as open for the inserts below it. It is taken off once the entities are
    // done, so two inserts side by side may both use the same block.
    active.push_back(&block);
    const CQVKCurves& entities = *block.entities;
    for (int i = 0; i < entities.GetSize(); ++i) {
        const CCurve* e = entities.GetAt(i);
        if (!e || e->IsErased() || e->kind <= 0)
            continue;
        if (e->kind != CurveKind::Insert || explode) {
            CCurve* copy = AppendCopy(dest, *e);
            if (explode)
                ReplaceByBlock(*copy, resolved);
            // MoveCopiedLine changes nothing when it returns false, so the general transform is
            // applied exactly once.
            if (!MoveCopiedLine(*copy, t))
                copy->ApplyTransform(t, &dest, nullptr, 1);
            continue;
        }
        // The top insert expands at depth 0, so the deepest level that is still expanded is
        // kMaxNesting - 1.
        if (level >= kMaxNesting)
            continue;
        const CInsertData* nested = GetInsertData(*e);
        const CBlockDef* nestedBlock = nested ? nested->FindBlock() : nullptr;
        // A block met again inside its own expansion would repeat itself down
        // to the nesting limit: it is drawn once, where it is met first.
        if (!nestedBlock || std::find(active.begin(), active.end(), nestedBlock) != active.end())
            continue;
        // The block by the name in the tables of the expansion, where it goes
        // (mostly the tables the block was found in).
        const CBlockTable* table = dest.GetBlockTable();
        // When both collections share one block table the block already found is reused, which
        // saves a second search by name. Otherwise the destination's table decides, and a name it
        // lacks is skipped. The check above has also made sure that nested is not null.
        const CBlockDef* placed = table == nested->Expanded().GetBlockTable() ? nestedBlock
                                  : table                                     ? table->Find(nested->blockName)
                                                                              : nullptr;
        // Passes t, which already includes the outer transforms, so the next level needs only this
        // one pointer.
        if (placed && placed->entities)
            ExpandContents(*e, *nested, *placed, dest, level, resolved, &t, active);
    }
    active.pop_back();
    const CQVKCurves& attributes = d.Attributes();
    for (int i = 0; i < attributes.GetSize(); ++i) {
        const CCurve* a = attributes.GetAt(i);
        if (!a || a->IsErased() || a->kind != CurveKind::Attribute)
            continue;
        if (explode) {
            CCurve* copy = AppendCopy(dest, *a);
            copy->ApplyTransform(t, &dest, nullptr, 1);
            // The attribute stays an attribute after exploding, and with confirmed at 0
            // AttributeDisplayText gives its tag instead of its value.
            if (CAttributeData* ad = copy->GetAttributeData())
                ad->confirmed = 0;
            continue;
        }
        AppendAttributeText(dest, *a, depth, resolved, t);
    }
}

// Prepares the record and starts the walk. Without a target the contents go into the insert's own
// collection, which serves as its cache. Exploding leaves the insert's paths and outline alone,
// since its contents go elsewhere.
void Expand(CCurve& c, CQVKCurves* target, int depth, StyleWords passed, const CTransform2D* outer,
            std::vector<const CBlockDef*>& active)
{
    CInsertData* d = GetInsertData(c);
    if (!d)
        return;
    const bool explode = depth == -1;
    if (!explode)
        c.FreePaths();
    // Emptied before the block is looked up, so an insert whose block is gone does not keep
    // showing its former contents.
    d->Expanded().RemoveAllCurves();
    const CBlockDef* block = d->FindBlock();
    if (!block || !block->entities)
        return;
    ExpandContents(c, *d, *block, target ? *target : d->Expanded(), depth, passed, outer, active);
    if (!explode)
        UpdateInsertOutline(c);
}

// Reads month/day/year. The trailing %c catches leftover text: "12/31/2020" converts three fields
// and passes, while "12/31/2020x" converts four and is refused. The outputs may be partly written
// on failure, so they count only when the result is true.
bool ParseUsDate(const std::string& text, int& year, int& month, int& day)
{
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &month, &day, &year, &tail) != 3)
        return false;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 0 && year <= 9999;
}

}  // namespace

// --- the record --------------------------------------------------------------------------------------

CInsertData::CInsertData(CQVKCurves* collection)
    : attributes(CQVKCurves::CreateSharingTables(collection)), expanded(CQVKCurves::CreateSharingTables(collection))
{
}

CInsertData::CInsertData(const CBlockDef& block, CQVKCurves* collection, const CPoint2D& insertion, double offsetX,
                         double offsetY, double sx, double sy, double angle)
    : CInsertData(collection)
{
    blockName = block.name;
    baseOffsetX = offsetX;
    baseOffsetY = offsetY;
    blockScale = block.unitScale;
    // Scale and rotation act about the origin and the move comes last, so the insertion point is
    // neither scaled nor turned. With sx 2, angle 0 and insertion (10,5), the point (1,0) goes to
    // (2,0) and then (12,5).
    placement.ScaleAbout(CPoint2D(0.0, 0.0), sx, sy);
    placement.RotateAbout(CPoint2D(0.0, 0.0), angle);
    placement.Translate(insertion.x, insertion.y);
}

CInsertData::~CInsertData() = default;

std::unique_ptr<CKindRecord> CInsertData::Clone() const
{
    auto copy = std::make_unique<CInsertData>();
    copy->Assign(*this);
    return copy;
}

// Drops only the expansion, which can be rebuilt from the block. The attributes hold the insert's
// own values and stay.
void CInsertData::FreeCache()
{
    expanded->RemoveAllCurves();
}

void CInsertData::Assign(const CInsertData& other)
{
    // Without this check, self-assignment would replace the attributes with an empty collection
    // before the loop below reads them. The expansion is not copied and starts out empty.
    if (this == &other)
        return;
    blockName = other.blockName;
    baseOffsetX = other.baseOffsetX;
    baseOffsetY = other.baseOffsetY;
    blockScale = other.blockScale;
    // Both new collections share the other record's tables.
    CQVKCurves* tables = other.expanded.get();
    attributes = CQVKCurves::CreateSharingTables(tables);
    expanded = CQVKCurves::CreateSharingTables(tables);
    for (int i = 0; i < other.attributes->GetSize(); ++i) {
        const CCurve* a = other.attributes->GetAt(i);
        CCurve* copy = attributes->AddNewCurve(nullptr);
        const int32_t id = copy->id;
        copy->Copy(*a);
        copy->id = id;
    }
    placement = other.placement;
}

// Everything is read into locals first and taken over only when all of it arrived, so a failed
// read leaves the record unchanged. The order of name, placement and attributes must match Write.
bool CInsertData::Read(CMemFile& file)
{
    std::string name;
    if (!ReadStringFromMemFile(file, name))
        return false;
    StoredPlacement stored;
    CTransform2D t;
    if (!ReadStoredPlacement(file, stored, t))
        return false;
    std::unique_ptr<CQVKCurves> staged = CQVKCurves::CreateSharingTables(expanded.get());
    if (!staged->ReadFromMemFile(file, false, true, false, false))
        return false;
    blockName = std::move(name);
    baseOffsetX = stored.offsetX;
    baseOffsetY = stored.offsetY;
    blockScale = stored.scale;
    placement = t;
    attributes = std::move(staged);
    expanded->RemoveAllCurves();
    return true;
}

bool CInsertData::IsStorable() const
{
    return IsStorablePlacement(StoredPlacement{baseOffsetX, baseOffsetY, blockScale}, placement) &&
           (!attributes || !attributes->FindUnstorable(false));
}

// The expansion is not stored, since it can be made again from the block and the placement.
void CInsertData::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, blockName);
    WriteStoredPlacement(file, StoredPlacement{baseOffsetX, baseOffsetY, blockScale}, placement);
    attributes->WriteToMemFile(file, false, false);
}

bool CInsertData::Draw(CCurve& owner, CDrawContext& dc)
{
    return DrawInsert(owner, dc) != 0;
}

// Searches by name on each call instead of keeping a pointer, so a replaced or removed definition
// is noticed. The tables are those of the expanded collection, which is why ResetCurves also
// changes where the block is found.
CBlockDef* CInsertData::FindBlock() const
{
    CBlockTable* table = expanded->GetBlockTable();
    return table ? table->Find(blockName) : nullptr;
}

CPoint2D CInsertData::GetBasePoint(const CBlockDef* block) const
{
    if (!block)
        return CPoint2D(0.0, 0.0);
    // A block scale of practically zero counts as 1, to keep the division defined. The offsets are
    // in scaled units: offset 10, scale 2 and block base 3 give 10 / 2 + 3 = 8.
    const double s = std::fabs(blockScale) > 1e-12 ? blockScale : 1.0;
    return CPoint2D(baseOffsetX / s + block->baseX, baseOffsetY / s + block->baseY);
}

// Brings the base point to the origin, applies the block scale, then the placement. With base x 8,
// scale 2 and a placement that moves by 100, block x 9 becomes 1, then 2, then 102. Without a
// block the result is the identity.
CTransform2D CInsertData::GetTransform(const CBlockDef* block) const
{
    CTransform2D t;
    if (!block)
        return t;
    const CPoint2D o = GetBasePoint(block);
    t.Translate(-o.x, -o.y);
    t.ScaleAbout(CPoint2D(0.0, 0.0), blockScale, blockScale);
    t.Multiply(placement);
    return t;
}

void CInsertData::ApplyTransform(const CTransform2D& transform)
{
    placement.Multiply(transform);
    // The expanded entities hold coordinates from the former placement. DrawInsert fills the
    // collection again when it finds it empty.
    expanded->RemoveAllCurves();
}

void CInsertData::ResetCurves(CQVKCurves* collection)
{
    expanded = CQVKCurves::CreateSharingTables(collection);
    // The attributes follow the same tables; their entities stay.
    std::unique_ptr<CQVKCurves> moved = CQVKCurves::CreateSharingTables(collection);
    // The attributes are copied into a second collection because the loop still reads the present
    // one, which is replaced only afterwards.
    for (int i = 0; i < attributes->GetSize(); ++i) {
        CCurve* copy = moved->AddNewCurve(nullptr);
        const int32_t id = copy->id;
        copy->Copy(*attributes->GetAt(i));
        copy->id = id;
    }
    attributes = std::move(moved);
}

// --- callbacks ---------------------------------------------------------------------------------------

AttributeValuesPrompt& InputAttributeValuesPrompt()
{
    // Empty until the program installs a prompt, so callers test it before calling.
    static AttributeValuesPrompt prompt;
    return prompt;
}

AttributeDateFormatter& AttributeDateFormat()
{
    static AttributeDateFormatter formatter;
    return formatter;
}

void InstallBlockInsertKind()
{
    // The static initialiser runs once, so repeated calls register the kind only once. The factory
    // makes an empty record for Read to fill.
    static const bool installed = [] {
        RegisterKindRecord(CurveKind::Insert, [] { return std::make_unique<CInsertData>(); });
        return true;
    }();
    (void)installed;
}

// --- entity operations -------------------------------------------------------------------------------

CInsertData* GetInsertData(const CCurve& c)
{
    // Gives null both for other kinds and for an insert whose record is absent or of another type,
    // so callers need only this one test.
    return c.kind == CurveKind::Insert ? dynamic_cast<CInsertData*>(c.record.get()) : nullptr;
}

void MakeInsert(CCurve& c, const CBlockDef& block, bool importBlock, CQVKCurves& target, const CPoint2D& insertion,
                double baseOffsetX, double baseOffsetY, double sx, double sy, double angle, bool askValues)
{
    c.FreePaths();
    if (!GetInsertData(c) || c.kind != CurveKind::Insert)
        c.record = std::make_unique<CInsertData>(block, &target, insertion, baseOffsetX, baseOffsetY, sx, sy, angle);
    // Set before the steps below, because GetInsertData answers only for an entity of this kind.
    c.kind = CurveKind::Insert;
    // Comes before the expansion, which looks the block up by name in the target's tables. Mode 0
    // keeps a definition of that name that is already there.
    if (importBlock)
        target.ImportBlockDefinition(&block, 0, 0);
    CopyBlockAttributes(c, block);
    if (askValues)
        AskInsertAttributes(c);
    // The caches go before the expansion, which is itself the insert's cache.
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    ExpandInsert(c);
}

void CopyBlockAttributes(CCurve& c, const CBlockDef& block)
{
    CInsertData* d = GetInsertData(c);
    if (!d)
        return;
    CQVKCurves& attributes = d->Attributes();
    // Cleared before the block's attributes are checked, so a block without attributes leaves the
    // insert with none.
    attributes.RemoveAllCurves();
    if (!block.attributes)
        return;
    for (int i = 0; i < block.attributes->GetSize(); ++i) {
        const CCurve* a = block.attributes->GetAt(i);
        if (a && !a->IsErased())
            attributes.InsertCurveCopy(a, nullptr, CQVKCurves::kCurrentLayer);
    }
}

// True also when there is nothing to ask or no prompt is installed. False means that c is not an
// insert or that the prompt itself returned false.
bool AskInsertAttributes(CCurve& c)
{
    CInsertData* d = GetInsertData(c);
    if (!d)
        return false;
    bool asks = false;
    for (int i = 0; i < d->Attributes().GetSize(); ++i)
        if (const CAttributeData* a = d->Attributes().GetAt(i)->GetAttributeData(); a && a->constant != 1)
            asks = true;
    if (!asks || !InputAttributeValuesPrompt())
        return true;
    return InputAttributeValuesPrompt()(d->blockName, d->Attributes());
}

// Each call starts with an empty list of open blocks, so the guard against repetition covers one
// whole expansion. A depth of -1 explodes. The three style words matter only from depth 1, since
// below that ResolveStyle reads the insert's own.
void ExpandInsert(CCurve& c, CQVKCurves* target, int depth, int16_t color, int16_t linePattern, int16_t lineweight,
                  const CTransform2D* outer)
{
    std::vector<const CBlockDef*> active;
    Expand(c, target, depth, StyleWords{color, linePattern, lineweight}, outer, active);
}

void ExpandInsert(CCurve& c)
{
    ExpandInsert(c, nullptr, 0, c.color, c.linePattern, c.lineweight, nullptr);
}

void UpdateInsertOutline(CCurve& c)
{
    CInsertData* d = GetInsertData(c);
    if (!d)
        return;
    SetContentOutline(c, d->Expanded());
}

CInsertContextScope::CInsertContextScope(const CCurve& insert, CDrawContext& dc)
    : m_dc(dc), m_wasInside(dc.insideInsert), m_color(dc.blockColor), m_linePattern(dc.blockLinePattern),
      m_lineweight(dc.blockLineweight), m_layer(dc.insertLayer)
{
    // Only the outermost insert sets the block values. A nested one finds insideInsert already
    // true and leaves them, so its contents are drawn with the outermost insert's words.
    if (!m_wasInside) {
        dc.blockColor = insert.color;
        dc.blockLinePattern = insert.linePattern;
        dc.blockLineweight = insert.lineweight;
        dc.insertLayer = dc.layers && insert.layer >= 0 && insert.layer < dc.layers->GetSize()
                             ? dc.layers->GetLayer(insert.layer)
                             : nullptr;
    }
    dc.insideInsert = true;
}

CInsertContextScope::~CInsertContextScope()
{
    m_dc.insideInsert = m_wasInside;
    m_dc.blockColor = m_color;
    m_dc.blockLinePattern = m_linePattern;
    m_dc.blockLineweight = m_lineweight;
    m_dc.insertLayer = m_layer;
}

// Expands on demand, so code that changes an insert need only empty its expansion. A missing or
// empty block leaves the collection empty, and the expansion is tried again at the next draw.
int DrawInsert(CCurve& c, CDrawContext& dc)
{
    CInsertData* d = GetInsertData(c);
    if (!d)
        return 0;
    if (d->Expanded().GetSize() == 0)
        ExpandInsert(c);
    // Must be open before DrawAll, and closes on return, which puts the context back for whatever
    // is drawn next.
    const CInsertContextScope scope(c, dc);
    d->Expanded().SelectAll(c.IsSelected(), 0);
    d->Expanded().DrawAll(dc);
    return 1;
}

CBlockDef* GetInsertBlock(const CCurve& c)
{
    const CInsertData* d = GetInsertData(c);
    return d ? d->FindBlock() : nullptr;
}

std::string GetInsertBlockName(const CCurve& c)
{
    const CInsertData* d = GetInsertData(c);
    return d ? d->blockName : std::string();
}

// The collection belongs to the insert's record and may be empty before an expansion. The pointer
// ends with the collection, which ResetCurves and Assign replace.
CQVKCurves* GetInsertCurves(const CCurve& c)
{
    const CInsertData* d = GetInsertData(c);
    return d ? &d->Expanded() : nullptr;
}

CTransform2D GetInsertTransform(const CCurve& c)
{
    const CInsertData* d = GetInsertData(c);
    return d ? d->GetTransform(d->FindBlock()) : CTransform2D();
}

// Maps the base point through the full transform, which takes it to the origin first, so the
// result is where the placement puts the origin. Without a block it is (0,0).
CPoint2D GetInsertPoint(const CCurve& c)
{
    const CInsertData* d = GetInsertData(c);
    if (!d)
        return CPoint2D(0.0, 0.0);
    const CBlockDef* block = d->FindBlock();
    CPoint2D p = d->GetBasePoint(block);
    d->GetTransform(block).TransformPoint(p);
    return p;
}

// Found by sending the direction 0 through the whole transform, so turns applied after the insert
// was made are included.
double GetInsertAngle(const CCurve& c)
{
    if (!GetInsertData(c))
        return 0.0;
    double angle = 0.0;
    GetInsertTransform(c).TransformAngle(angle);
    return angle;
}

// Turns the transform back by the insert's angle and reads the scales off the vector (1,1). With
// scales 2 and 3 and a quarter turn, (1,1) goes to (2,3), then (-3,2), and back to (2,3). The
// block scale is part of the result.
void GetInsertScale(const CCurve& c, double& sx, double& sy)
{
    sx = sy = 1.0;
    if (!GetInsertData(c))
        return;
    CTransform2D t = GetInsertTransform(c);
    CTransform2D back;
    back.Rotate(-GetInsertAngle(c));
    t.Multiply(back);
    double x = 1.0, y = 1.0;
    t.TransformVector(x, y);
    sx = x;
    sy = y;
}

void ResetInsertCurves(CCurve& c, CQVKCurves* collection)
{
    if (CInsertData* d = GetInsertData(c))
        d->ResetCurves(collection);
}

void ListInsertBlocks(const CCurve& c, CStringCountTable& names, bool clearFirst)
{
    if (clearFirst)
        names.RemoveAll();
    const CInsertData* d = GetInsertData(c);
    if (!d)
        return;
    // The insert's own block name is counted even when its definition cannot be found; only the
    // nested names need the definition.
    names.Add(d->blockName);
    if (const CBlockDef* block = d->FindBlock())
        block->ListInserts(names, false, 1);
}

std::string TrimRealText(const std::string& text)
{
    // Text without a point is returned whole, or "100" would lose its zeros. With one, "2.500"
    // becomes "2.5" and "3.000" becomes "3".
    if (text.find('.') == std::string::npos)
        return text;
    std::string out = text;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

// An attribute shows its tag until it is confirmed. A date that does not parse, or that has no
// formatter installed, falls through to the stored value.
std::string AttributeDisplayText(const CCurve& attribute)
{
    const CAttributeData* a = attribute.GetAttributeData();
    if (!a)
        return std::string();
    if (a->confirmed != 1)
        return a->tag;
    if (a->format == kRealValue)
        return TrimRealText(a->value);
    if (a->format == kDateValue) {
        int year = 0, month = 0, day = 0;
        if (ParseUsDate(a->value, year, month, day) && AttributeDateFormat())
            return AttributeDateFormat()(year, month, day);
    }
    return a->value;
}

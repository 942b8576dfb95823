// Bringing block definitions along when entities are copied between
// collections, rescaling them when the drawing unit changes, and listing the
// blocks a collection inserts.

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/KindOps.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"

#include <algorithm>

namespace {
constexpr int kKeepExisting = 0;
constexpr int kReplaceAtTop = 1;
}  // namespace

bool CQVKCurves::ImportBlockDefinition(const CBlockDef* source, int depth, int mode)
{
    std::vector<const CBlockDef*> active;
    return ImportBlock(source, depth, mode, active);
}

// active holds the definitions being imported further up: a block that
// (through others) inserts itself is not copied over the definition whose
// entities the caller is still walking.
bool CQVKCurves::ImportBlock(const CBlockDef* source, int depth, int mode, std::vector<const CBlockDef*>& active)
{
    if (!source || !m_blocks)
        return true;
    CBlockDef* target = m_blocks->Add(this, source->name);
    if (!target) {
        if (mode == kKeepExisting || (mode == kReplaceAtTop && depth > 0))
            return true;
        target = m_blocks->Find(source->name);
        if (!target || target == source || std::find(active.begin(), active.end(), target) != active.end())
            return true;
    }
    target->Copy(*source);
    target->unitScale = target->scale / unitFactor;

    // The copies still refer to the source collection's tables.
    const CQVKCurves& from = *source->entities;
    CLinePatternTable* fromPatterns = from.GetLinePatternTable();
    CHatchStyleTable* fromHatches = from.GetHatchStyleTable();
    CBlockTable* fromBlocks = from.GetBlockTable();
    active.push_back(target);
    bool result = true;
    CQVKCurves& into = *target->entities;
    for (int i = 0; i < into.GetSize();) {
        CCurve* e = into.GetAt(i);
        e->layer = MapLayer(from.GetLayerByIndex(e->layer), fromPatterns);
        if (e->linePattern >= 0)
            e->linePattern = MapLinePattern(fromPatterns ? fromPatterns->GetAt(e->linePattern) : nullptr);
        {
            const CKindOps& ops = GetKindOps(e->kind);
            const int hatch = ops.HatchStyle(*e);
            if (hatch >= 0)
                ops.SetHatchStyle(*e, MapHatchStyle(fromHatches ? fromHatches->GetAt(hatch) : nullptr));
        }
        if (e->kind == CurveKind::Insert) {
            if (depth + 1 > kMaxBlockNesting) {
                active.pop_back();
                return false;
            }
            const std::string name = GetKindOps(e->kind).InsertBlockName(*e);
            const CBlockDef* nested = fromBlocks && !name.empty() ? fromBlocks->Find(name) : nullptr;
            if (!nested) {
                // An insert whose block is missing shows nothing: it is dropped.
                into.RemoveCurveAt(i);
                continue;
            }
            // One failed branch fails the import, whatever the later ones give.
            if (!ImportBlock(nested, depth + 1, mode, active))
                result = false;
            CCurve& placed = *into.GetAt(i);
            GetKindOps(placed.kind).RebindInsertTables(placed, *this);
        }
        ++i;
    }
    active.pop_back();
    return result;
}

void CQVKCurves::ImportInsertBlock(const CCurve& source, CCurve& copy)
{
    if (copy.kind != CurveKind::Insert)
        return;
    if (const CBlockDef* def = GetKindOps(source.kind).InsertBlock(source))
        ImportBlockDefinition(def, 0, kKeepExisting);
    GetKindOps(copy.kind).RebindInsertTables(copy, *this);
}

void CQVKCurves::RescaleBlockDefinitions(double oldFactor, double newFactor)
{
    if (!m_blocks)
        return;
    const double factor = oldFactor / newFactor;
    for (int i = 0; i < m_blocks->GetSize(); ++i)
        m_blocks->GetAt(i)->unitScale *= factor;
}

void CQVKCurves::CollectInsertedBlockNames(CNameCountList& names) const
{
    names.RemoveAll();
    for (const CCurve* c : m_curves) {
        if (c->kind != CurveKind::Insert)
            continue;
        const CKindOps& ops = GetKindOps(c->kind);
        names.Add(ops.InsertBlockName(*c));
        if (const CBlockDef* def = ops.InsertBlock(*c))
            def->ListInserts(names, false, 0);
    }
}

// Whole-collection copies, copies by undo record ids, and the passes that
// bring entities in line with what they depend on: caches, insert expansions,
// references, text styles and the symbols point entities show.

#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {
// Point entities of this display mode show the library symbol their label names.
constexpr int32_t kPointShowsSymbol = 1;
// Undo steps are told to expect about this many more records than the
// collection has hundreds of entities.
constexpr int kUndoHintPerEntities = 100;
constexpr int kUndoHintBase = 10;

// Kinds whose drawable path is derived from the main path and built again on demand.
bool BuildsDerivedPath(int16_t kind)
{
    return kind == CurveKind::ConstructionLine || kind == CurveKind::Ray || kind == CurveKind::Spline ||
           kind == CurveKind::Ellipse || kind == CurveKind::EllipticalArc || kind == CurveKind::SmartShape;
}

bool CarriesTextStyle(int16_t kind)
{
    return kind == CurveKind::Text || kind == CurveKind::MultilineText || kind == CurveKind::Attribute ||
           (kind >= CurveKind::LinearDim && kind <= CurveKind::Leader);
}

// The text style record an entity of the model's own kinds carries.
CTextStyle* OwnTextStyle(const CCurve& c)
{
    if (CTextData* t = c.GetTextData())
        return &t->style;
    if (CAttributeData* a = c.GetAttributeData())
        return &a->style;
    return nullptr;
}
}  // namespace

void CQVKCurves::CopyAllFrom(const CQVKCurves& other)
{
    if (this == &other)
        return;
    RemoveAllCurves();
    // Borrowed tables belong to another collection and are left alone.
    if (OwnsTables()) {
        if (other.m_linePatterns)
            m_linePatterns->CopyFrom(*other.m_linePatterns);
        if (other.m_hatchStyles)
            m_hatchStyles->CopyFrom(*other.m_hatchStyles);
        // The layers come before the blocks: the imported block entities find
        // their layers by name at the indexes they will keep.
        if (other.m_layers)
            m_layers->CopyFrom(*other.m_layers);
    }
    if (other.m_blocks)
        for (int i = 0; i < other.m_blocks->GetSize(); ++i)
            ImportBlockDefinition(other.m_blocks->GetAt(i), 0, 0);
    for (const CCurve* c : other.m_curves)
        if (!c->IsErased())
            AppendCurveKeepId(c);
    ResetIdCounter();
}

void CQVKCurves::CopyWithLayersFrom(const CQVKCurves& other)
{
    if (this == &other)
        return;
    RemoveAllCurves();
    if (OwnsTables()) {
        if (other.m_linePatterns)
            m_linePatterns->CopyFrom(*other.m_linePatterns);
        if (other.m_layers)
            m_layers->CopyFrom(*other.m_layers);
    }
    for (const CCurve* c : other.m_curves) {
        if (c->IsErased())
            continue;
        const int index = InsertCurveCopy(c, nullptr, CQVKCurves::kKeepLayer);
        CCurve* copy = GetAt(index);
        if (copy && BuildsDerivedPath(copy->kind))
            copy->FreeDerivedPath();
    }
    ResetIdCounter();
}

void CQVKCurves::CopyCurvesByIds(const CQVKCurves& src, const std::vector<int32_t>* recordIds)
{
    if (!recordIds)
        return;
    bool first = true;
    int32_t previous = 0;
    for (int32_t id : *recordIds) {
        if (!first && id == previous)
            continue;
        first = false;
        previous = id;
        if (const CCurve* c = src.FindCurveById(id)) {
            const int index = InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
            if (CCurve* copy = GetAt(index))
                copy->id = id;
        }
    }
    ResetIdCounter();
}

double CQVKCurves::GetLastStartDirection() const
{
    for (auto it = m_curves.rbegin(); it != m_curves.rend(); ++it) {
        double angle = 0.0;
        if ((*it)->GetEndAngle(0, angle))
            return angle;
    }
    return 0.0;
}

void CQVKCurves::RegenDependentCurves()
{
    for (CCurve* c : m_curves) {
        c->InvalidateCache();
        if (c->kind == CurveKind::MultilineText) {
            // A text along a path is laid again along its own current path.
            CCurve source;
            source.Copy(*c);
            if (const CTextData* d = source.GetTextData()) {
                CurvedTextParams params{d->content, d->style.height, d->alignment, &d->style, &source};
                MakeCurvedText(*c, params);
            }
        } else if (c->kind == CurveKind::Insert) {
            GetKindOps(c->kind).ExpandInsert(*c);
        } else if (c->kind == CurveKind::Xref) {
            GetKindOps(c->kind).ReloadReference(*c, std::string());
        }
    }
}

int CQVKCurves::ApplyTextStyles(ICurveUndoRecorder* step)
{
    if (!m_textStyles)
        return 0;
    const int sizeHint = GetSize() / kUndoHintPerEntities + kUndoHintBase;
    int changed = 0;
    for (CCurve* c : m_curves) {
        if (!CarriesTextStyle(c->kind))
            continue;
        CTextStyle* own = OwnTextStyle(*c);
        const CTextStyle* carried = own;
        if (!carried)
            carried = GetKindOps(c->kind).CarriedTextStyle(*c);
        if (!carried)
            continue;
        const CTextStyle* table = m_textStyles->FindByName(carried->name);
        // A kind that cannot take a style yet is left as it is.
        if (!table || table->IsEqual(*carried) || (!own && !GetKindOps(c->kind).AppliesTextStyle()))
            continue;
        if (step)
            step->RecordCurve(*c, sizeHint);
        // Texts and attributes are laid out again; a style whose height is
        // not fixed leaves them their own height.
        if (own)
            SetTextStyle(*c, *table);
        else
            GetKindOps(c->kind).ApplyTextStyle(*c, *table);
        ++changed;
    }
    return changed;
}

void CQVKCurves::CollectPointSymbols(const SymbolFinder& library, std::vector<std::unique_ptr<CSymbol>>& out) const
{
    out.clear();
    if (!library)
        return;
    const auto byName = [](const std::unique_ptr<CSymbol>& s, const std::string& name) {
        return CompareNames(s->name, name, true) < 0;
    };
    for (CCurve* c : m_curves) {
        if (c->kind != CurveKind::Point || c->GetPointDisplayMode() != kPointShowsSymbol)
            continue;
        const CSymbol* symbol = library(c->GetPointLabel());
        if (!symbol)
            continue;
        const auto at = std::lower_bound(out.begin(), out.end(), symbol->name, byName);
        if (at != out.end() && CompareNames((*at)->name, symbol->name, true) == 0)
            continue;
        auto copy = std::make_unique<CSymbol>();
        copy->Copy(*symbol);
        out.insert(at, std::move(copy));
    }
}

int CQVKCurves::AppendCurves(const CQVKCurves& src, bool selectedOnly, const CDrawContext* context,
                             bool respectLayerAdd)
{
    CLinePatternTable* srcPatterns = src.m_linePatterns;
    CHatchStyleTable* srcHatches = src.m_hatchStyles;
    int appended = 0;
    int refused = 0;
    // A collection appended to itself copies what it held when the call began.
    const int count = src.GetSize();
    for (int i = 0; i < count; ++i) {
        const CCurve* s = src.GetAt(i);
        // TessaroTools copies empty entities as well.
        if (s->kind < 1 && !IsTessaroTools())
            continue;
        if (selectedOnly && !s->IsSelected())
            continue;
        if (respectLayerAdd) {
            CLayer* l = nullptr;
            if (!context && src.m_layers)
                l = src.m_layers->GetLayer(s->layer);
            else if (context && m_layers)
                l = m_layers->GetCurrent();
            if (l && !l->add) {
                ++refused;
                continue;
            }
        }
        CCurve* c = AddNewCurve(nullptr);
        const int32_t newId = c->id;
        c->Copy(*s);
        c->id = newId;
        if (c->kind == CurveKind::Insert) {
            const std::string blockName = GetKindOps(s->kind).InsertBlockName(*s);
            if (const CBlockDef* def = src.m_blocks && !blockName.empty() ? src.m_blocks->Find(blockName) : nullptr)
                ImportBlockDefinition(def, 0, 0);
            GetKindOps(c->kind).RebindInsertTables(*c, *this);
        }
        const CKindOps& ops = GetKindOps(c->kind);
        if (context) {
            c->linePattern = context->currentLinePattern;
            ops.SetHatchStyle(*c, context->currentHatchStyle);
            if (m_layers)
                c->layer = static_cast<int16_t>(m_layers->GetCurrentLayer());
        } else {
            if (srcPatterns && c->linePattern >= 0 && c->linePattern < srcPatterns->GetSize())
                c->linePattern = MapLinePattern(srcPatterns->GetAt(c->linePattern));
            if (srcHatches) {
                const int hatch = ops.HatchStyle(*c);
                if (hatch >= 0 && hatch < srcHatches->GetSize())
                    ops.SetHatchStyle(*c, MapHatchStyle(srcHatches->GetAt(hatch)));
            }
            const int srcLayers = src.m_layers ? src.m_layers->GetSize() : 0;
            int layer = std::min<int>(c->layer, srcLayers - 1);
            if (layer >= 0 && layer < srcLayers)
                c->layer = MapLayer(src.m_layers->GetLayer(layer), srcPatterns);
            else
                c->layer = static_cast<int16_t>(layer);
        }
        ++appended;
    }
    GetKindOps(CurveKind::PrintSheet).RefreshInCollection(*this, context);
    if (refused > 0)
        ReportMessage(IDS_OBJECTS_NOT_COPIED,
                      {static_cast<long long>(refused), static_cast<long long>(refused + appended)},
                      MessageType::Information);
    return appended;
}

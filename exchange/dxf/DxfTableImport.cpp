// The DXF drawing's tables and blocks carried into a collection's own tables,
// the merge of another file's blocks, and the layer list of the viewer.

#include <cmath>
#include <cstdlib>

#include "core/model/annotation/Arrowheads.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfImport.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
// Width factors of this magnitude or smaller count as missing, and ImportTextStyles puts 1.0 in
// their place.
constexpr double kMinWidthFactor = 0.0001;
constexpr double kStyleHeightFactor = 1.5;
// Dash lengths above this draw (dashes and dots); the rest are gaps.
constexpr double kGapLimit = -0.00001;
constexpr int16_t kDimColourByBlock = -2;

// A dimension's colour: DXF 0 is "by block", the dimension's own colour (the
// style's -2), not palette entry 0; 256 and above "by layer" (-1).
int16_t DimColour(int32_t dxf)
{
    if (dxf == 0)
        return kDimColourByBlock;
    // 1 to 255 pass through, so 7 stays 7 while 256 becomes -1. Zero has to be caught above, or it
    // would pass as entry 0.
    return static_cast<int16_t>(dxf > 255 ? -1 : dxf);
}

// DXF numbers the unit formats from 1: scientific, decimal, engineering,
// architectural, fractional, and 6 the system's own (read as decimal); the
// alternate units have stacked and plain architectural (4, 6) and fractional
// (5, 7), and 8 the system's. The style numbers the five formats from 0.
int16_t UnitFormat(int32_t dxf, bool alternate)
{
    constexpr int16_t kDecimal = 1;
    // Shifts the one-based DXF numbers to the style's zero-based ones: 2 (decimal) gives 1, 5
    // (fractional) gives 4.
    if (dxf >= 1 && dxf <= 5)
        return static_cast<int16_t>(dxf - 1);
    // The plain alternate forms fold onto the stacked ones: 6 gives 3 as 4 does, and 7 gives 4 as
    // 5 does.
    if (alternate && (dxf == 6 || dxf == 7))
        return static_cast<int16_t>(dxf - 3);
    // Whatever is left reads as decimal: zero, negatives, 8 and above, and 6 or 7 for the primary
    // units.
    return kDecimal;
}

// Only positive values switch a flag on; zero and negatives both give 0.
uint8_t Flag(int32_t v)
{
    return v > 0 ? 1 : 0;
}

// "prefix<>suffix", or only a suffix without the "<>".
void SplitPost(const std::string& post, std::string& prefix, std::string& suffix)
{
    // Only the first "<>" splits: "R<> mm" gives prefix "R" and suffix " mm". An empty string
    // clears both parts.
    const std::size_t at = post.find("<>");
    if (at == std::string::npos) {
        prefix.clear();
        suffix = post;
    } else {
        prefix = post.substr(0, at);
        // With "<>" at the very end, at + 2 equals the length, for which substr returns an empty
        // string instead of throwing.
        suffix = post.substr(at + 2);
    }
}

int16_t ArrowKind(const std::string& name)
{
    // Static, so the catalogue is built on the first call and reused for every later arrow name.
    static const CArrowheadCatalog catalogue;
    std::string key = name;
    // Files name the arrowhead blocks with a leading underscore.
    if (!key.empty() && key[0] == '_')
        key.erase(0, 1);
    return static_cast<int16_t>(catalogue.FindKeyword(key));
}

}  // namespace

// Sets one style field from its DXF group code; codes not listed leave the style alone. The
// round-off values, tolerance limits and alternate multiplier are stored from the double, the
// other fields from the value narrowed to float.
void DxfSetDimVariableReal(CDimensionStyle& st, int32_t code, double v)
{
    const auto f = static_cast<float>(v);
    switch (code) {
    case 40: st.featureScale = f; break;
    case 41: st.arrowSize = f; break;
    case 42: st.extLineOffset = f; break;
    case 43: st.baselineSpacing = f; break;
    case 44: st.extendBeyondDimLines = f; break;
    case 45: st.roundOff = v; break;
    case 46: st.extendBeyondTicks = f; break;
    case 47: st.toleranceUpper = v; break;
    case 48: st.toleranceLower = v; break;
    case 140: st.textHeight = f; break;
    case 141:
        // Negative: lines through the centre as well as the mark.
        st.centerMarkSize = static_cast<float>(std::fabs(v));
        // The sign picks the type and the magnitude the size: -2.5 gives size 2.5 and type 2, 2.5
        // gives type 1, and 0 gives type 0.
        st.centerMarkType = static_cast<int16_t>(v == 0.0 ? 0 : (v > 0.0 ? 1 : 2));
        break;
    case 143: st.altMultiplier = v; break;
    case 146: st.toleranceTextScale = f; break;
    case 147: st.textOffset = f; break;
    case 148: st.altRoundOff = v; break;
    default: break;
    }
}

// Integer counterpart of DxfSetDimVariableReal. Flags, colours and unit formats are worked out
// from the full 32-bit value; the plain numeric fields take it cut to 16 bits.
void DxfSetDimVariableInt(CDimensionStyle& st, int32_t code, int32_t v)
{
    const auto w = static_cast<int16_t>(v);
    switch (code) {
    case 71: st.toleranceMethod = Flag(v); break;
    case 73: st.textAlignment = w; break;
    case 75: st.suppressExtLine1 = Flag(v); break;
    case 76: st.suppressExtLine2 = Flag(v); break;
    case 77: st.textVerticalPlacement = w; break;
    case 170: st.showAlternateUnits = Flag(v); break;
    case 171: st.altPrecision = w; break;
    case 172: st.forceDimLineInside = Flag(v); break;
    case 175: st.suppressArrowsIfNoFit = Flag(v); break;
    case 176: st.dimLineColour = DimColour(v); break;
    case 177: st.extLineColour = DimColour(v); break;
    case 178: st.textColour = DimColour(v); break;
    case 179: st.angularPrecision = w; break;
    case 271: st.linearPrecision = w; break;
    case 272: st.tolerancePrecision = w; break;
    // The second argument matters: a 6 here means plain architectural and gives 3, while the same
    // 6 under code 277 gives decimal, 1.
    case 273: st.altFormat = UnitFormat(v, true); break;
    case 274: st.altTolerancePrecision = w; break;
    case 275: st.angularFormat = w; break;
    case 277: st.linearFormat = UnitFormat(v, false); break;
    case 278:
        // Only 1 to 127 is taken as a character code, so 44 sets a comma. Zero or anything outside
        // the range keeps the separator the style already had.
        if (v > 0 && v < 128)
            st.decimalSeparator = static_cast<uint8_t>(v);
        break;
    case 280: st.textHorizontalPlacement = w; break;
    case 281: st.suppressDimLine1 = Flag(v); break;
    case 282: st.suppressDimLine2 = Flag(v); break;
    case 283: st.toleranceVerticalPosition = w; break;
    case 288: st.placeTextManually = Flag(v); break;
    case 371: st.dimLineWeight = w; break;
    case 372: st.extLineWeight = w; break;
    default: break;
    }
}

void DxfSetDimVariableString(CDimensionStyle& st, int32_t code, const std::string& v)
{
    switch (code) {
    // SplitPost writes both outputs each time, so a string without "<>" also wipes a prefix set
    // earlier.
    case 3: SplitPost(v, st.prefix, st.suffix); break;
    case 4: SplitPost(v, st.altPrefix, st.altSuffix); break;
    case 5: st.leaderArrowKind = ArrowKind(v); break;
    case 6: st.arrow1Kind = ArrowKind(v); break;
    case 7: st.arrow2Kind = ArrowKind(v); break;
    default: break;
    }
}

// Writes a complete set of variables with no presence check, as a style record needs. Each value
// array runs parallel to its code list, so entry i of one belongs to entry i of the other.
void DxfSetDimVariables(CDimensionStyle& st, const DxfDimVariables& vars, int16_t dimclrd)
{
    st.dimLineColour = DimColour(dimclrd);
    for (std::size_t i = 0; i < DXF_DIM_STRING_CODES.size(); ++i)
        DxfSetDimVariableString(st, DXF_DIM_STRING_CODES[i], vars.strings[i]);
    for (std::size_t i = 0; i < DXF_DIM_REAL_CODES.size(); ++i)
        DxfSetDimVariableReal(st, DXF_DIM_REAL_CODES[i], vars.reals[i]);
    for (std::size_t i = 0; i < DXF_DIM_INT_CODES.size(); ++i)
        DxfSetDimVariableInt(st, DXF_DIM_INT_CODES[i], vars.ints[i]);
}

// Builds the style a single dimension is drawn with: a base style from the target collection
// first, then the dimension's own overrides on top. The order matters, since copying the base
// afterwards would wipe the overrides.
CDimensionStyle DxfDimensionStyleFor(const DxfDatabase& db, const CQVKCurves& target, const DxfDimensionData& dim)
{
    CDimensionStyle st;
    if (const CDimensionStyleTable* table = target.GetDimensionStyleTable()) {
        // The handle is tried first; the name stored in the dimension serves only when the handle
        // finds no record. If the name is not in the table either, the table's first style is the
        // base, and with no table or an empty one the default-constructed style stays.
        const DxfDimStyleRecord* ds = DxfDimStyleByHandle(db, dim.style);
        const std::string name = ds ? ds->name : dim.style_name;
        if (const CDimensionStyle* named = table->FindByName(name))
            st = *named;
        else if (table->GetSize() > 0)
            st = *table->GetAt(0);
    }
    // Presence bytes: DIMCLRD, the five strings, the fifteen reals, the integers.
    if (dim.present[0])
        st.dimLineColour = DimColour(dim.overrides.dimclrd);
    // The presence bytes share one array: 0 is the colour, 1 to 5 the strings, 6 to 20 the reals,
    // and the integers start at 21. Changing the length of a code list shifts the offsets of the
    // groups after it.
    for (std::size_t i = 0; i < DXF_DIM_STRING_CODES.size(); ++i)
        if (dim.present[1 + i])
            DxfSetDimVariableString(st, DXF_DIM_STRING_CODES[i], dim.overrides.strings[i]);
    for (std::size_t i = 0; i < DXF_DIM_REAL_CODES.size(); ++i)
        if (dim.present[6 + i])
            DxfSetDimVariableReal(st, DXF_DIM_REAL_CODES[i], dim.overrides.reals[i]);
    for (std::size_t i = 0; i < DXF_DIM_INT_CODES.size(); ++i) {
        if (!dim.present[21 + i])
            continue;
        const int32_t code = DXF_DIM_INT_CODES[i];
        // Code 77 is reduced to 0 or 1, so an override of 3 is stored as 1. Code 278 is passed
        // over, which leaves the base style's decimal separator in force.
        const int32_t v = dim.overrides.ints[i];
        // A dimension's own DIMTAD only says above the line or not.
        if (code == 77)
            st.textVerticalPlacement = Flag(v);
        else if (code != 278)
            DxfSetDimVariableInt(st, code, v);
    }
    return st;
}

void CDxfDrawing::ImportLineTypes(CLinePatternTable& patterns, double& line_type_scale, bool replace) const
{
    if (!m_db)
        return;
    // The scale is taken from the drawing in both modes, even when the existing patterns are kept.
    line_type_scale = m_db->line_type_scale;
    if (replace)
        patterns.RemoveAll();
    for (const DxfLineTypeRecord& lt : m_db->line_types) {
        // A pattern already in the table wins over the file's, and of two records with the same
        // name the first is kept.
        if (patterns.FindByName(lt.name))
            continue;
        CLinePattern p(lt.name);
        p.description = lt.description;
        p.solid = lt.dashes.empty() ? 1 : 0;
        // Every pattern opens with a zero-length step with flag 0, the starting point for the
        // dashes. Dashes 0.5 and -0.25 therefore give three steps: 0 with flag 0, 0.5 with flag 1
        // and 0.25 with flag 0.
        CPoint2D first(0.0, 0.0);
        first.flag = 0;
        p.penSteps.AddCopy(first);
        for (double dash : lt.dashes) {
            CPoint2D step(std::fabs(dash), 0.0);
            // The limit lies just below zero, so a dot of length 0 gets flag 1 and counts as
            // drawn.
            step.flag = dash > kGapLimit ? 1 : 0;
            p.penSteps.AddCopy(step);
        }
        // Has to follow the last step, so that the derived values cover the whole pattern before
        // it goes into the table.
        p.UpdateDerived();
        patterns.Add(p);
    }
}

void CDxfDrawing::ImportTextStyles(CTextStyleTable& styles, bool replace) const
{
    if (!m_db)
        return;
    if (replace)
        styles.RemoveAll();
    for (const DxfTextStyleRecord& ts : m_db->text_styles) {
        // Unnamed records are skipped, since later lookups, such as the one in ImportDimStyles, go
        // by name.
        if (ts.name.empty() || styles.FindByName(ts.name))
            continue;
        CTextStyle st;
        st.name = ts.name;
        // Cuts at the first dot: "txt.shx" becomes "txt". A name without a dot is kept whole,
        // because find then returns npos.
        if (!ts.font.empty())
            st.fontFace = ts.font.substr(0, ts.font.find('.'));
        // A DXF height of 2.0 is stored as 3.0.
        st.height = static_cast<float>(ts.height * kStyleHeightFactor);
        st.obliqueAngle = static_cast<float>(ts.oblique * kDegToRad);
        // The magnitude is tested, so a negative factor such as -0.8 is kept, while 0 becomes 1.0
        // and cannot collapse the text.
        st.widthFactor = std::fabs(ts.width_factor) > kMinWidthFactor ? static_cast<float>(ts.width_factor) : 1.0f;
        // The generation value is a bit mask: 2 is backwards, 4 is upside down, and 6 sets both.
        st.backwards = (ts.generation & 2) ? 1 : 0;
        st.upsideDown = (ts.generation & 4) ? 1 : 0;
        styles.Add(st);
    }
}

// Text styles must be imported before this runs, because each dimension style takes a copy of its
// text style from text_styles. The result is false only when no drawing is loaded.
bool CDxfDrawing::ImportDimStyles(CDimensionStyleTable& styles, const CTextStyleTable& text_styles, bool replace) const
{
    if (!m_db)
        return false;
    if (replace)
        styles.RemoveAll();
    for (const DxfDimStyleRecord& ds : m_db->dim_styles) {
        if (ds.name.empty() || styles.FindByName(ds.name))
            continue;
        CDimensionStyle st;
        st.name = ds.name;
        // The handle leads to the file's record, and its name to the collection's own style. If
        // either step fails, the default text style stays.
        if (const DxfTextStyleRecord* ts = DxfTextStyleByHandle(*m_db, ds.text_style))
            if (const CTextStyle* own = text_styles.FindByName(ts->name))
                st.textStyle = *own;
        DxfSetDimVariables(st, ds.vars, ds.vars.dimclrd);
        styles.Add(st);
    }
    return true;
}

// Line types must be imported first, because a layer stores its pattern as an index into the
// patterns table. With replace the table is rebuilt from layer "0"; without it, layers of the same
// name are updated in place.
void CDxfDrawing::ImportLayers(const CLinePatternTable& patterns, CLayerTable& layers, bool replace) const
{
    if (!m_db)
        return;
    if (replace) {
        layers.RemoveAll();
        layers.AddLayer(CLayer("0"), false);
    }
    for (const DxfLayerRecord& dl : m_db->layers) {
        CLayer fresh(dl.name);
        CLayer* layer = nullptr;
        bool found = false;
        layers.FindIndex(dl.name, found);
        if (found) {
            // This also skips a second record with the same name, so the first one wins when
            // replacing.
            if (replace)
                continue;  // layer "0" keeps its defaults
            layer = layers.FindLayer(dl.name);
        }
        if (!layer)
            layer = &fresh;
        layer->SetOn(dl.on);
        // DXF marks a switched-off layer with a negative colour, so -3 is stored as colour 3.
        // Visibility comes from dl.on instead.
        layer->colour = std::abs(dl.color);
        layer->lineweight = static_cast<int16_t>(dl.line_weight);
        // This value stays when the line type's handle finds no record or its name is not in
        // patterns.
        layer->linePattern = -3;
        if (const DxfLineTypeRecord* lt = DxfLineTypeByHandle(*m_db, dl.line_type)) {
            bool has = false;
            const int i = patterns.Lookup(lt->name, has);
            if (has)
                layer->linePattern = static_cast<int16_t>(i);
        }
        // A layer that was found has been edited through its pointer already; only the fresh one
        // still has to be added.
        if (layer == &fresh)
            layers.AddLayer(fresh, false);
    }
}

// Returns false when the collection has no block table or the user cancels, but true when no
// drawing is loaded, as there is simply nothing to import.
bool CDxfDrawing::ImportBlocks(CQVKCurves& curves, bool replace, DxfProgressSink* progress)
{
    CBlockTable* table = curves.GetBlockTable();
    if (!table)
        return false;
    if (!m_db)
        return true;
    if (replace)
        table->RemoveAll();
    for (std::size_t b = 0; b < m_db->blocks.size(); ++b) {
        // Copied: the conversion may look blocks up while it runs.
        const DxfBlockRecord record = m_db->blocks[b].record;
        const auto entities = m_db->blocks[b].entities.entities;
        // Blocks without entities are left out, and a name already in the table is not filled a
        // second time.
        if (entities.empty() || table->Find(record.name))
            continue;
        CBlockDef* def = table->Add(&curves, record.name);
        if (!def || !def->entities)
            continue;
        def->name = record.name;
        def->baseX = record.base.x;
        def->baseY = record.base.y;
        def->text1 = record.second_name;
        for (const DxfEntity& e : entities) {
            // Asked before each entity, so a long block can be stopped midway. Blocks and entities
            // converted up to then stay in the table.
            if (progress && progress->Cancelled())
                return false;
            DxfConvertEntity(*m_db, *def->entities, curves, e);
        }
    }
    return true;
}

bool CDxfDrawing::ToCurves(CQVKCurves& curves, DxfProgressSink* progress)
{
    // The test of m_db comes first, so the dereference is not reached when no drawing is loaded.
    return m_db && DxfToCurves(*m_db, curves, progress);
}

// Copies the other file's blocks into this drawing's database, not into a collection. Handles are
// valid only within their own file, so each reference is translated from old handle to name to the
// handle used here.
bool CDxfDrawing::MergeBlocksFromFile(const std::filesystem::path& file_name)
{
    if (!m_db)
        return false;
    // Loaded into a separate database, so a file that fails to load leaves this drawing unchanged.
    DxfDatabase other;
    if (!DxfLoadFile(other, 0, file_name))
        return false;
    // Has to come before the loop, which stamps m_layer on the blocks and entities it copies.
    SetCurrentLayer("0");
    for (const DxfBlock& block : other.blocks) {
        DxfBlockRecord record = block.record;
        record.handle = 0;
        record.layer = m_layer;
        // The handle returned here, not the one from the other file, is the owner the block's
        // entities are added under.
        const DxfHandle target = DxfAddBlock(*m_db, record);
        for (const DxfEntity& e : block.entities.entities) {
            if (e.header.skip)
                continue;
            DxfEntityHeader h = e.header;
            h.layer = m_layer;
            // Handles of the other file mean nothing here: by layer, and its
            // text and dimension styles by name.
            h.line_type = 0;
            // The edits below work on this copy; other must keep its own handles, since the
            // lookups by handle still go through it.
            DxfEntityData data = e.data;
            if (auto* t = std::get_if<DxfBoxed<DxfTextData>>(&data)) {
                const DxfTextStyleRecord* os = DxfTextStyleByHandle(other, (*t)->style);
                const DxfTextStyleRecord* mine = os ? DxfTextStyleByName(*m_db, os->name) : nullptr;
                (*t)->style = mine ? mine->handle : 0;
            } else if (auto* d = std::get_if<DxfBoxed<DxfDimensionData>>(&data)) {
                // Same path by name as for text. The reference to the dimension's drawn block is
                // cleared as well, since it belongs to the other file.
                const DxfDimStyleRecord* os = DxfDimStyleByHandle(other, (*d)->style);
                const DxfDimStyleRecord* mine = os ? DxfDimStyleByName(*m_db, os->name) : nullptr;
                (*d)->style = mine ? mine->handle : 0;
                (*d)->block = 0;
                (*d)->block_name.clear();
            } else if (auto* in = std::get_if<DxfInsertData>(&data)) {
                // If the old handle finds no block, the name already stored in the insert is used
                // for the lookup.
                const DxfBlock* ob = DxfBlockByHandle(static_cast<const DxfDatabase&>(other), in->block);
                if (ob)
                    in->block_name = ob->record.name;
                DxfBlock* mine = DxfBlockByName(*m_db, in->block_name);
                // -1 marks an insert whose block name is not in this drawing at this point;
                // block_name is kept in either case.
                in->block = mine ? mine->record.handle : -1;
            }
            DxfAddEntity(*m_db, target, h, std::move(data));
        }
    }
    return true;
}

// Fills two parallel lists, where on[i] belongs to names[i], in the form SetLayerVisibility takes
// back. Both are cleared first, so they come out empty when no drawing is loaded.
void CDxfDrawing::GetLayerList(std::vector<std::string>& names, std::vector<int32_t>& on) const
{
    names.clear();
    on.clear();
    if (!m_db)
        return;
    for (const DxfLayerRecord& l : m_db->layers) {
        names.push_back(l.name);
        on.push_back(l.on);
    }
}

// Changes only the drawing's own records. ImportLayers reads the same on value, so a change made
// here before the import carries over to the collection.
void CDxfDrawing::SetLayerVisibility(const std::vector<std::string>& names, const std::vector<int32_t>& on)
{
    if (!m_db)
        return;
    for (DxfLayerRecord& l : m_db->layers) {
        // Matches by exact name, so the lists may be in any order. The shorter list sets the
        // limit, and a layer that is not named keeps its state.
        for (std::size_t i = 0; i < names.size() && i < on.size(); ++i) {
            if (names[i] == l.name) {
                l.on = on[i];
                // The first match decides; a repeated name further down the list has no effect.
                break;
            }
        }
    }
}

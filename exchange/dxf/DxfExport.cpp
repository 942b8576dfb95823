/*
 * Turns the program's curve collection into a release-12 DXF drawing and saves it. Exporter fills
 * a CDxfDrawing in a fixed order: line types, text styles, dimension styles, layers, blocks, then
 * the top-level entities. Entity is the central switch; it sets layer, colour and line type first
 * and then writes native DXF primitives or the pieces the program itself draws. The current block,
 * the entity's colour and the reference state are shared members, so a method that opens a block
 * or changes the style has to put it back before the next entity. The free functions map names,
 * alignments, dimension styles and arrowhead shapes to their DXF forms.
 */
#include "exchange/dxf/DxfExport.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <array>
#include <map>
#include <tuple>
#include <set>
#include <vector>

#include "core/model/annotation/Arrowheads.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/collection/RegionFill.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "platform/base/Encoding.h"
#include "platform/base/Folders.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// The program's text heights are the DXF heights times 1.5.
constexpr double kTextHeightToDxf = 0.6666666666666666;
// References inside references are followed this deep.
constexpr int kMaxReferenceDepth = 8;
// Dash lengths kept of a pattern (the first element is the pattern's start).
constexpr int kMaxPatternElements = 30;

// The result is used as a key where names must compare without regard to case. The cast to
// unsigned char is needed because std::toupper is undefined for negative values, which bytes above
// 127 have where char is signed.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Works byte by byte and keeps the length. std::strchr also finds the terminating zero of the set,
// so a zero byte inside the name has to be excluded explicitly. A character in both sets becomes a
// dash, as that set is tested first.
std::string Replace(std::string s, const char* to_dash, const char* to_underscore)
{
    for (char& c : s) {
        if (std::strchr(to_dash, c) && c != '\0')
            c = '-';
        else if (std::strchr(to_underscore, c) && c != '\0')
            c = '_';
    }
    return s;
}

// In a DXF dimension text "<>" marks the place of the measured value. Prefix "R" with suffix "mm"
// gives "R<>mm"; without a prefix the suffix stands alone as "mm", with no marker.
std::string PostOf(const std::string& prefix, const std::string& suffix)
{
    const std::string post = prefix.empty() ? suffix : prefix + "<>" + suffix;
    return DxfCopyText(post);
}

// Kind 0 and every number outside the catalogue fall back to the filled arrow, so a style with an
// unknown arrow still gets a usable name.
std::string ArrowName(const CArrowheadCatalog& catalogue, int16_t kind)
{
    if (kind <= 0 || kind >= catalogue.GetCount())
        return "CLOSEDFILLED";
    return catalogue.GetKeyword(kind);
}

// DXF writes "by block" as colour 0 and "by layer" as 256, where the program has -2 and -1. Other
// values pass unchanged.
int16_t DxfColour(int16_t colour)
{
    if (colour == -2)
        return 0;
    if (colour == -1)
        return 256;
    return colour;
}

// The codes -1 and -2 change places, so each test has to look at the original value and return at
// once; assigning in sequence would turn -2 into -1 and back again. The codes -5 to -3 all become
// 0.
int16_t DxfWeight(int16_t w)
{
    if (w == -2)
        return -1;
    if (w == -1)
        return -2;
    if (w >= -5 && w <= -3)
        return 0;
    return w;
}

// Primitives of a drawn list into the current block: negative colours (the
// entity's own) take the entity's export colour, primitives without a pen of
// their own keep the last pen's, characters come as Windows-1252 bytes.
class DrawingSink final : public IDxfPrimitiveSink {
public:
    DrawingSink(CDxfDrawing& dxf, int16_t colour) : m_dxf(dxf), m_colour(colour) {}
    // Pens inside the list may have changed the drawing's current colour. Restoring it here lets
    // whatever is written after the list, such as the next piece of the same dimension, start with
    // the entity's colour again.
    ~DrawingSink() override { m_dxf.SetCurrentColor(m_colour); }
    DrawingSink(const DrawingSink&) = delete;
    DrawingSink& operator=(const DrawingSink&) = delete;

    void SetColor(int index) override
    {
        if (index == kNoPenColor)
            return;  // drawn with the pen chosen before (a hatch family's colour)
        // Indices 0 to 256 are valid DXF colours and pass through, 0 and 256 being by block and by
        // layer. Everything else takes the entity's colour, already converted by DxfColour.
        m_dxf.SetCurrentColor(index >= 0 && index <= 256 ? static_cast<int16_t>(index) : m_colour);
    }
    // Release-12 lines carry no width.
    void SetWidth(int) override {}
    void AddLine(double x1, double y1, double x2, double y2) override { m_dxf.AddLine(x1, y1, x2, y2); }
    void AddArc(double cx, double cy, double radius, double startDeg, double endDeg) override
    {
        m_dxf.AddArc(cx, cy, radius, startDeg, endDeg);
    }
    void AddCircle(double cx, double cy, double radius) override { m_dxf.AddCircle(cx, cy, radius); }
    void AddText(const std::string& text, double x, double y, double height, double rotationDeg,
                 double widthFactor) override
    {
        // With justification 0 the text starts at its insertion point, so the same point serves as
        // alignment point as well.
        m_dxf.AddText(Cp1252ToUtf8(text), x, y, x, y, height, 0, rotationDeg, widthFactor);
    }
    void AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override
    {
        const DxfPoint3 corners[4] = {{x1, y1, 0.0}, {x2, y2, 0.0}, {x3, y3, 0.0}, {x4, y4, 0.0}};
        m_dxf.AddSolid(corners);
    }

private:
    CDxfDrawing& m_dxf;
    int16_t m_colour;
};

// A range test on the kind numbers: it holds only while the dimension kinds stay numbered together
// between LinearDim and Leader.
bool IsDimensionKind(int16_t kind)
{
    return kind >= CurveKind::LinearDim && kind <= CurveKind::Leader;
}

class Exporter {
public:
    // With a context from the caller its tables are used as they are; otherwise a private one is
    // set up from the tables of the curves. Both arguments are kept as references and must outlive
    // the exporter.
    Exporter(const CQVKCurves& curves, const DxfExportOptions& options) : m_curves(curves), m_options(options)
    {
        if (options.context) {
            m_dc = options.context;
            return;
        }
        m_own_dc.linePatterns = curves.GetLinePatternTable();
        m_own_dc.hatchStyles = curves.GetHatchStyleTable();
        m_own_dc.layers = curves.GetLayerTable();
        m_dc = &m_own_dc;
    }

    // The order of the steps matters. Layers needs the line type handles and the continuous type,
    // DimStyles looks up handles stored by TextStyles, and Blocks puts its blocks on the first
    // layer and styles their entities by layer name. The result is that of saving; entities left
    // out on the way do not make it false.
    bool Run(const std::filesystem::path& file_name)
    {
        m_dxf.Create();
        LineTypes();
        TextStyles();
        DimStyles();
        Layers();
        // The arrowheads first, so that dimensions inside blocks find them.
        if (!m_options.arrows_file.empty())
            m_dxf.MergeBlocksFromFile(m_options.arrows_file);
        Blocks();
        SetBlock(0);
        ExportAll(m_curves);
        return m_dxf.SaveDxf(file_name, m_options.progress);
    }

private:
    void LineTypes()
    {
        const CLinePatternTable* table = m_curves.GetLinePatternTable();
        const int n = table ? table->GetSize() : 0;
        // Indexed like the program's pattern table. An entry stays 0 when the drawing refuses the
        // line type, and LineTypeName then uses the continuous type for entities with that
        // pattern.
        m_pattern_handles.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const CLinePattern* p = table->GetAt(i);
            DxfLineTypeRecord lt;
            lt.name = p->name.empty() ? "FromOmbrix_Unnamed_" + std::to_string(i) : p->name;
            lt.description = p->description;
            // A pattern with symbols gets a line type without dashes, since its entities are
            // written as their drawn pieces with the continuous type.
            const bool plain = p->symbols.empty();
            if (!p->solid && plain) {
                // Element 0 is skipped, so at most 29 lengths are taken. A set flag means pen
                // down, which DXF writes as a positive length, and a gap is negative: steps of 5
                // with the flag and 2 without it give the dashes 5, -2.
                for (int k = 1; k < p->penSteps.GetSize() && k < kMaxPatternElements; ++k) {
                    const CPoint2D* e = p->penSteps.GetAt(k);
                    lt.dashes.push_back(e->flag ? e->x : -e->x);
                }
                lt.dash_count = static_cast<int16_t>(lt.dashes.size());
                lt.pattern_length = p->patternLength;
            }
            const DxfHandle h = m_dxf.AddLineType(lt);
            m_pattern_handles[static_cast<std::size_t>(i)] = h;
            // The first accepted pattern without symbols and dashes becomes the file's continuous
            // type. Layers and LineTypeName fall back on it, so one has to exist when this method
            // ends; the block after the loop adds it if the table had none.
            if (h != 0 && m_continuous == 0 && plain && (p->solid || lt.dashes.empty())) {
                m_continuous = h;
                m_continuous_name = lt.name;
            }
        }
        if (m_continuous == 0) {
            DxfLineTypeRecord cont;
            cont.name = "Continuous";
            cont.description = "Solid line";
            m_continuous = m_dxf.AddLineType(cont);
            if (m_continuous == 0) {
                // A pattern took the name without being solid: use a name of our own.
                cont.name = "FromOmbrix_Continuous";
                m_continuous = m_dxf.AddLineType(cont);
            }
            m_continuous_name = cont.name;
        }
    }

    void TextStyles()
    {
        const CTextStyleTable* table = m_curves.GetTextStyleTable();
        for (int i = 0; table && i < table->GetSize(); ++i) {
            const CTextStyle* s = table->GetAt(i);
            DxfTextStyleRecord st;
            st.name = s->name.empty() ? "FromOmbrix_Unnamed_" + std::to_string(i) : s->name;
            st.font = s->fontFace;
            // DXF's text generation flags: 2 mirrors the text in X (backwards), 4 in Y (upside
            // down). A style with both gets 6.
            st.generation = static_cast<uint8_t>((s->backwards ? 2 : 0) | (s->upsideDown ? 4 : 0));
            // Radians to degrees, the last factor being 1 / pi: 0.2618 becomes 15 degrees.
            st.oblique = s->obliqueAngle * 180.0 * 0.3183098861837907;
            st.width_factor = s->widthFactor;
            st.height = st.last_height = s->height;
            // Only styles the drawing accepted are entered, under their upper-cased name, for
            // DimStyles to find.
            if (const DxfHandle h = m_dxf.AddTextStyle(st))
                m_text_styles[Upper(st.name)] = h;
        }
    }

    void DimStyles()
    {
        const CDimensionStyleTable* table = m_curves.GetDimensionStyleTable();
        for (int i = 0; table && i < table->GetSize(); ++i) {
            const CDimensionStyle* s = table->GetAt(i);
            DxfDimStyleRecord ds;
            ds.name = s->name.empty() ? "FromOmbrix_Unnamed_" + std::to_string(i) : s->name;
            // The dimension style knows its text style by name only. When no accepted style has
            // that name the handle stays 0.
            const auto it = m_text_styles.find(Upper(s->textStyle.name));
            ds.text_style = it != m_text_styles.end() ? it->second : 0;
            ds.vars = DxfDimVariablesOf(*s);
            m_dxf.AddDimStyle(ds);
        }
    }

    void Layers()
    {
        CLayerTable* table = m_curves.GetLayerTable();
        const int n = table ? table->GetSize() : 0;
        // All original names are reserved before any is changed, so that a cleaned name cannot
        // take the name of a layer further down. With layers "A B" and "A_B" the first is cleaned
        // to "A_B", finds it taken and becomes "A_B_1", while the second keeps its own name.
        std::set<std::string> taken;
        for (int i = 0; i < n; ++i)
            taken.insert(Upper(table->GetLayer(i)->name));
        // Handles and names are kept at the layer's index in the program's table, because entities
        // refer to their layer by that index.
        m_layer_handles.assign(static_cast<std::size_t>(n), 0);
        m_layer_names.assign(static_cast<std::size_t>(n), std::string());
        for (int i = 0; i < n; ++i) {
            const CLayer* l = table->GetLayer(i);
            std::string name = l->name.empty() ? "FromOmbrix_Unnamed_" + std::to_string(i) : l->name;
            const std::string cleaned = DxfCleanLayerName(name);
            if (cleaned != name)
                name = FreeName(cleaned, taken);
            DxfLayerRecord rec;
            rec.name = name;
            rec.color = static_cast<int16_t>(l->colour);
            rec.line_weight = l->lineweight;
            rec.on = l->print;
            // The special pattern codes -3 to -1 have no entry in the pattern table and take the
            // continuous type. Any other index outside the table gives handle 0.
            rec.line_type = l->linePattern >= -3 && l->linePattern <= -1 ? m_continuous : PatternHandle(l->linePattern);
            m_layer_handles[static_cast<std::size_t>(i)] = m_dxf.AddLayer(rec);
            m_layer_names[static_cast<std::size_t>(i)] = name;
        }
    }

    // The first of name, name_1, name_2, ... not taken (compared upper-cased); taken from then on.
    static std::string FreeName(const std::string& name, std::set<std::string>& taken)
    {
        std::string free = name;
        for (int k = 1; taken.count(Upper(free)); ++k)
            free = name + "_" + std::to_string(k);
        taken.insert(Upper(free));
        return free;
    }

    // Returns 0 both for an index outside the table and for a pattern the drawing refused, so
    // callers need a single test.
    DxfHandle PatternHandle(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_pattern_handles.size()
                   ? m_pattern_handles[static_cast<std::size_t>(index)]
                   : 0;
    }

    void Blocks()
    {
        // Every block is declared before any is filled, so that an insert of
        // a block that sorts later still finds it; cleaned names that meet
        // get a number, as layers do.
        const CBlockTable* table = m_curves.GetBlockTable();
        std::set<std::string> taken;
        for (int i = 0; table && i < table->GetSize(); ++i)
            if (const CBlockDef* def = table->GetAt(i))
                taken.insert(Upper(def->name));
        std::vector<std::pair<const CBlockDef*, DxfHandle>> made;
        for (int i = 0; table && i < table->GetSize(); ++i) {
            const CBlockDef* def = table->GetAt(i);
            // An erased block gets no entry in m_block_names, so Insert finds no name for it and
            // writes no INSERT.
            if (!def || def->IsErased())
                continue;
            DxfBlockRecord rec;
            const std::string cleaned = DxfCleanBlockName(def->name);
            rec.name = cleaned != def->name ? FreeName(cleaned, taken) : def->name;
            rec.second_name = def->text1;
            rec.base = {def->baseX, def->baseY, 0.0};
            // Flag 1 marks an anonymous block in DXF; such names begin with an asterisk, which
            // DxfCleanBlockName leaves alone.
            rec.flags = !def->name.empty() && def->name[0] == '*' ? 1 : 0;
            rec.layer = m_layer_handles.empty() ? 0 : m_layer_handles[0];
            const DxfHandle h = m_dxf.AddBlock(rec);
            if (h == 0)
                continue;  // a name the file holds already (without case): left out
            // The name as written is kept per definition, so that an insert of a renamed block
            // refers to the new name.
            m_block_names[def] = rec.name;
            made.emplace_back(def, h);
        }
        for (const auto& [def, h] : made) {
            // While a block is being filled, Insert compares against this and skips an insert of
            // the block in itself, which DXF readers could not resolve.
            m_filling = def;
            SetBlock(h);
            for (int k = 0; def->entities && k < def->entities->GetSize(); ++k)
                if (CCurve* c = def->entities->GetAt(k); c && !c->IsErased())
                    Entity(*c);
        }
        m_filling = nullptr;
        SetBlock(0);
    }

    // Changes of the current block go through here so that m_block and the drawing agree. Polyline
    // chooses its output form by m_block, and the methods that open blocks save it to find their
    // way back. 0 stands for the entities outside blocks.
    void SetBlock(DxfHandle block)
    {
        m_block = block;
        m_dxf.SetCurrentBlock(block);
    }

    // An anonymous block on the current layer made current; 0 (nothing
    // changed) when the database refuses it.
    DxfHandle OpenAnonymousBlock(char letter, const CPoint2D& base, std::string* name = nullptr)
    {
        // The new block stays current on return. The caller has to save m_block before the call,
        // and afterwards return to it before adding the insert, or the insert would land inside
        // its own block.
        DxfBlockRecord rec;
        rec.name = m_dxf.MakeUniqueBlockName(letter);
        rec.flags = 1;
        rec.base = {base.x, base.y, 0.0};
        rec.layer = m_current_layer;
        const DxfHandle block = m_dxf.AddBlock(rec);
        if (block != 0) {
            SetBlock(block);
            if (name)
                *name = rec.name;
        }
        return block;
    }

    void Polyline(CCurve& c, PathObj* path, bool closed_flag = false)
    {
        std::vector<CSegment> segments;
        if (!path || !c.GetSegments(segments, true, path) || segments.empty())
            return;
        if (m_block != 0) {
            // Inside a block its lines and arcs: a block's POLYLINE loses its
            // end marker in common readers of release-12 files.
            for (const CSegment& s : segments) {
                if (!s.arc) {
                    m_dxf.AddLine(s.sx, s.sy, s.ex, s.ey);
                    continue;
                }
                // DXF arcs run counter-clockwise from start to end, so an arc with a negative
                // sweep has its ends exchanged. A start of 90 degrees with a sweep of -90 is
                // written from 0 to 90.
                const double a0 = s.sweep >= 0 ? s.startAngle : s.startAngle + s.sweep;
                const double a1 = s.sweep >= 0 ? s.startAngle + s.sweep : s.startAngle;
                m_dxf.AddArc(s.cx, s.cy, s.radius, a0 * kRadToDeg, a1 * kRadToDeg);
            }
            return;
        }
        std::vector<DxfVertex> v;
        v.reserve(segments.size() + 1);
        // Each vertex carries the bulge of the segment that starts there, the tangent of a quarter
        // of the sweep. A half circle has tan(pi / 4) = 1, a straight segment 0, and a clockwise
        // arc a negative bulge.
        for (const CSegment& s : segments)
            v.push_back({s.sx, s.sy, 0.0, s.arc ? std::tan(s.sweep / 4.0) : 0.0});
        // A closed polyline's flag draws its last segment back to the start.
        if (!closed_flag)
            v.push_back({segments.back().ex, segments.back().ey, 0.0, 0.0});
        m_dxf.AddPolyline(v, closed_flag ? 1 : 0, 0.0);
    }

    void Text(const CTextData& t)
    {
        // A text without a style name keeps the text style that was current before it.
        if (!t.style.name.empty())
            m_dxf.SetCurrentTextStyle(t.style.name);
        // A program height of 3 is written as 2.
        const double height = t.style.height * kTextHeightToDxf;
        m_dxf.AddText(t.content, t.insertPoint.x, t.insertPoint.y, t.insertPoint.x, t.insertPoint.y, height,
                      DxfJustificationOfAlignment(t.alignment), t.angle * kRadToDeg,
                      t.style.widthFactor > 0 ? t.style.widthFactor : 1.0);
    }

    void Primitives(const CPrimitiveList& list, const CTextStyle* style)
    {
        // The sink lives just for this call; its destructor sets the entity's colour again before
        // the caller goes on.
        DrawingSink sink(m_dxf, m_colour);
        list.WriteDxf(sink, m_colour, style);
    }

    // A drawn list in an anonymous block with an insert at the list's base
    // point, or straight into the current block.
    void ExportPrimitives(const CPrimitiveList& list, const CTextStyle* style)
    {
        // Block 0 covers two cases, blocks switched off in the options and a block refused by the
        // drawing. In both the list goes straight into the block that was current and no insert
        // follows.
        const DxfHandle previous = m_block;
        // The primitives keep their drawing coordinates inside the block. Since the same point is
        // the block's base and the insertion point, the insert shifts them by nothing.
        const CPoint2D base = list.HasOrigin() ? list.Origin() : CPoint2D(0.0, 0.0);
        const DxfHandle block = m_options.blocks ? OpenAnonymousBlock('B', base) : 0;
        Primitives(list, style);
        if (block != 0) {
            SetBlock(previous);
            m_dxf.AddInsert(block, base.x, base.y, 1.0, 1.0, 0.0);
        }
    }

    void Region(CCurve& c)
    {
        CPoint2D centre;
        // The centroid can fail to be found; the middle of the extents then serves as base point.
        // Either gives the same picture, as the base point and the insertion point are equal.
        if (!GetCentroid(c, centre)) {
            const CRect2D r = c.GetExtents();
            centre = CPoint2D((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        const DxfHandle previous = m_block;
        const DxfHandle block = m_options.blocks ? OpenAnonymousBlock('R', centre) : 0;
        // m_complex was set when this region's style was set. With a symbol pattern the drawn
        // boundary is used if there is one; otherwise the outline and each island are written as
        // polylines. The hatch follows in either case, so it lies in the same block.
        if (m_complex && c.primitives && !c.primitives->IsEmpty()) {
            Primitives(*c.primitives, nullptr);
        } else {
            Polyline(c, c.GetPath(1));
            for (int i = 0; i < GetIslandCount(c); ++i)
                if (CCurve* island = GetIsland(c, i))
                    Polyline(*island, island->GetPath(1));
        }
        if (const CPrimitiveList* hatch = HatchLines(c))
            Primitives(*hatch, nullptr);
        if (block != 0) {
            SetBlock(previous);
            m_dxf.AddInsert(block, centre.x, centre.y, 1.0, 1.0, 0.0);
        }
    }

    // The region's hatch lines, laid out when the region was never drawn.
    const CPrimitiveList* HatchLines(CCurve& c)
    {
        // A negative style index means no hatch. The lines are kept in the region's data, so a
        // second call, or a region that was drawn earlier, reuses them. The style comes from the
        // context, which Reference points at the referenced drawing's tables.
        CRegionData* rd = GetRegionData(c);
        if (!rd || GetHatchStyle(c) < 0)
            return nullptr;
        if (!rd->hatchPrimitives) {
            const CHatchStyle* style = m_dc->GetHatchStyle(GetHatchStyle(c));
            if (!style)
                return nullptr;
            rd->hatchPrimitives = std::make_unique<CPrimitiveList>();
            BuildHatchLines(c, *m_dc, *style, *rd->hatchPrimitives);
        }
        return rd->hatchPrimitives->IsEmpty() ? nullptr : rd->hatchPrimitives.get();
    }

    // The line pattern walked into the entity's list when it was never drawn.
    const CPrimitiveList* PatternRuns(CCurve& c)
    {
        // A list that exists is taken as it is. Null for an empty one tells Entity to write the
        // plain geometry instead.
        if (!c.primitives) {
            const CLinePattern* pattern = m_dc->GetEntityPattern(c);
            c.primitives = std::make_unique<CPrimitiveList>();
            c.BuildPatternRuns(*m_dc, pattern);
        }
        return c.primitives->IsEmpty() ? nullptr : c.primitives.get();
    }

    // Serves the drawing itself, referenced drawings and the placed copies of inserts alike.
    void ExportAll(const CQVKCurves& curves)
    {
        for (int i = 0; i < curves.GetSize(); ++i)
            if (CCurve* e = curves.GetAt(i); e && !e->IsErased())
                Entity(*e);
    }

    // A referenced drawing's entities, already in place, in an anonymous
    // block inserted at the origin, on the reference's layer; its line
    // patterns and hatches resolve in its own tables while it is written.
    void Reference(CCurve& c)
    {
        // Skipped are references that are not loaded, those nested eight deep, and overlays met
        // inside another reference. The depth limit also ends references that contain one another.
        CXrefData* d = GetXrefData(c);
        if (!d || !d->loaded || m_reference_depth >= kMaxReferenceDepth ||
            (m_reference_depth > 0 && d->referenceType == XrefType::Overlay))
            return;
        CQVKCurves& curves = d->Curves();
        const DxfHandle previous = m_block;
        const DxfHandle block = m_options.blocks ? OpenAnonymousBlock('X', CPoint2D(0.0, 0.0)) : 0;
        // The context can belong to the caller, and outer references are still being written with
        // it, so its tables are remembered here and put back below. A return added between the two
        // would leave it pointing at the referenced drawing's tables.
        const int16_t layer = m_reference_layer;
        CLinePatternTable* patterns = m_dc->linePatterns;
        CHatchStyleTable* hatches = m_dc->hatchStyles;
        CLayerTable* layers = m_dc->layers;
        m_dc->linePatterns = curves.GetLinePatternTable();
        m_dc->hatchStyles = curves.GetHatchStyleTable();
        m_dc->layers = curves.GetLayerTable();
        // The outermost reference decides the layer for everything below it. A reference on layer
        // 3 that holds another on layer 1 puts all entities on 3, because the inner index counts
        // in the referenced drawing's table and not in m_layer_names.
        if (m_reference_layer < 0)
            m_reference_layer = c.layer;
        ++m_reference_depth;
        ExportAll(curves);
        --m_reference_depth;
        m_reference_layer = layer;
        m_dc->linePatterns = patterns;
        m_dc->hatchStyles = hatches;
        m_dc->layers = layers;
        if (block != 0) {
            SetBlock(previous);
            // The referenced entities have changed the current layer, colour and line type. The
            // reference's own are set again for the insert, after the tables are restored, since
            // LineTypeName looks them up through the context.
            SetEntityStyle(c);
            m_dxf.AddInsert(block, 0.0, 0.0, 1.0, 1.0, 0.0);
        }
    }

    void Insert(CCurve& c)
    {
        const CInsertData* d = GetInsertData(c);
        const CBlockDef* def = d ? d->FindBlock() : nullptr;
        if (!def || def == m_filling)
            return;  // an unknown block, or one inserting itself
        // Only blocks of the exported drawing itself are entered here, so a definition from a
        // referenced drawing is not found.
        const auto it = m_block_names.find(def);
        if (it == m_block_names.end()) {
            // A block of a referenced drawing: its placed copies.
            if (m_reference_depth > 0 && GetInsertCurves(c)) {
                // The copies are made on first need and kept with the insert. ExportAll then
                // writes them as ordinary entities into the current block.
                if (GetInsertCurves(c)->GetSize() == 0)
                    ExpandInsert(c);
                ExportAll(*GetInsertCurves(c));
            }
            return;
        }
        // Where the block's own base point lands (the record's base offset
        // moves the point that lands on the insertion point).
        CPoint2D at(def->baseX, def->baseY);
        d->GetTransform(def).TransformPoint(at);
        double sx = 1.0, sy = 1.0;
        GetInsertScale(c, sx, sy);
        m_dxf.AddInsertByName(it->second, at.x, at.y, sx, sy, GetInsertAngle(c) * kRadToDeg);
        m_dc->currentColor = c.color;
        m_dc->currentLinePattern = c.linePattern;
        m_dc->currentLineweight = c.lineweight;
    }

    // The generated pieces of a dimension, leader or tolerance frame laid
    // out when it was never drawn; false when it cannot be.
    bool BuildDimension(CCurve& c)
    {
        // Has to succeed before DimensionPieces runs, since that method only reads the pieces laid
        // out here.
        switch (c.GetKind()) {
        case CurveKind::Leader: return BuildLeaderCache(c, *m_dc) != nullptr;
        case CurveKind::Tolerance: return BuildToleranceCache(c, *m_dc) != nullptr;
        default: {
            CDimensionData* d = GetDimensionData(c);
            return d && d->BuildCache(c, m_dc);
        }
        }
    }

    // The line pieces, the text frame and the definition points of a
    // dimension of any kind.
    void DimensionPieces(CCurve& c)
    {
        // The chain picks the branch by which data the entity has. It collects pointers to lists
        // the entity owns and writes them together at the end; a list that was not laid out is
        // null and is skipped.
        std::vector<const CPrimitiveList*> lists;
        std::vector<CPoint2D> points;
        const PathObj* frame = nullptr;
        const CDimensionFamilyRecord* r = GetDimensionRecord(c);
        const bool frame_drawn = r && r->Style.drawTextFrame == 1;
        if (const auto* d = GetLinearDimData(c)) {
            lists = {d->ExtLinePrims.get(), d->DimLinePrims.get()};
            points = {d->DefPoint1, d->DefPoint2};
        } else if (const auto* d = GetArcLengthDimData(c)) {
            lists = {d->ExtLinePrims.get(), d->DimLinePrims.get()};
            points = {GetArcLengthDimStart(c), GetArcLengthDimEnd(c)};
        } else if (const auto* d = GetAngularDimData(c)) {
            lists = {d->ExtLinePrims.get(), d->DimLinePrims.get()};
            points = {GetAngularDimFirstPoint(c), GetAngularDimSecondPoint(c), d->Vertex};
        } else if (const auto* d = GetRadialDimData(c)) {
            lists = {d->CentreMarkPrims.get(), d->DimLinePrims.get()};
            points = {GetRadialDimPoint(c)};
        } else if (GetOrdinateDimData(c)) {
            // Its leader is the entity's own path.
            Polyline(c, c.GetPath(1));
            points = {GetOrdinateFeaturePoint(c)};
        } else if (const auto* d = GetLeaderData(c)) {
            lists = {d->LinePrims.get()};
            if (d->Settings.drawFrameText != 0)
                frame = d->TextFramePath.get();
        } else if (const auto* d = GetToleranceData(c)) {
            lists = {d->FrameLines.get()};
        }
        // For entities with dimension data the text box replaces any frame chosen above, provided
        // the style asks for one.
        if (const CDimensionData* d = GetDimensionData(c); d && frame_drawn)
            frame = d->TextBoxPath.get();
        for (const CPrimitiveList* list : lists)
            if (list)
                Primitives(*list, nullptr);
        if (frame)
            Polyline(c, const_cast<PathObj*>(frame));
        // The measured points become POINT entities, so that they remain in the file beside the
        // lines.
        for (const CPoint2D& p : points)
            m_dxf.AddPoint(p.x, p.y);
    }

    void Arrowheads(const CCurve& c, bool as_blocks)
    {
        static const CArrowheadCatalog catalogue;
        // Both ends are handled alike; a negative kind means that end has no arrowhead.
        const DimensionArrowheads a = GetDimensionArrowheads(c);
        const std::array<std::tuple<int, CPoint2D, double, double>, 2> ends = {
            std::tuple{a.kind1, a.tip1, a.angle1, a.size1}, std::tuple{a.kind2, a.tip2, a.angle2, a.size2}};
        for (const auto& [kind, tip, angle, size] : ends) {
            if (kind < 0)
                continue;
            // As blocks, the heads are inserts of the unit-size blocks merged from the arrowhead
            // file, named with a leading underscore and scaled by the arrow size. Without blocks
            // the shape is drawn in place from the table in ArrowShapeOf.
            if (as_blocks)
                m_dxf.AddInsertByName("_" + catalogue.GetKeyword(static_cast<int16_t>(kind)), tip.x, tip.y, size, size,
                                      angle * kRadToDeg);
            else
                ExportArrowheadToDxf(m_dxf, kind, tip, angle, size, m_colour);
        }
    }

    void Dimension(CCurve& c)
    {
        CDimensionFamilyRecord* r = GetDimensionRecord(c);
        if (!r || !BuildDimension(c))
            return;
        const bool styled = m_dxf.SetCurrentDimStyle(r->Style.name);
        const int16_t kind = c.GetKind();
        // Arc lengths, leaders and tolerance frames have no DIMENSION form
        // and are inserted, and so is a dimension whose style the file lacks
        // (a DIMENSION must name one); a DIMENSION's block is drawn at the
        // origin, so its base point stays there.
        const bool inserted = kind == CurveKind::ArcLengthDim || kind == CurveKind::Leader ||
                              kind == CurveKind::Tolerance || m_reference_depth > 0 || !styled;
        CPoint2D base(0.0, 0.0);
        // The middle of the extents is the base point for dimensions that are inserted; an arc
        // length dimension keeps the origin. The insert below uses the same point, so the pieces
        // stay where they are.
        if (inserted && kind != CurveKind::ArcLengthDim) {
            const CRect2D r2 = c.GetExtents();
            base = CPoint2D((r2.left + r2.right) / 2, (r2.top + r2.bottom) / 2);
        }
        const DxfHandle previous = m_block;
        std::string name;
        // The name is needed further down, where a DIMENSION entity refers to its block by name.
        const DxfHandle block = m_options.blocks ? OpenAnonymousBlock('B', base, &name) : 0;

        // The generated entities but texts, which go into a block of their own.
        std::vector<CCurve*> texts;
        for (int i = 0; r->GeneratedTexts && i < r->GeneratedTexts->GetSize(); ++i) {
            CCurve* g = r->GeneratedTexts->GetAt(i);
            if (!g || g->IsErased())
                continue;
            if (g->GetKind() == CurveKind::Text)
                texts.push_back(g);
            else
                Entity(*g, c.layer);
        }
        // The generated entities have left their own colour and line type behind, so the
        // dimension's are set again before its lines, and once more before each insert that
        // follows texts.
        SetEntityStyle(c);
        DimensionPieces(c);
        Arrowheads(c, block != 0);
        if (!texts.empty()) {
            // Here the current block is the dimension's, so the text block's insert goes into it.
            // If no block was opened the texts are written directly after the lines.
            const DxfHandle outer = m_block;
            const DxfHandle text_block = block != 0 ? OpenAnonymousBlock('B', CPoint2D(0.0, 0.0)) : 0;
            for (CCurve* t : texts)
                Entity(*t, c.layer);
            if (text_block != 0) {
                SetBlock(outer);
                SetEntityStyle(c);
                m_dxf.AddInsert(text_block, 0.0, 0.0, 1.0, 1.0, 0.0);
            }
        }
        // Without a block the pieces already stand in the current block, and an insert or a
        // DIMENSION would have nothing to refer to.
        if (block == 0)
            return;
        SetBlock(previous);
        SetEntityStyle(c);
        if (inserted)
            m_dxf.AddInsert(block, base.x, base.y, 1.0, 1.0, 0.0);
        else
            m_dxf.AddDimension(c, name);
    }

    // Layer by its name in the file, colour, weight and line type of the
    // entity (the layer given in place of its own when not negative).
    void SetEntityStyle(const CCurve& c, int16_t layer = -1)
    {
        // The layer of the outermost reference comes first, then the one given by the caller, then
        // the entity's own. Index 0 is a valid layer, so the tests are for not negative.
        const int16_t index = m_reference_layer >= 0 ? m_reference_layer : layer >= 0 ? layer : c.layer;
        const std::size_t li = static_cast<std::size_t>(index);
        // m_current_layer follows only when the drawing accepts the layer; OpenAnonymousBlock puts
        // new blocks on it.
        if (index >= 0 && li < m_layer_names.size() && m_dxf.SetCurrentLayer(m_layer_names[li]))
            m_current_layer = m_layer_handles[li];
        m_colour = DxfColour(c.color);
        m_dxf.SetCurrentColor(m_colour);
        m_dxf.SetCurrentLineWeight(DxfWeight(c.lineweight));
        // LineTypeName also sets m_complex for this entity. The style therefore has to be set
        // before Entity, Region or the pattern code ask for it, and setting another entity's style
        // overwrites it.
        m_dxf.SetCurrentLineType(LineTypeName(c));
    }

    void Entity(CCurve& c, int16_t layer = -1)
    {
        SetEntityStyle(c, layer);
        const int16_t kind = c.GetKind();
        const bool drawn_kind = kind == CurveKind::Line ||
                                (kind >= CurveKind::Arc && kind <= CurveKind::EllipticalArc) ||
                                kind == CurveKind::SmartShape;
        if (drawn_kind && m_complex) {
            // When the pattern yields no pieces the entity falls through to the switch and is
            // written as plain geometry with the continuous type.
            if (const CPrimitiveList* runs = PatternRuns(c)) {
                ExportPrimitives(*runs, nullptr);
                return;
            }
        }
        switch (kind) {
        case CurveKind::Line: {
            CPoint2D a, b;
            if (c.GetEndPoint(0, a) && c.GetEndPoint(1, b))
                m_dxf.AddLine(a.x, a.y, b.x, b.y);
            break;
        }
        case CurveKind::Arc: {
            // An arc stays an ARC for the programs that read the file.
            CSegment s;
            if (c.GetSegment(s, 0, true) && s.arc) {
                const double a0 = s.sweep >= 0 ? s.startAngle : s.startAngle + s.sweep;
                const double a1 = s.sweep >= 0 ? s.startAngle + s.sweep : s.startAngle;
                m_dxf.AddArc(s.cx, s.cy, s.radius, a0 * kRadToDeg, a1 * kRadToDeg);
            } else {
                Polyline(c, c.GetPath(1));
            }
            break;
        }
        // Inside a block Polyline writes separate lines and arcs, including the closing one, so
        // the closed flag is asked for only outside blocks.
        case CurveKind::Polyline: Polyline(c, c.GetPath(1), m_block == 0 && c.IsClosed()); break;
        case CurveKind::Circle: {
            // Centre and radius come from the extents: a circle reaching from x = 2 to x = 10 has
            // its centre at x = 6 and radius 4.
            const CRect2D r = c.GetExtents();
            m_dxf.AddCircle((r.left + r.right) / 2, (r.top + r.bottom) / 2, std::fabs(r.right - r.left) / 2);
            break;
        }
        case CurveKind::Spline:
        case CurveKind::Ellipse:
        case CurveKind::EllipticalArc:
        case CurveKind::SmartShape: Polyline(c, c.GetPath(0)); break;
        case CurveKind::Point: {
            const CRect2D r = c.GetExtents();
            m_dxf.AddPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            break;
        }
        case CurveKind::Region: Region(c); break;
        case CurveKind::Text:
            if (const CTextData* t = c.GetTextData())
                Text(*t);
            break;
        case CurveKind::MultilineText:
            // A text along a path: its laid characters, each a TEXT.
            if (const CTextData* t = c.GetTextData()) {
                if (!t->style.name.empty())
                    m_dxf.SetCurrentTextStyle(t->style.name);
                // The characters are laid out if the text was never drawn; a text that yields none
                // is left out.
                if (!c.primitives)
                    BuildCurvedTextGlyphs(c);
                if (c.primitives && !c.primitives->IsEmpty())
                    ExportPrimitives(*c.primitives, &t->style);
            }
            break;
        case CurveKind::Insert: Insert(c); break;
        case CurveKind::Xref: Reference(c); break;
        default:
            if (IsDimensionKind(kind))
                Dimension(c);
            // Construction lines, rays, formatted-text pictures, raster
            // images, attributes and print sheets have no release-12 form.
            break;
        }
    }

    // The line type of the entity; sets whether its pattern draws symbols
    // (then the file gets its drawn pieces and the continuous type).
    std::string LineTypeName(const CCurve& c)
    {
        // There are three outcomes: an empty name for by layer, the continuous type for symbol
        // patterns and for patterns without a line type in the file, and otherwise the pattern's
        // own line type. A symbol pattern gets the continuous type even when it comes from the
        // layer, because its dashes are already separate pieces.
        const int16_t index = m_dc->GetEntityPatternIndex(c);
        const CLinePattern* p = m_dc->GetLinePattern(index);
        m_complex = p && !p->symbols.empty();
        // A referenced drawing's patterns are not in the file: by layer.
        if ((c.linePattern == -1 || m_reference_depth > 0) && !m_complex) {
            // By layer: the layer's pattern stands in the LAYER entry already.
            return std::string();
        }
        if (!p || m_complex || PatternHandle(index) == 0)
            return m_continuous_name;
        // The name is read back from the file's record through the handle, so patterns that were
        // given a substitute name are found too.
        const DxfLineTypeRecord* lt = DxfLineTypeByHandle(*m_dxf.Database(), PatternHandle(index));
        return lt ? lt->name : m_continuous_name;
    }

    const CQVKCurves& m_curves;
    const DxfExportOptions& m_options;
    CDrawContext m_own_dc;
    CDrawContext* m_dc = nullptr;
    CDxfDrawing m_dxf;
    std::vector<DxfHandle> m_pattern_handles;
    DxfHandle m_continuous = 0;
    std::string m_continuous_name;
    std::map<std::string, DxfHandle> m_text_styles;
    std::vector<DxfHandle> m_layer_handles;
    std::vector<std::string> m_layer_names;
    std::map<const CBlockDef*, std::string> m_block_names;
    const CBlockDef* m_filling = nullptr;
    int m_reference_depth = 0;
    // -1 outside references, else the layer index in the exported drawing that all referenced
    // entities take.
    int16_t m_reference_layer = -1;
    DxfHandle m_current_layer = 0;
    DxfHandle m_block = 0;
    // The last styled entity's colour in DXF numbering, 256 being by layer; drawn lists use it for
    // pens without a fixed colour.
    int16_t m_colour = 256;
    bool m_complex = false;
};

}  // namespace

// This only builds the path; it does not check that the file exists.
std::filesystem::path DxfDefaultArrowsFile()
{
    return GetDataFolder() / "DimArrows.dxf";
}

// "Wall|A/B" becomes "Wall-A_B". Different names can give the same result, which is why Layers
// passes a changed name through FreeName.
std::string DxfCleanLayerName(const std::string& name)
{
    return Replace(name, "*|", " <>/\\:;?,=`");
}

// The asterisk is kept, so "*U1" stays an anonymous name, while "Door 3.5" becomes "Door_3_5". The
// empty first set means that nothing turns into a dash.
std::string DxfCleanBlockName(const std::string& name)
{
    return Replace(name, "", " <>/\\:;?|,+'.");
}

// The high byte is DXF's vertical alignment (1 bottom, 2 middle, 3 top), the low byte the
// horizontal one (0 left, 1 centre, 2 right, 4 middle). Code 9 gives 0x302, top right; codes not
// listed give 0, left on the baseline.
uint16_t DxfJustificationOfAlignment(int32_t code)
{
    switch (code) {
    case 3: return 1;
    case 4: return 4;
    case 5: return 2;
    case 7: return 0x300;
    case 8: return 0x301;
    case 9: return 0x302;
    case 10: return 0x200;
    case 11: return 0x201;
    case 12: return 0x202;
    case 13: return 0x100;
    case 14: return 0x101;
    case 15: return 0x102;
    default: return 0;
    }
}

namespace {

// The style numbers its unit formats from 0 (scientific, decimal,
// engineering, architectural, fractional), DXF from 1.
int32_t DxfUnitFormat(int16_t format)
{
    return format + 1;
}

}  // namespace

// Fills the variables both for a DIMSTYLE entry and for the overrides of a single DIMENSION. Slot
// 2 of the strings is not set here; AddDimension fills it for its own use.
DxfDimVariables DxfDimVariablesOf(const CDimensionStyle& s)
{
    static const CArrowheadCatalog catalogue;
    DxfDimVariables v;
    v.dimclrd = s.dimLineColour;
    v.strings[0] = PostOf(s.prefix, s.suffix);
    v.strings[1] = PostOf(s.altPrefix, s.altSuffix);
    v.strings[3] = ArrowName(catalogue, s.arrow1Kind);
    v.strings[4] = ArrowName(catalogue, s.arrow2Kind);
    // The values are matched to the DXF variables by position alone, so adding or moving one
    // shifts the meaning of those after it. The array must not be shorter than v.reals, whose size
    // controls the copy; the same holds for the integers below.
    const double reals[15] = {s.featureScale,
                              s.arrowSize,
                              s.extLineOffset,
                              s.baselineSpacing,
                              s.extendBeyondDimLines,
                              s.roundOff,
                              s.extendBeyondTicks,
                              s.toleranceUpper,
                              s.toleranceLower,
                              s.textHeight,
                              s.centerMarkType == 2   ? -s.centerMarkSize
                              : s.centerMarkType == 0 ? 0.0
                                                      : s.centerMarkSize,
                              s.altMultiplier,
                              s.toleranceTextScale,
                              s.textOffset,
                              s.altRoundOff};
    for (std::size_t i = 0; i < v.reals.size(); ++i)
        v.reals[i] = reals[i];
    const int32_t ints[26] = {s.toleranceMethod,
                              s.textAlignment,
                              s.suppressExtLine1,
                              s.suppressExtLine2,
                              s.textVerticalPlacement,
                              s.showAlternateUnits,
                              s.altPrecision,
                              s.forceDimLineInside,
                              s.suppressArrowsIfNoFit,
                              s.extLineColour,
                              s.textColour,
                              s.angularPrecision,
                              s.linearPrecision,
                              s.tolerancePrecision,
                              DxfUnitFormat(s.altFormat),
                              s.altTolerancePrecision,
                              s.angularFormat,
                              DxfUnitFormat(s.linearFormat),
                              s.decimalSeparator,
                              s.textHorizontalPlacement,
                              s.suppressDimLine1,
                              s.suppressDimLine2,
                              s.toleranceVerticalPosition,
                              s.placeTextManually,
                              s.dimLineWeight,
                              s.extLineWeight};
    for (std::size_t i = 0; i < v.ints.size(); ++i)
        v.ints[i] = ints[i];
    return v;
}

namespace {

// The arrowhead shapes of the arrowhead file, for size 1 with the tip at the
// origin pointing along +X.
struct ArrowShape {
    // Each line is x1, y1, x2, y2 and each circle its centre and radius; a solid holds four corner
    // points.
    std::vector<std::array<double, 4>> lines;
    std::vector<std::array<double, 3>> circles;
    std::vector<std::array<double, 8>> solids;
    std::vector<std::array<double, 5>> arcs;  // centre, radius, angles in degrees
};

// A kind without a case returns an empty shape, so nothing is drawn for it.
ArrowShape ArrowShapeOf(int kind)
{
    constexpr double h = 1.0 / 6.0;  // half width of the closed arrows
    constexpr double q = 0.25;
    // Half of the 30 degree opening on either side of the axis: tan(15 degrees) is about 0.268 at
    // distance 1 behind the tip.
    const double open30 = std::tan(15.0 / kRadToDeg);
    ArrowShape s;
    // A DXF SOLID takes its third and fourth corners crosswise: lower left, lower right, upper
    // left, upper right. In running order the square would come out as a bow tie. The triangles
    // below repeat their last corner.
    const std::array<double, 8> square = {-q, -q, q, -q, -q, q, q, q};
    const std::vector<std::array<double, 4>> box = {{-q, -q, q, -q}, {q, -q, q, q}, {q, q, -q, q}, {-q, q, -q, -q}};
    switch (static_cast<ArrowheadKind>(kind)) {
    case ArrowheadKind::ClosedFilled: s.solids = {{0, 0, -1, h, -1, -h, -1, -h}}; break;
    case ArrowheadKind::ClosedBlank: s.lines = {{0, 0, -1, h}, {-1, h, -1, -h}, {-1, -h, 0, 0}}; break;
    case ArrowheadKind::Closed: s.lines = {{0, 0, -1, h}, {-1, h, -1, -h}, {-1, -h, 0, 0}, {-1, 0, 0, 0}}; break;
    case ArrowheadKind::Dot:
        s.solids = {square};
        s.circles = {{0, 0, q}};
        break;
    case ArrowheadKind::ArchTick:
    case ArrowheadKind::Oblique: s.lines = {{-0.5, -0.5, 0.5, 0.5}}; break;
    case ArrowheadKind::Open: s.lines = {{0, 0, -1, h}, {0, 0, -1, -h}}; break;
    case ArrowheadKind::Origin: s.circles = {{0, 0, 0.5}}; break;
    case ArrowheadKind::Origin2: s.circles = {{0, 0, 0.5}, {0, 0, q}}; break;
    case ArrowheadKind::Open90: s.lines = {{0, 0, -1, 1}, {0, 0, -1, -1}}; break;
    case ArrowheadKind::Open30: s.lines = {{0, 0, -1, open30}, {0, 0, -1, -open30}}; break;
    case ArrowheadKind::DotSmall: s.circles = {{0, 0, 0.0625}}; break;
    case ArrowheadKind::DotBlank:
        s.circles = {{0, 0, q}};
        s.lines = {{-1, 0, -q, 0}};
        break;
    case ArrowheadKind::Small: s.circles = {{0, 0, q}}; break;
    case ArrowheadKind::BoxBlank: s.lines = box; break;
    case ArrowheadKind::BoxFilled: s.solids = {square}; break;
    case ArrowheadKind::DatumBlank: s.lines = {{0, 0.5, -1, 0}, {-1, 0, 0, -0.5}, {0, -0.5, 0, 0.5}}; break;
    case ArrowheadKind::DatumFilled: s.solids = {{0, 0.5, -1, 0, 0, -0.5, 0, -0.5}}; break;
    case ArrowheadKind::Integral:
        // The second arc is the first turned by 180 degrees about the tip: its centre has the
        // opposite signs and both angles are 180 larger.
        s.arcs = {{0.44488, -0.09078, 0.45406, 101.2999, 167.1616}, {-0.44488, 0.09078, 0.45406, 281.2999, 347.1616}};
        break;
    default: break;
    }
    return s;
}

}  // namespace

void ExportArrowheadToDxf(CDxfDrawing& dxf, int kind, const CPoint2D& tip, double angle, double size, int16_t colour)
{
    const ArrowShape s = ArrowShapeOf(kind);
    // Rotation and scale in one: c and n already contain the size. With size 2 and an angle of 90
    // degrees, c is 0 and n is 2, so the shape point (-1, 0) lands 2 below the tip.
    const double c = std::cos(angle) * size;
    const double n = std::sin(angle) * size;
    auto x = [&](double u, double v) { return tip.x + u * c - v * n; };
    auto y = [&](double u, double v) { return tip.y + u * n + v * c; };
    dxf.SetCurrentColor(colour);
    for (const auto& l : s.lines)
        dxf.AddLine(x(l[0], l[1]), y(l[0], l[1]), x(l[2], l[3]), y(l[2], l[3]));
    // Positions follow the sign of the size, but a radius has to be positive, hence the absolute
    // value.
    for (const auto& k : s.circles)
        dxf.AddCircle(x(k[0], k[1]), y(k[0], k[1]), k[2] * std::fabs(size));
    for (const auto& p : s.solids) {
        DxfPoint3 corners[4];
        for (std::size_t i = 0; i < 4; ++i)
            corners[i] = {x(p[2 * i], p[2 * i + 1]), y(p[2 * i], p[2 * i + 1]), 0.0};
        dxf.AddSolid(corners);
    }
    const double turn = angle * kRadToDeg;
    // Arc angles are not covered by the point mapping, so the arrow's direction is added to them
    // in degrees.
    for (const auto& a : s.arcs)
        dxf.AddArc(x(a[0], a[1]), y(a[0], a[1]), a[2] * std::fabs(size), a[3] + turn, a[4] + turn);
}

// The block with the dimension's picture must be in the drawing before the call. Without a
// database or that block nothing is added and 0 is returned.
DxfHandle CDxfDrawing::AddDimension(const CCurve& dimension, std::string_view block_name)
{
    if (!m_db)
        return 0;
    const DxfBlock* block = DxfBlockByName(*m_db, block_name);
    if (!block)
        return 0;
    static const CArrowheadCatalog catalogue;
    DxfDimensionData d;
    d.block = block->record.handle;
    d.block_name = block->record.name;
    d.style = m_dim_style;
    auto at = [](const CPoint2D& p) { return DxfPoint3{p.x, p.y, 0.0}; };
    if (const CDimensionData* data = GetDimensionData(dimension)) {
        d.style_name = data->Style.name;
        d.text = data->Text;
        d.text_rotation = data->TextAngle * kRadToDeg;
        d.text_middle = at(data->TextPos);
        // All of the dimension's own style values go along as overrides, so settings that differ
        // from the named style are kept.
        d.overrides = DxfDimVariablesOf(data->Style);
        d.overrides.strings[2] = ArrowName(catalogue, data->Style.arrow1Kind);
    }
    if (const CLinearDimData* l = GetLinearDimData(dimension)) {
        // Aligned dimensions measure along their points; every other
        // orientation along its angle, horizontal and vertical included.
        d.type = l->Orientation == LinearOrientation::Aligned ? 1 : 0;
        d.rotation = l->Angle * kRadToDeg;
        d.definition = at(l->DimLineEnd);
        d.def1 = at(l->DefPoint1);
        d.def2 = at(l->DefPoint2);
    } else if (const COrdinateDimData* o = GetOrdinateDimData(dimension)) {
        // Type 6 is an ordinate dimension in DXF, and adding 64 marks it as measuring X, which
        // gives 70.
        d.type = o->Axis == OrdinateAxis::X ? 70 : 6;
        d.definition = at(o->Origin);
        d.def1 = at(o->FeaturePoint);
        // The text position from the common data is replaced by the leader's end. If the leader's
        // path has more than one segment, def2 then moves to the end of its last one while the
        // text stays.
        d.text_middle = d.def2 = at(o->LeaderEnd);
        CCurve& self = const_cast<CCurve&>(dimension);
        std::vector<CSegment> segments;
        if (self.GetSegments(segments, false, self.path.get()) && segments.size() > 1)
            d.def2 = {segments.back().ex, segments.back().ey, 0.0};
    } else if (const CAngularDimData* a = GetAngularDimData(dimension)) {
        // DXF's angular dimension through three points: the two measured points, the vertex in
        // def3 and a point on the dimension arc as definition.
        d.type = 5;
        d.def1 = at(GetAngularDimFirstPoint(dimension));
        d.def2 = at(GetAngularDimSecondPoint(dimension));
        d.definition = at(GetAngularDimArcPoint(dimension));
        d.def3 = at(a->Vertex);
    } else if (const CRadialDimData* r = GetRadialDimData(dimension)) {
        const CPoint2D on = GetRadialDimPoint(dimension);
        // Diameter is type 3 and radius type 4, each with 128 added for a text placed by the user.
        d.type = r->Diameter ? 131 : 132;
        // A diameter needs the opposite point of the circle: with centre (5, 5) and the point (8,
        // 5) it is (2, 5). A radius takes the centre itself.
        d.definition = r->Diameter ? DxfPoint3{2 * r->Centre.x - on.x, 2 * r->Centre.y - on.y, 0.0} : at(r->Centre);
        d.def3 = at(on);
    }
    return AddKind(DxfEntityKind::Dimension, DxfBoxed<DxfDimensionData>(std::move(d)));
}

// Although the curves are passed as const, pieces laid out during the export (hatch lines, pattern
// runs, dimension parts) stay stored in their entities.
bool DxfExportCurves(const CQVKCurves& curves, const std::filesystem::path& file_name, const DxfExportOptions& options)
{
    Exporter exporter(curves, options);
    return exporter.Run(file_name);
}

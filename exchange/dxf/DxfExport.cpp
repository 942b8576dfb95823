#include "exchange/dxf/DxfExport.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/model/Arrowheads.h"
#include "core/model/CBlockTable.h"
#include "core/model/CCurve.h"
#include "core/model/CCurveRecords.h"
#include "core/model/CLayerTable.h"
#include "core/model/CQVKCurves.h"
#include "core/model/CRegion.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "platform/base/Folders.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// The program's text heights are the DXF heights times 1.5.
constexpr double kTextHeightToDxf = 0.6666666666666666;
// Dash lengths kept of a pattern (the first element is the pattern's start).
constexpr int kMaxPatternElements = 30;

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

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

std::string PostOf(const std::string& prefix, const std::string& suffix)
{
    const std::string post = prefix.empty() ? suffix : prefix + "<>" + suffix;
    return DxfCopyText(post);
}

std::string ArrowName(const CArrowheadCatalog& catalogue, int16_t kind)
{
    if (kind <= 0 || kind >= catalogue.GetCount())
        return "CLOSEDFILLED";
    return catalogue.GetKeyword(kind);
}

int16_t DxfColour(int16_t colour)
{
    if (colour == -2)
        return 0;
    if (colour == -1)
        return 256;
    return colour;
}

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

class Exporter {
public:
    Exporter(const CQVKCurves& curves, const DxfExportOptions& options) : m_curves(curves), m_options(options) {}

    bool Run(const std::filesystem::path& file_name)
    {
        m_dxf.Create();
        LineTypes();
        TextStyles();
        DimStyles();
        Layers();
        Blocks();
        if (!m_options.arrows_file.empty())
            m_dxf.MergeBlocksFromFile(m_options.arrows_file);
        m_dxf.SetCurrentBlock(0);
        for (int i = 0; i < m_curves.GetSize(); ++i)
            if (CCurve* c = m_curves.GetAt(i); c && !c->IsErased())
                Entity(*c);
        return m_dxf.SaveDxf(file_name);
    }

private:
    void LineTypes()
    {
        const CLinePatternTable* table = m_curves.GetLinePatternTable();
        const int n = table ? table->GetSize() : 0;
        m_pattern_handles.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const CLinePattern* p = table->GetAt(i);
            DxfLineTypeRecord lt;
            lt.name = p->name.empty() ? "FromOmbrix_Unnamed_" + std::to_string(i) : p->name;
            lt.description = p->description;
            const bool plain = p->symbols.empty();
            if (!p->solid && plain) {
                for (int k = 1; k < p->penSteps.GetSize() && k < kMaxPatternElements; ++k) {
                    const CPoint2D* e = p->penSteps.GetAt(k);
                    lt.dashes.push_back(e->flag ? e->x : -e->x);
                }
                lt.dash_count = static_cast<int16_t>(lt.dashes.size());
                lt.pattern_length = p->patternLength;
            }
            const DxfHandle h = m_dxf.AddLineType(lt);
            m_pattern_handles[static_cast<std::size_t>(i)] = h;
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
            st.generation = static_cast<uint8_t>((s->backwards ? 2 : 0) | (s->upsideDown ? 4 : 0));
            st.oblique = s->obliqueAngle * 180.0 * 0.3183098861837907;
            st.width_factor = s->widthFactor;
            st.height = st.last_height = s->height;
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
        std::set<std::string> taken;
        for (int i = 0; i < n; ++i)
            taken.insert(Upper(table->GetLayer(i)->name));
        m_layer_handles.assign(static_cast<std::size_t>(n), 0);
        m_layer_names.assign(static_cast<std::size_t>(n), std::string());
        for (int i = 0; i < n; ++i) {
            const CLayer* l = table->GetLayer(i);
            std::string name = l->name.empty() ? "FromOmbrix_Unnamed_" + std::to_string(i) : l->name;
            const std::string cleaned = DxfCleanLayerName(name);
            if (cleaned != name) {
                // The first free of cleaned, cleaned_1, ... among the
                // collection's names and those given so far; the collection
                // itself keeps its name.
                name = cleaned;
                for (int k = 1; taken.count(Upper(name)); ++k)
                    name = cleaned + "_" + std::to_string(k);
                taken.insert(Upper(name));
            }
            DxfLayerRecord rec;
            rec.name = name;
            rec.color = static_cast<int16_t>(l->colour);
            rec.line_weight = l->lineweight;
            rec.on = l->print;
            rec.line_type = l->linePattern >= -3 && l->linePattern <= -1 ? m_continuous : PatternHandle(l->linePattern);
            m_layer_handles[static_cast<std::size_t>(i)] = m_dxf.AddLayer(rec);
            m_layer_names[static_cast<std::size_t>(i)] = name;
        }
    }

    DxfHandle PatternHandle(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_pattern_handles.size()
                   ? m_pattern_handles[static_cast<std::size_t>(index)]
                   : 0;
    }

    void Blocks()
    {
        const CBlockTable* table = m_curves.GetBlockTable();
        for (int i = 0; table && i < table->GetSize(); ++i) {
            const CBlockDef* def = table->GetAt(i);
            if (!def || def->IsErased())
                continue;
            DxfBlockRecord rec;
            rec.name = DxfCleanBlockName(def->name);
            rec.second_name = def->text1;
            rec.base = {def->baseX, def->baseY, 0.0};
            rec.flags = !def->name.empty() && def->name[0] == '*' ? 1 : 0;
            rec.layer = m_layer_handles.empty() ? 0 : m_layer_handles[0];
            m_block = m_dxf.AddBlock(rec);
            m_dxf.SetCurrentBlock(m_block);
            for (int k = 0; def->entities && k < def->entities->GetSize(); ++k)
                if (CCurve* c = def->entities->GetAt(k); c && !c->IsErased())
                    Entity(*c);
        }
        m_block = 0;
        m_dxf.SetCurrentBlock(0);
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
                const double a0 = s.sweep >= 0 ? s.startAngle : s.startAngle + s.sweep;
                const double a1 = s.sweep >= 0 ? s.startAngle + s.sweep : s.startAngle;
                m_dxf.AddArc(s.cx, s.cy, s.radius, a0 * kRadToDeg, a1 * kRadToDeg);
            }
            return;
        }
        std::vector<DxfVertex> v;
        v.reserve(segments.size() + 1);
        for (const CSegment& s : segments)
            v.push_back({s.sx, s.sy, 0.0, s.arc ? std::tan(s.sweep / 4.0) : 0.0});
        v.push_back({segments.back().ex, segments.back().ey, 0.0, 0.0});
        m_dxf.AddPolyline(v, closed_flag ? 1 : 0, 0.0);
    }

    void Text(const CTextData& t)
    {
        if (!t.style.name.empty())
            m_dxf.SetCurrentTextStyle(t.style.name);
        const double height = t.style.height * kTextHeightToDxf;
        m_dxf.AddText(t.content, t.insertPoint.x, t.insertPoint.y, t.insertPoint.x, t.insertPoint.y, height,
                      DxfJustificationOfAlignment(t.alignment), t.angle * kRadToDeg,
                      t.style.widthFactor > 0 ? t.style.widthFactor : 1.0);
    }

    void Region(CCurve& c)
    {
        CPoint2D centre;
        if (!c.GetCentroid(centre)) {
            const CRect2D r = c.GetExtents();
            centre = CPoint2D((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        const DxfHandle previous = m_block;
        DxfHandle block = 0;
        if (m_options.blocks) {
            DxfBlockRecord rec;
            rec.name = m_dxf.MakeUniqueBlockName('R');
            rec.flags = 1;
            rec.base = {centre.x, centre.y, 0.0};
            rec.layer = m_current_layer;
            block = m_dxf.AddBlock(rec);
            if (block != 0) {
                m_block = block;
                m_dxf.SetCurrentBlock(block);
            }
        }
        Polyline(c, c.GetPath(1));
        for (int i = 0; i < GetIslandCount(c); ++i)
            if (CCurve* island = GetIsland(c, i))
                Polyline(*island, island->GetPath(1));
        if (block != 0) {
            m_block = previous;
            m_dxf.SetCurrentBlock(previous);
            m_dxf.AddInsert(block, centre.x, centre.y, 1.0, 1.0, 0.0);
        }
    }

    void Entity(CCurve& c)
    {
        // Layer by its name in the file, colour, weight and line type.
        const std::size_t li = static_cast<std::size_t>(c.layer);
        if (c.layer >= 0 && li < m_layer_names.size() && m_dxf.SetCurrentLayer(m_layer_names[li]))
            m_current_layer = m_layer_handles[li];
        m_dxf.SetCurrentColor(DxfColour(c.color));
        m_dxf.SetCurrentLineWeight(DxfWeight(c.lineweight));
        m_dxf.SetCurrentLineType(LineTypeName(c));
        switch (c.GetKind()) {
        case CurveKind::Line: {
            CPoint2D a, b;
            if (c.GetEndPoint(0, a) && c.GetEndPoint(1, b))
                m_dxf.AddLine(a.x, a.y, b.x, b.y);
            break;
        }
        case CurveKind::Arc:
        case CurveKind::Polyline: Polyline(c, c.GetPath(1)); break;
        case CurveKind::Circle: {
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
        default:
            // Multi-line texts, dimensions, leaders and inserts wait for their
            // kinds in the model; the rest has no DXF form.
            break;
        }
    }

    std::string LineTypeName(const CCurve& c) const
    {
        const CLinePatternTable* table = m_curves.GetLinePatternTable();
        int index = c.linePattern;
        if (index == -1) {
            // By layer: the layer's pattern stands in the LAYER entry already.
            return std::string();
        }
        const CLinePattern* p = table ? table->GetAt(index) : nullptr;
        if (!p || !p->symbols.empty() || PatternHandle(index) == 0)
            return m_continuous_name;
        const DxfLineTypeRecord* lt = DxfLineTypeByHandle(*m_dxf.Database(), PatternHandle(index));
        return lt ? lt->name : m_continuous_name;
    }

    const CQVKCurves& m_curves;
    const DxfExportOptions& m_options;
    CDxfDrawing m_dxf;
    std::vector<DxfHandle> m_pattern_handles;
    DxfHandle m_continuous = 0;
    std::string m_continuous_name;
    std::map<std::string, DxfHandle> m_text_styles;
    std::vector<DxfHandle> m_layer_handles;
    std::vector<std::string> m_layer_names;
    DxfHandle m_current_layer = 0;
    DxfHandle m_block = 0;
};

}  // namespace

std::filesystem::path DxfDefaultArrowsFile()
{
    return GetDataFolder() / "DimArrows.dxf";
}

std::string DxfCleanLayerName(const std::string& name)
{
    return Replace(name, "*|", " <>/\\:;?,=`");
}

std::string DxfCleanBlockName(const std::string& name)
{
    return Replace(name, "", " <>/\\:;?|,+'.");
}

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

DxfDimVariables DxfDimVariablesOf(const CDimensionStyle& s)
{
    static const CArrowheadCatalog catalogue;
    DxfDimVariables v;
    v.dimclrd = s.dimLineColour;
    v.strings[0] = PostOf(s.prefix, s.suffix);
    v.strings[1] = PostOf(s.altPrefix, s.altSuffix);
    v.strings[3] = ArrowName(catalogue, s.arrow1Kind);
    v.strings[4] = ArrowName(catalogue, s.arrow2Kind);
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
                              s.altFormat,
                              s.altTolerancePrecision,
                              s.angularFormat,
                              s.linearFormat,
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

bool DxfExportCurves(const CQVKCurves& curves, const std::filesystem::path& file_name, const DxfExportOptions& options)
{
    Exporter exporter(curves, options);
    return exporter.Run(file_name);
}

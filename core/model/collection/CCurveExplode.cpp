// Exploding one entity: polylines into lines and arcs, regions into their
// outline and island polylines, references into copies of what they show;
// curved single-piece kinds turn in place into polylines.

#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include "core/geometry/path/curve/PathEval.h"
#include "platform/base/Encoding.h"

#include <numbers>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The entity becomes a polyline of the given path in place (null: left
// cleared); its id, style, name and cutting attributes stay.
void BecomePolyline(CCurve& c, PathObj* newPath)
{
    c.Clear(false, false);
    c.kind = CurveKind::Polyline;
    c.path.reset(newPath);
}

}  // namespace

// A new entity of the target that carries the source's style, name and
// cutting attributes and nothing else yet.
CCurve* NewPiece(CQVKCurves& target, const CCurve& source)
{
    CCurve* piece = target.AddNewCurve(nullptr);
    piece->Copy(source);
    piece->Clear(false, false);
    return piece;
}

int PrimitivesToCurves(CCurve& c, CQVKCurves* target)
{
    if (target)
        c.GetPrimitives()->ToCurves(*target, c.color, c.layer, c.lineweight);
    return 1;
}

void AppendBoundaryPiece(CQVKCurves& target, const CCurve& region, const CCurve& boundary)
{
    CCurve* piece = NewPiece(target, region);
    piece->kind = CurveKind::Polyline;
    if (boundary.path)
        piece->path.reset(path_clone(boundary.path.get()));
    if (!boundary.GetSyncPoints().empty())
        piece->SyncPoints() = boundary.GetSyncPoints();
}

namespace {

// Every character exploded gets a number of its own, shared by the regions
// made from it; it only grows during a program run.
int32_t g_glyphCounter = 0;

std::string Utf8Of(char32_t ch)
{
    std::string out;
    AppendUtf8(out, ch);
    return out;
}

// A closed polyline through the contour's points.
void ContourPolyline(CCurve& c, const std::vector<CPoint2D>& contour)
{
    c.BeginPolyline(contour.front().x, contour.front().y);
    for (std::size_t i = 1; i < contour.size(); ++i)
        c.AddPoint(contour[i].x, contour[i].y);
    CPoint2D last;
    if (c.GetEndPoint(1, last) &&
        std::fabs(last.x - contour.front().x) + std::fabs(last.y - contour.front().y) > kModelGeomTolerance)
        c.AddPoint(contour.front().x, contour.front().y);
}

struct GlyphContour {
    std::vector<CPoint2D> points;
    double area = 0.0;
};

// The regions of one character: outer contours become regions, smallest first; each hole goes to the first, smallest
// outline that takes it, and holes no outline takes are dropped.
void ExplodeGlyph(const TextGlyphOutline& g, const CCurve& text, CQVKCurves& target)
{
    const int32_t number = ++g_glyphCounter;
    std::vector<GlyphContour> outer, holes;
    const bool several = g.contours.size() > 1;
    // Outer contours turn the way the glyph's largest contour turns, holes
    // the other way, whichever way the font draws its outlines.
    double largest = 0.0;
    for (double a : g.fontArea)
        if (std::fabs(a) > std::fabs(largest))
            largest = a;
    for (std::size_t i = 0; i < g.contours.size(); ++i) {
        if (g.contours[i].size() < 3)
            continue;
        const double area = i < g.fontArea.size() ? g.fontArea[i] : largest;
        (several && area * largest < 0.0 ? holes : outer).push_back({g.contours[i], std::fabs(area)});
    }
    const auto byArea = [](const GlyphContour& a, const GlyphContour& b) { return a.area < b.area; };
    std::stable_sort(outer.begin(), outer.end(), byArea);
    std::stable_sort(holes.begin(), holes.end(), byArea);
    for (std::size_t i = 0; i < outer.size(); ++i) {
        CCurve outline(-1);
        ContourPolyline(outline, outer[i].points);
        CCurve* region = target.AddNewCurve(nullptr);
        if (MakeRegion(*region, outline, false, false, false) == 0) {
            target.RemoveLastCurve();
            continue;
        }
        region->name = Utf8Of(g.character);
        region->CutAttributes().partTag = number;
        region->CutAttributes().w16 = outer.size() == 1 ? 0 : static_cast<int32_t>(i) + 1;
        for (auto h = holes.begin(); h != holes.end();) {
            CCurve island(-1);
            ContourPolyline(island, h->points);
            if (AddIsland(*region, island, true, false, false) != 0)
                h = holes.erase(h);
            else
                ++h;
        }
        region->SetColor(text.color);
        SetFillColor(*region, text.color);
        region->layer = text.layer;
    }
}

// A letter spacing this near 1 is the font's own.
constexpr double kLetterSpacingUnchanged = 1e-9;

}  // namespace

// Texts become filled regions of their letters as drawn: 1 when the text
// had a layout to take them from.
int ExplodeText(CCurve& c, CQVKCurves* target)
{
    std::vector<TextGlyphOutline> glyphs = GetTextGlyphOutlines(c);
    if (glyphs.empty() && c.GetKind() == CurveKind::MultilineText)
        return 0;
    // Letters spaced wider or closer than the font sets them: each moves away
    // from the first letter by the factor's share of its distance from it.
    const double spread = c.GetCutAttributes().letterSpacing - 1.0;
    if (std::fabs(spread) > kLetterSpacingUnchanged && !glyphs.empty()) {
        const CPoint2D first = glyphs.front().position;
        for (TextGlyphOutline& g : glyphs) {
            const double dx = spread * (g.position.x - first.x), dy = spread * (g.position.y - first.y);
            g.position = CPoint2D(g.position.x + dx, g.position.y + dy);
            for (auto& contour : g.contours)
                for (CPoint2D& p : contour)
                    p = CPoint2D(p.x + dx, p.y + dy);
        }
    }
    if (target)
        for (const TextGlyphOutline& g : glyphs)
            ExplodeGlyph(g, c, *target);
    return 1;
}

bool CKindCollectionOps::CanExplode(const CCurve&) const
{
    return false;
}

bool CanExplode(const CCurve& c)
{
    return GetKindCollectionOps(c.kind).CanExplode(c);
}

int CKindCollectionOps::Explode(CCurve&, CQVKCurves*, CUndoStep*, int) const
{
    return 0;
}

int ExplodeDrawnPathInPlace(CCurve& c, CUndoStep* step, int expectedCount)
{
    PathObj* drawn = c.GetPath();
    if (!drawn)
        return 0;
    if (step)
        step->RecordCurve(&c, expectedCount);
    BecomePolyline(c, path_clone(drawn));
    return 0;
}

// Arcs and circles become the polyline of their path, curved kinds the
// polyline they are drawn with; both in place, recorded for undo first.
int ExplodeArcInPlace(CCurve& c, CUndoStep* step, int expectedCount)
{
    PathObj* p = c.GetPath(1);
    if (!p)
        return 0;
    if (step)
        step->RecordCurve(&c, expectedCount);
    BecomePolyline(c, PathToPolylinePath(p, ModelLengthTolerance()));
    return 0;
}

// Inserts explode beside their records (BlockInsert.cpp).

int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount)
{
    return GetKindCollectionOps(c.kind).Explode(c, target, step, expectedCount);
}

bool CKindCollectionOps::ConvertToPolylines(CCurve&, CQVKCurves&) const
{
    return false;
}

// Curved kinds become their drawn polyline with arcs fitted back in.
bool ConvertFittingArcs(CCurve& c, CQVKCurves& target)
{
    CCurve* made = target.AddNewCurve(nullptr);
    made->Copy(c);
    Explode(*made, nullptr, nullptr, 1);
    FitArcs(*made, ModelLengthTolerance());
    return true;
}

bool ConvertText(CCurve& c, CQVKCurves& target)
{
    CCurve temporary(-1);
    temporary.Copy(c);
    return Explode(temporary, &target, nullptr, 1) != 0;
}

bool CCurve::ConvertToPolylines(CQVKCurves& target)
{
    return GetKindCollectionOps(kind).ConvertToPolylines(*this, target);
}

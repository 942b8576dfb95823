// The general affine transform of single entities: which kinds follow
// directly, which change kind, how a polyline with arcs is split into the
// collection and how a text's flags follow a reflection.

#include "EntityShapes.h"

#include "core/model/entities/CCurveRecords.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/collection/UndoHistory.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace entity_test;

namespace {

// Index 0 asks for the start and 1 for the end, read from path 0. A failed query fails the test
// through EXPECT but does not stop it, since ASSERT cannot be used in a function that returns a
// value.
CPoint2D EndOf(CCurve& c, int which)
{
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(which, p, c.GetPath(0)));
    return p;
}

// Distance of the point from the ellipse of the entity's main path, measured
// along the ellipse's own equation (1 on the curve).
double EllipseLevel(CCurve& c, const CPoint2D& p)
{
    // The centre, half axes and rotation come from the path itself, so a result is judged by its
    // geometry and not by the values kept in its record.
    PathPoint centre{};
    double a = 0, b = 0, rot = 0;
    EXPECT_TRUE(path_curve_query(c.GetPath(1), &centre, &a, &b, &rot));
    // Turning the offset back by rot puts it in the ellipse's own axes, where each part is divided
    // by its half axis. With centre (2, 1) and a = b = 4, the point (6, 1) gives 1 + 0 = 1, and
    // (10, 1) gives 4: the result is a squared ratio, not a length.
    const double ux = p.x - centre.x, uy = p.y - centre.y;
    const double along = (ux * std::cos(rot) + uy * std::sin(rot)) / a;
    const double across = (-ux * std::sin(rot) + uy * std::cos(rot)) / b;
    return along * along + across * across;
}

// The two tolerances have different units. The ellipse level is relative: on a radius of 4 a
// deviation of 1e-9 is an offset of about 2e-9. The other kinds are compared by a plain distance
// in drawing units.
bool IsOnEntity(CCurve& c, const CPoint2D& p)
{
    if (c.GetKind() == CurveKind::Ellipse || c.GetKind() == CurveKind::EllipticalArc)
        return std::fabs(EllipseLevel(c, p) - 1.0) < 1e-9;
    return c.DistanceToPath(p.x, p.y) < 1e-7;
}

// A shear is not a similarity, so circles turn into true ellipses under it. The tests below use it
// wherever an entity has to change kind, be split or lose its arcs.
CTransform2D ShearX(double angle)
{
    CTransform2D t;
    t.Shear(0.0, angle);
    return t;
}

// The pivot lies off the origin, so the matrix carries a translation as well as a turn, and code
// that dropped either part would miss the expected points.
CTransform2D Rotation(double angle)
{
    CTransform2D t;
    t.RotateAbout(CPoint2D(1.0, 2.0), angle);
    return t;
}

// Only (3, -1) stays in place. With f = 2 the origin goes to (3 - 6, -1 + 2) = (-3, 1), so
// positions change along with sizes.
CTransform2D Uniform(double f)
{
    CTransform2D t;
    t.ScaleAbout(CPoint2D(3.0, -1.0), f, f);
    return t;
}

// The axis is the y axis: (5, 1) goes to (-5, 1). Orientation is reversed, which swaps the ends of
// a counter-clockwise arc.
CTransform2D MirrorLeftRight()
{
    CTransform2D t;
    t.MirrorAbout(CPoint2D(0.0, 0.0), CPoint2D(0.0, 1.0));
    return t;
}

// The axis is the x axis: (5, 1) goes to (5, -1). For text this is the reflection that ends in the
// upside-down flag instead of the backwards one.
CTransform2D MirrorTopBottom()
{
    CTransform2D t;
    t.MirrorAbout(CPoint2D(0.0, 0.0), CPoint2D(1.0, 0.0));
    return t;
}

// Each case maps a few points of the source by hand and checks that they lie on the transformed
// entity, so the test does not depend on how the result is stored.
TEST(EntityAffine, CirclesAndArcsChangeKindWhereTheyCannotFollow)
{
    struct Case {
        const char* name;
        bool arc;
        CTransform2D t;
        int16_t kind;
    };
    // Being still round is not enough to keep the kind: a turned circle is expected as an ellipse
    // with equal axes, and only the uniform scales leave a circle or an arc what it was.
    const std::vector<Case> cases = {
        {"circle sheared", false, ShearX(0.5), CurveKind::Ellipse},
        {"circle scaled uniformly", false, Uniform(2.0), CurveKind::Circle},
        {"circle turned", false, Rotation(0.7), CurveKind::Ellipse},
        {"arc turned a quarter", true, Rotation(kPi / 2), CurveKind::EllipticalArc},
        {"arc sheared", true, ShearX(0.4), CurveKind::EllipticalArc},
        {"arc mirrored", true, MirrorLeftRight(), CurveKind::EllipticalArc},
        {"arc scaled uniformly", true, Uniform(3.0), CurveKind::Arc},
    };
    for (const Case& c : cases) {
        auto e = c.arc ? Arc(2, 1, 4, 0.3, 1.2) : Circle(2, 1, 4);
        // Points of the source and their images must lie on the result.
        std::vector<CPoint2D> probes;
        // The arc starts at 0.3 and sweeps 1.2, so it ends at 1.5 and all three angles lie inside
        // it. A probe outside that range would have no image on the arc, which is what the
        // condition guards against.
        for (double a : {0.4, 0.9, 1.4})
            if (!c.arc || (a > 0.3 && a < 1.5))
                probes.emplace_back(2 + 4 * std::cos(a), 1 + 4 * std::sin(a));
        // The ends have to be read before ApplyTransform, which changes the entity in place. They
        // are then mapped together with the centre to give the expected positions.
        CPoint2D s = EndOf(*e, 0), f = EndOf(*e, 1);
        CPoint2D centre(2, 1);
        for (CPoint2D* p : {&s, &f, &centre})
            c.t.TransformXY(*p);
        ASSERT_TRUE(e->ApplyTransform(c.t, nullptr)) << c.name;
        EXPECT_EQ(e->GetKind(), c.kind) << c.name;
        EXPECT_EQ(e->IsGeometryChanged(), 1) << c.name;
        for (CPoint2D p : probes) {
            c.t.TransformXY(p);
            EXPECT_TRUE(IsOnEntity(*e, p)) << c.name;
        }
        if (c.kind == CurveKind::Ellipse || c.kind == CurveKind::EllipticalArc) {
            PathPoint pc{};
            double a = 0, b = 0, rot = 0;
            ASSERT_TRUE(path_curve_query(e->GetPath(1), &pc, &a, &b, &rot)) << c.name;
            EXPECT_NEAR(pc.x, centre.x, 1e-9) << c.name;
            EXPECT_NEAR(pc.y, centre.y, 1e-9) << c.name;
            // Turning and mirroring keep lengths, so both half axes must still be 4, while a shear
            // changes them. The choice is made by the words in the case name: a renamed case can
            // lose this check without any failure.
            if (std::string(c.name).find("turned") != std::string::npos ||
                std::string(c.name).find("mirrored") != std::string::npos) {
                EXPECT_NEAR(a, 4, 1e-9) << c.name;
                EXPECT_NEAR(b, 4, 1e-9) << c.name;
            }
        }
        if (c.arc) {
            // The elliptical arc runs counter-clockwise: under a reflection its
            // start is the image of the source's end.
            const bool flips = !c.t.KeepsOrientation();
            // Only the mirrored case flips. The source runs from 0.3 to 1.5; a left-right mirror
            // sends these angles to about 2.84 and 1.64, so the counter-clockwise result starts at
            // 1.64, the image of the old end.
            const CPoint2D ns = EndOf(*e, 0), nf = EndOf(*e, 1);
            EXPECT_NEAR(ns.x, flips ? f.x : s.x, 1e-7) << c.name;
            EXPECT_NEAR(ns.y, flips ? f.y : s.y, 1e-7) << c.name;
            EXPECT_NEAR(nf.x, flips ? s.x : f.x, 1e-7) << c.name;
            EXPECT_NEAR(nf.y, flips ? s.y : f.y, 1e-7) << c.name;
        }
    }
}

// The width is twice the radius: 6 before the scale and 12 after it. The scale's fixed point is
// not the circle's centre, but moving the circle does not alter its width.
TEST(EntityAffine, UniformScaleOfACircleDoublesItsRadius)
{
    auto c = Circle(1, 1, 3);
    ASSERT_TRUE(c->ApplyTransform(Uniform(2.0), nullptr));
    ASSERT_EQ(c->GetKind(), CurveKind::Circle);
    EXPECT_NEAR(c->GetExtents().Width(), 12, 1e-9);
}

TEST(EntityAffine, SmartShapeKeepsItsKindOnlyUnderAxisKeepingScales)
{
    struct Case {
        const char* name;
        CTransform2D t;
        int16_t kind;
        // A positive value is the expected width, here 4 * 2 = 8. A negative one marks the cases
        // that end as a polyline, where the width is not compared and the shape's record must be
        // gone.
        double width;
    };
    const std::vector<Case> cases = {
        {"uniform scale", Uniform(2.0), CurveKind::SmartShape, 8.0},
        {"rotation", Rotation(0.5), CurveKind::Polyline, -1.0},
        {"shear", ShearX(0.3), CurveKind::Polyline, -1.0},
    };
    for (const Case& c : cases) {
        CQVKCurves curves;
        CCurve* shape = curves.AddNewCurve(nullptr);
        ASSERT_TRUE(shape->MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0, 0));
        ASSERT_TRUE(shape->ApplyTransform(c.t, &curves)) << c.name;
        EXPECT_EQ(shape->GetKind(), c.kind) << c.name;
        if (c.width > 0) {
            EXPECT_NEAR(shape->GetExtents().Width(), c.width, 1e-9) << c.name;
        } else {
            EXPECT_EQ(shape->GetRecord(), nullptr) << c.name;
        }
    }
}

// Two straight segments, an arc and one more straight segment.
std::unique_ptr<CCurve> LineLineArcLine()
{
    // The arc has centre (15, 5) and radius 5. It starts at angle pi, which is (10, 5), and sweeps
    // by -pi, clockwise over the top (15, 10), to (20, 5). The vertex before it must be that start
    // point.
    auto c = Polyline({{0, 0}, {10, 0}, {10, 5}});
    c->AddArc(15, 5, 5, kPi, -kPi, -1, false);
    c->AddPoint(20, 0);
    return c;
}

TEST(EntityAffine, ShearedPolylineWithAnArcSplitsIntoTheCollection)
{
    CQVKCurves curves;
    // This pointer is used again after the split has added three entities, so the test relies on
    // the collection leaving its entities at their addresses while it grows.
    CCurve* source = curves.AddNewCurve(nullptr);
    source->Copy(*LineLineArcLine());
    source->color = 3;
    source->layer = 0;
    ASSERT_EQ(SegmentCount(*source), 4);
    const int before = curves.GetSize();
    const CTransform2D shear = ShearX(0.5);
    ASSERT_TRUE(source->ApplyTransform(shear, &curves));
    // The two leading lines stay together as one polyline, the arc becomes a piece of its own and
    // the last line another. The pieces are appended in path order, and the source keeps its slot,
    // only marked as erased.
    ASSERT_EQ(curves.GetSize(), before + 3);
    const int16_t kinds[] = {CurveKind::Polyline, CurveKind::EllipticalArc, CurveKind::Polyline};
    for (int i = 0; i < 3; ++i) {
        CCurve* piece = curves.GetAt(before + i);
        EXPECT_EQ(piece->GetKind(), kinds[i]) << i;
        EXPECT_EQ(piece->color, 3) << i;
        EXPECT_FALSE(piece->IsErased()) << i;
    }
    EXPECT_TRUE(source->IsErased());
    // The pieces join where the images of the source's vertices lie.
    CPoint2D corner(10, 5), top(15, 10), end(20, 0);
    for (CPoint2D* p : {&corner, &top, &end})
        shear.TransformXY(*p);
    CCurve* first = curves.GetAt(before);
    CCurve* arc = curves.GetAt(before + 1);
    CCurve* last = curves.GetAt(before + 2);
    // The join is checked against mapped source vertices, not against the neighbouring piece, so
    // pieces that met each other in the wrong place would still fail.
    EXPECT_NEAR(EndOf(*first, 1).x, corner.x, 1e-9);
    EXPECT_NEAR(EndOf(*first, 1).y, corner.y, 1e-9);
    EXPECT_TRUE(IsOnEntity(*arc, top));
    EXPECT_NEAR(EndOf(*last, 1).x, end.x, 1e-9);
    EXPECT_NEAR(EndOf(*last, 1).y, end.y, 1e-9);
}

// The front of the id list is looked at after both changes: first it is the split source, then the
// circle. A newly recorded entity therefore goes ahead of those the step already holds.
TEST(EntityAffine, UndoStepRecordsTheSourceBeforeTheSplit)
{
    CQVKCurves curves;
    CCurve* source = curves.AddNewCurve(nullptr);
    source->Copy(*LineLineArcLine());
    CUndoStep step;
    step.serial = 7;
    ASSERT_TRUE(source->ApplyTransform(ShearX(0.5), &curves, &step, 1));
    ASSERT_FALSE(step.curveIds.empty());
    EXPECT_EQ(step.curveIds.front(), source->id);
    EXPECT_TRUE(source->IsErased());
    // A whole-entity change records the entity too.
    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(0, 0, 1);
    ASSERT_TRUE(circle->ApplyTransform(ShearX(0.5), &curves, &step, 1));
    EXPECT_EQ(step.curveIds.front(), circle->id);
}

// A polyline cannot hold an elliptical arc, so this shear needs somewhere to put the pieces. The
// refusal must come before any vertex is touched, or the caller is left with a half-changed
// entity.
TEST(EntityAffine, SplitWithoutACollectionIsRefusedAndTheEntityStays)
{
    auto c = LineLineArcLine();
    const std::vector<PathVertex> before = PolylineVertexList(c->GetPath(1));
    EXPECT_FALSE(c->ApplyTransform(ShearX(0.5), nullptr));
    EXPECT_EQ(c->GetKind(), CurveKind::Polyline);
    EXPECT_FALSE(c->IsErased());
    const std::vector<PathVertex> after = PolylineVertexList(c->GetPath(1));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Exact equality is meant here: a vertex moved and then moved back would differ by a
        // rounding step.
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(after[i].y, before[i].y);
        EXPECT_EQ(after[i].bulge, before[i].bulge);
    }
    // An all-straight polyline needs no collection; a similarity keeps the arc.
    auto straight = Square(0, 0, 2);
    EXPECT_TRUE(straight->ApplyTransform(ShearX(0.5), nullptr));
    EXPECT_TRUE(c->ApplyTransform(Uniform(2.0), nullptr));
    EXPECT_EQ(SegmentCount(*c), 4);
}

TEST(EntityAffine, RegionsKeepTheirArcsWhereTheTransformKeepsCircles)
{
    struct Case {
        const char* name;
        CTransform2D t;
        bool arcs;
    };
    const std::vector<Case> cases = {
        {"rotation", Rotation(0.7), true},
        {"uniform scale", Uniform(2.0), true},
        {"mirror", MirrorLeftRight(), true},
        {"shear", ShearX(0.5), false},
    };
    for (const Case& c : cases) {
        // A 20 x 10 outline whose top is a half circle, with a square island.
        auto outline = Polyline({{0, 0}, {20, 0}, {20, 10}});
        // The arc runs from (20, 10) over the top to (0, 10). The outline's area is 20 * 10 + pi *
        // 100 / 2, about 357.08.
        outline->AddArc(10, 10, 10, 0, kPi, 1, false);
        outline->AddPoint(0, 0);
        auto r = std::make_unique<CCurve>(1);
        ASSERT_EQ(MakeRegion(*r, *outline, true, false, false), 1) << c.name;
        auto island = Square(5, 2, 3);
        ASSERT_EQ(AddIsland(*r, *island, true, false, false), 1) << c.name;
        // The area is taken before the transform because the region is changed in place and there
        // is no second copy to measure.
        const double area = GetArea(*r);
        ASSERT_TRUE(r->ApplyTransform(c.t, nullptr)) << c.name;
        ASSERT_EQ(r->GetKind(), CurveKind::Region) << c.name;
        // A sheared region stays a region, unlike a polyline with arcs: its boundary becomes all
        // straight instead of being split into pieces.
        EXPECT_EQ(!IsPolylineAllStraight(*r, r->GetPath(1)), c.arcs) << c.name;
        // Areas grow by the determinant's size: 4 for the scale by 2, and 1 for the mirror, whose
        // determinant is -1, hence fabs. The tolerance of a thousandth leaves room for chords that
        // stand in for arcs.
        EXPECT_NEAR(GetArea(*r), area * std::fabs(c.t.Determinant()), 1e-3 * area) << c.name;
        // A corner of the island is followed on its own, since the area alone would not show an
        // island left behind at its old place.
        CPoint2D corner(5, 2);
        c.t.TransformXY(corner);
        EXPECT_LT(GetIsland(*r, 0)->DistanceToPath(corner.x, corner.y), 1e-9) << c.name;
    }
}

void MakeTextEntity(CCurve& c, double angle)
{
    // Clear comes first so that nothing of an earlier shape remains. Kind and record are then set
    // as a pair, since code that sees the text kind expects text data in the record.
    c.Clear(false, false);
    c.kind = CurveKind::Text;
    auto td = std::make_unique<CTextData>();
    td->content = "AB";
    td->insertPoint = CPoint2D(5, 1);
    td->angle = angle;
    td->width = 4.0;
    td->alignment = 2;
    td->style.height = 2.5f;
    // The entity owns the data from here on; td is empty after the move and must not be used.
    c.record = std::move(td);
}

TEST(EntityAffine, MirroredTextFlipsItsFlags)
{
    struct Case {
        const char* name;
        CTransform2D t;
        double angle;
        int backwards;
        int upsideDown;
    };
    // A left-right mirror sends the reading direction of unturned text from 0 to pi. Flagged as
    // backwards, it can keep angle 0 instead; text turned by 0.5 likewise needs -0.5 and not pi -
    // 0.5.
    const std::vector<Case> cases = {
        {"left-right", MirrorLeftRight(), 0.0, 1, 0},
        {"left-right, turned text", MirrorLeftRight(), 0.5, 1, 0},
        {"top-bottom", MirrorTopBottom(), 0.0, 0, 1},
        {"quarter turn", Rotation(kPi / 2), 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        CCurve text(1);
        MakeTextEntity(text, c.angle);
        ASSERT_TRUE(text.ApplyTransform(c.t, nullptr)) << c.name;
        const CTextData* d = text.GetTextData();
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->style.backwards, c.backwards) << c.name;
        EXPECT_EQ(d->style.upsideDown, c.upsideDown) << c.name;
        // The flags take up the reflection so that the angle can stay within a quarter turn either
        // way. The quarter-turn case lands right on that limit, so the small slack is needed for
        // rounding.
        EXPECT_LE(std::fabs(d->angle), kPi / 2 + 1e-7) << c.name;
        EXPECT_NEAR(d->style.height, 2.5, 1e-6) << c.name;
        CPoint2D at(5, 1);
        c.t.TransformXY(at);
        EXPECT_NEAR(d->insertPoint.x, at.x, 1e-9) << c.name;
        EXPECT_NEAR(d->insertPoint.y, at.y, 1e-9) << c.name;
    }
}

// Any affine map takes straight lines to straight lines, so two mapped points settle the result.
// For the unbounded kinds these are the defining points, which GetEndPoint returns as it does for
// a segment.
TEST(EntityAffine, LinesKeepTheirKindAndMapTheirEnds)
{
    for (int16_t kind : {CurveKind::Line, CurveKind::ConstructionLine, CurveKind::Ray}) {
        CCurve c(1);
        c.MakeSegment(CPoint2D(1, 1), CPoint2D(3, 2), kind);
        const CTransform2D t = ShearX(0.6);
        ASSERT_TRUE(c.ApplyTransform(t, nullptr));
        EXPECT_EQ(c.GetKind(), kind);
        CPoint2D a(1, 1), b(3, 2);
        t.TransformXY(a);
        t.TransformXY(b);
        CPoint2D s, e;
        ASSERT_TRUE(c.GetEndPoint(0, s, c.GetPath(1)));
        ASSERT_TRUE(c.GetEndPoint(1, e, c.GetPath(1)));
        EXPECT_NEAR(s.x, a.x, 1e-9);
        EXPECT_NEAR(s.y, a.y, 1e-9);
        EXPECT_NEAR(e.x, b.x, 1e-9);
        EXPECT_NEAR(e.y, b.y, 1e-9);
    }
}

}  // namespace

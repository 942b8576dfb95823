// What a dimension takes from the entity it measures, over every kind code:
// the anchor points, the definition points of a linear dimension, the circle
// of a radial one, the segments of arc-length and angular ones. Each kind
// gives these answers through its dimension operations; a kind whose object
// forgets one, or a code that gains one by mistake, shows here. The entities
// with answers are small fixtures; every other code is asked about a line
// that carries the code, which must get the "none" answers.

#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimAngularLayout.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/annotation/KindDimensionOps.h"
#include "core/model/kinds/line/LineKindDimension.h"
#include "EntityShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace entity_test;

// The probed segment and anchor numbers: below the first, every segment of
// the fixtures (the region's island included) and past the last.
constexpr int kFirstProbe = -1;
constexpr int kLastProbe = 9;

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::round(v * 1e6) / 1e6 + 0.0);
    return text;
}

std::string Pt(const CPoint2D& p)
{
    return "(" + Num(p.x) + "," + Num(p.y) + ")";
}

// The probes' answers in order, a run of equal ones written once with its
// length ("a*3").
std::string Joined(const std::vector<std::string>& answers, const char* separator = " ")
{
    std::string out;
    for (size_t i = 0; i < answers.size();) {
        size_t j = i;
        while (j < answers.size() && answers[j] == answers[i])
            ++j;
        out += (i ? separator : "") + answers[i] + (j - i > 1 ? "*" + std::to_string(j - i) : "");
        i = j;
    }
    return out;
}

std::string Anchors(CCurve& e, bool ordinate)
{
    const int n = GetDimAnchorCount(e, ordinate);
    std::string out = std::to_string(n) + ":";
    for (int i = kFirstProbe; i <= n; ++i) {
        const auto p = GetDimAnchorPoint(e, i, ordinate);
        out += " " + (p ? Pt(*p) : std::string("-"));
    }
    return out;
}

// The outputs start from marks, so that what a refusal writes shows too.
std::string LinearDefPoints(CCurve& e, int segment, const CPoint2D& pick, int16_t orientation)
{
    double angle = 0.25;
    CPoint2D p1(-99, -99), p2(-99, -99);
    int i1 = -9, i2 = -9;
    const bool ok = GetLinearDimDefPoints(e, segment, pick, angle, orientation, p1, p2, i1, i2);
    return std::string(ok ? "ok " : "no ") + Pt(p1) + " " + Pt(p2) + " " + std::to_string(i1) + " " +
           std::to_string(i2) + " a=" + Num(angle);
}

std::string Linear(CCurve& e)
{
    using namespace LinearOrientation;
    std::vector<std::string> out;
    for (int segment = kFirstProbe; segment <= 2; ++segment)
        out.push_back(LinearDefPoints(e, segment, CPoint2D(1, 2), Automatic));
    for (const int16_t orientation : {Horizontal, Vertical, Aligned, Rotated})
        out.push_back(LinearDefPoints(e, 0, CPoint2D(1, 2), orientation));
    return Joined(out, " | ");
}

std::string Radial(CCurve& e)
{
    std::vector<std::string> out;
    for (int i = kFirstProbe; i <= kLastProbe; ++i) {
        double r = -1.0;
        CPoint2D centre(-99, -99);
        const bool circle = GetCircleForRadialDim(e, i, r, centre);
        out.push_back(std::string(CanTakeRadialDim(e, i) ? "y" : "n") + (circle ? "c" + Num(r) + Pt(centre) : ""));
    }
    return Joined(out);
}

std::string ArcLength(CCurve& e)
{
    std::string out;
    for (int i = kFirstProbe; i <= kLastProbe; ++i)
        out += std::to_string(CanTakeArcLengthDim(e, i));
    return out;
}

std::string Segments(CCurve& e)
{
    std::vector<std::string> out;
    for (int i = kFirstProbe; i <= kLastProbe; ++i) {
        CSegment s;
        if (!arcdim::SegmentAt(e, i, s))
            out.push_back("-");
        else
            out.push_back(Pt(CPoint2D(s.sx, s.sy)) + Pt(CPoint2D(s.ex, s.ey)) + (s.arc ? "a" : ""));
    }
    return Joined(out);
}

std::string Angular(CCurve& e)
{
    std::vector<std::string> out;
    for (int i = kFirstProbe; i <= kLastProbe; ++i) {
        int isArc = -1;
        double direction = -9.0;
        const int takes = CanTakeAngularDim(e, i, &isArc, &direction);
        std::string answer = std::to_string(takes) + "/" + std::to_string(isArc) + "/" + Num(direction);
        CPoint2D a(-99, -99), b(-99, -99);
        if (GetLineForAngularDim(e, i, a, b))
            answer += " L" + Pt(a) + Pt(b);
        CPoint2D c(-99, -99), d(-99, -99);
        if (GetAngularDimLineEnds(e, c, d, i))
            answer += " E" + Pt(c) + Pt(d);
        out.push_back(answer);
    }
    return "count " + std::to_string(GetAngularDimLineCount(e)) + ": " + Joined(out, ", ");
}

// Every answer of the entity, one line per question.
std::map<std::string, std::string> AnswersOf(CCurve& e)
{
    return {
        {"anchors", Anchors(e, false)}, {"ordinate anchors", Anchors(e, true)}, {"linear", Linear(e)},
        {"radial", Radial(e)},          {"arc length", ArcLength(e)},           {"segments", Segments(e)},
        {"angular", Angular(e)},
    };
}

std::unique_ptr<CCurve> Segment(int16_t kind, double x0, double y0, double x1, double y1)
{
    auto c = std::make_unique<CCurve>(1);
    c->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), kind);
    return c;
}

// Two straight pieces around a half circle: (0,0) (10,0), arc up to (10,10), (0,10).
std::unique_ptr<CCurve> PolylineWithArc(bool closed)
{
    auto c = Polyline({{0, 0}, {10, 0}});
    c->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);
    c->AddPoint(0, 10);
    if (closed)
        c->AddPoint(0, 0);
    return c;
}

// The fixture of each kind that has answers.
std::map<int16_t, std::unique_ptr<CCurve>> Fixtures()
{
    namespace K = CurveKind;
    std::map<int16_t, std::unique_ptr<CCurve>> out;
    out[K::Line] = Line(0, 0, 10, 0);
    out[K::ConstructionLine] = Segment(K::ConstructionLine, 1, 1, 4, 5);
    out[K::Ray] = Segment(K::Ray, 2, 0, 2, 6);
    out[K::Arc] = Arc(1, 1, 4, 0, kPi / 2);
    out[K::Circle] = Circle(3, 4, 2);
    out[K::Polyline] = PolylineWithArc(false);
    out[K::Ellipse] = std::make_unique<CCurve>(1);
    out[K::Ellipse]->MakeEllipse(0, 0, 10, 5, 0);
    out[K::EllipticalArc] = std::make_unique<CCurve>(1);
    out[K::EllipticalArc]->MakeEllipticalArc(2, 1, 4, 2, 0.0, 0.5, 2.0, true, true);
    const auto outline = PolylineWithArc(true);
    const auto island = Square(3, 3, 2);
    out[K::Region] = RegionOf(*outline, {island.get()});
    return out;
}

struct Expected {
    int16_t kind;
    const char* question;
    const char* answer;
};

// The answers that differ from those of a code without any. Probes run from
// segment (or anchor) -1 up; "takes/isArc/direction" for angular dimensions
// with L the segment's line and E the line's ends, "y"/"n" and the circle
// (radius, centre) for radial ones, the refused outputs' marks as they stay.
const std::vector<Expected>& ExpectedAnswers()
{
    namespace K = CurveKind;
    static const std::vector<Expected> table = {
        {K::Line, "anchors", "3: - (0,0) (10,0) (5,0) -"},
        {K::Line, "angular", "count 1: 1/0/0 L(0,0)(10,0) E(0,0)(10,0)*11"},
        {K::Line, "linear", "ok (0,0) (10,0) 0 1 a=0.25*8"},
        {K::Line, "ordinate anchors", "3: - (0,0) (10,0) (5,0) -"},
        {K::ConstructionLine, "angular",
         "count 0: 1/0/0.927295 L(-1199,-1599)(1201,1601) E(-1199,-1599)(1201,1601)*11"},
        {K::Ray, "angular", "count 0: 1/0/1.5708 L(2,0)(2,2000) E(2,0)(2,2000)*11"},
        {K::Arc, "anchors", "3: - (5,1) (1,5) (1,1) -"},
        {K::Arc, "angular", "count 0: 1/1/0, 1/1/0 L(5,1)(1,5), 1/1/0*9"},
        {K::Arc, "arc length", "11111111111"},
        {K::Arc, "linear", "ok (5,1) (1,5) 0 1 a=0.25*8"},
        {K::Arc, "ordinate anchors", "3: - (5,1) (1,5) (1,1) -"},
        {K::Arc, "radial", "yc4(1,1)*11"},
        {K::Arc, "segments", "- (5,1)(1,5)a -*9"},
        {K::Circle, "anchors", "5: - (5,4) (3,6) (1,4) (3,2) (3,4) -"},
        {K::Circle, "linear",
         "no (3,2) (3,6) 3 1 a=1.8208*4 | no (1,4) (5,4) 2 0 a=0 | no (3,2) (3,6) 3 1 a=1.5708*2 | no (3,2) (3,6) 3 1 "
         "a=0.25"},
        {K::Circle, "ordinate anchors", "1: - (3,4) -"},
        {K::Circle, "radial", "yc2(3,4)*11"},
        {K::Polyline, "anchors", "4: - (0,0) (10,0) (10,10) (0,10) -"},
        {K::Polyline, "angular",
         "count 3: 1/-1/-9, 1/0/0 L(0,0)(10,0) E(0,0)(10,0), 1/1/1.5708 L(10,0)(10,10) E(10,0)(10,10), 1/0/3.14159 "
         "L(10,10)(0,10) E(10,10)(0,10), 0/-1/-9*7"},
        {K::Polyline, "arc length", "10100000000"},
        {K::Polyline, "linear",
         "no (-99,-99) (-99,-99) -9 -9 a=0.25 | ok (0,0) (10,0) 0 1 a=0.25 | ok (10,0) (10,10) 1 2 a=0.25 | ok (10,10) "
         "(0,10) 2 3 a=0.25 | ok (0,0) (10,0) 0 1 a=0.25*4"},
        {K::Polyline, "ordinate anchors", "4: - (0,0) (10,0) (10,10) (0,10) -"},
        {K::Polyline, "radial", "y n yc5(10,5) n*8"},
        {K::Polyline, "segments", "- (0,0)(10,0) (10,0)(10,10)a (10,10)(0,10) -*7"},
        {K::Ellipse, "anchors", "5: - (10,0) (0,5) (-10,0) (0,-5) (0,0) -"},
        {K::Ellipse, "ordinate anchors", "1: - (0,0) -"},
        {K::EllipticalArc, "anchors", "3: - (5.51033,1.95885) (0.335413,2.8186) (2,1) -"},
        {K::EllipticalArc, "linear", "ok (5.51033,1.95885) (0.335413,2.8186) 0 1 a=0.25*8"},
        {K::EllipticalArc, "ordinate anchors", "3: - (5.51033,1.95885) (0.335413,2.8186) (2,1) -"},
        {K::Region, "anchors", "10: - (0,0) (10,0) (10,10) (0,10) (0,0) (5,3) (5,5) (3,5) (3,3) - -"},
        {K::Region, "angular",
         "count 8: 1/-1/-9, 1/0/0 L(0,0)(10,0) E(0,0)(10,0), 1/1/1.5708 L(10,0)(10,10) E(10,0)(10,10), 1/0/3.14159 "
         "L(10,10)(0,10) E(10,10)(0,10), 1/0/-1.5708 L(0,10)(0,0) E(0,10)(0,0), 1/0/0 L(3,3)(5,3) E(3,3)(5,3), "
         "1/0/1.5708 L(5,3)(5,5) E(5,3)(5,5), 1/0/3.14159 L(5,5)(3,5) E(5,5)(3,5), 1/0/-1.5708 L(3,5)(3,3) "
         "E(3,5)(3,3), 1/-1/-9*2"},
        {K::Region, "arc length", "10100000011"},
        {K::Region, "linear",
         "no (-99,-99) (-99,-99) -9 -9 a=0.25 | ok (0,0) (10,0) 0 1 a=0.25 | ok (10,0) (10,10) 1 2 a=0.25 | ok (10,10) "
         "(0,10) 2 3 a=0.25 | ok (0,0) (10,0) 0 1 a=0.25*4"},
        {K::Region, "ordinate anchors", "10: - (0,0) (10,0) (10,10) (0,10) (3,3) (5,3) (5,5) (3,5) - - -"},
        {K::Region, "radial", "y n yc5(10,5) n*6 y*2"},
        {K::Region, "segments",
         "- (0,0)(10,0) (10,0)(10,10)a (10,10)(0,10) (0,10)(0,0) (3,3)(5,3) (5,3)(5,5) (5,5)(3,5) (3,5)(3,3) -*2"},
    };
    return table;
}

class KindDimensionOps : public EntityOpsTest {};

TEST_F(KindDimensionOps, EveryKindCodeAnswersForItsEntities)
{
    // The answers of a code without any, asked of a line carrying it.
    auto blank = Line(0, 0, 10, 0);
    blank->kind = CurveKind::Unused24;
    const std::map<std::string, std::string> none = AnswersOf(*blank);

    std::map<int16_t, std::unique_ptr<CCurve>> fixtures = Fixtures();
    for (int16_t k = CurveKind::Empty; k <= CurveKind::PrintSheet + 1; ++k) {
        std::unique_ptr<CCurve> stand;
        CCurve* e = nullptr;
        if (const auto it = fixtures.find(k); it != fixtures.end()) {
            e = it->second.get();
        } else {
            stand = Line(0, 0, 10, 0);
            stand->kind = k;
            e = stand.get();
        }
        ASSERT_EQ(e->GetKind(), k);
        std::map<std::string, std::string> expected = none;
        for (const Expected& row : ExpectedAnswers())
            if (row.kind == k)
                expected[row.question] = row.answer;
        const std::map<std::string, std::string> got = AnswersOf(*e);
        for (const auto& [question, answer] : expected)
            EXPECT_EQ(got.at(question), answer) << "kind " << k << ", " << question;
    }
}

// The segments the dimensions on an arc number: an arc its one, a polyline
// its own, a region its outline's and then its island's; none for the kinds
// without arc segments.
TEST_F(KindDimensionOps, SegmentCountsOfEveryFixture)
{
    const std::map<int16_t, int> counts = {{CurveKind::Arc, 1}, {CurveKind::Polyline, 3}, {CurveKind::Region, 8}};
    for (const auto& [kind, e] : Fixtures()) {
        const auto row = counts.find(kind);
        EXPECT_EQ(GetKindDimensionOps(kind).DimSegmentCount(*e), row != counts.end() ? row->second : 0)
            << "kind " << kind;
    }
}

// A line kind whose lines offer no anchors.
class AnchorlessLineOps : public CLineDimensionOps {
public:
    int AnchorCount(CCurve&, bool) const override { return 0; }
};

TEST_F(KindDimensionOps, AReplacementObjectAnswersForItsKind)
{
    auto line = Line(0, 0, 10, 0);
    ASSERT_EQ(GetDimAnchorCount(*line), 3);
    std::unique_ptr<CKindDimensionOps> previous =
        RegisterKindDimensionOps(CurveKind::Line, std::make_unique<AnchorlessLineOps>());
    EXPECT_EQ(GetDimAnchorCount(*line), 0);
    EXPECT_FALSE(FindDimAnchorIndex(*line, CPoint2D(10, 0)).has_value());
    // What the replacement does not answer stays the line's own.
    EXPECT_EQ(GetAngularDimLineCount(*line), 1);
    RegisterKindDimensionOps(CurveKind::Line, std::move(previous));
    EXPECT_EQ(FindDimAnchorIndex(*line, CPoint2D(10, 0)), 1);
}

}  // namespace

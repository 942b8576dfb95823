// The geometry queries and edits of an entity ask its kind's operations
// object: a replacement object answers for its kind, and codes without an
// object of their own get the defaults.

#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/kinds/line/LineKind.h"
#include "core/model/collection/KindCollectionOps.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace {

// A line kind that refuses offsets and reports every line as closed.
class RefusingLineOps : public CLineKindOps {
public:
    bool CanOffset() const override { return false; }
    bool IsClosed(CCurve&, PathObj*) const override { return true; }
};

// Puts the kind's previous object back when the test ends.
class ReplacedKindOps {
public:
    ReplacedKindOps(int16_t kind, std::unique_ptr<CKindOps> ops)
        : m_kind(kind), m_previous(RegisterKindOps(kind, std::move(ops)))
    {
    }
    ~ReplacedKindOps() { RegisterKindOps(m_kind, std::move(m_previous)); }
    ReplacedKindOps(const ReplacedKindOps&) = delete;
    ReplacedKindOps& operator=(const ReplacedKindOps&) = delete;

private:
    int16_t m_kind;
    std::unique_ptr<CKindOps> m_previous;
};

void MakeLine(CCurve& line)
{
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
}

TEST(KindGeometryOps, AReplacementObjectAnswersForItsKind)
{
    CCurve line(1);
    MakeLine(line);
    EXPECT_TRUE(CanOffset(line));
    EXPECT_FALSE(line.IsClosed());
    {
        ReplacedKindOps replaced(CurveKind::Line, std::make_unique<RefusingLineOps>());
        EXPECT_FALSE(CanOffset(line));
        EXPECT_TRUE(line.IsClosed());
        // What the replacement does not answer stays the line's own.
        EXPECT_TRUE(line.CanBreak());
        EXPECT_NEAR(GetMeasure(line), 10.0, 1e-9);
    }
    EXPECT_TRUE(CanOffset(line));
    EXPECT_FALSE(line.IsClosed());
}

TEST(KindGeometryOps, CodesWithoutAnObjectGetTheDefaults)
{
    CCurve unknown(1);
    MakeLine(unknown);
    unknown.kind = CurveKind::Unused24;
    EXPECT_TRUE(CanOffset(unknown));
    EXPECT_FALSE(unknown.CanBreak());
    EXPECT_FALSE(CanExplode(unknown));
    EXPECT_FALSE(IsPatternable(unknown));
    EXPECT_DOUBLE_EQ(GetArea(unknown), 0.0);
    EXPECT_DOUBLE_EQ(GetMeasure(unknown), 0.0);
    CPoint2D centroid;
    EXPECT_FALSE(GetCentroid(unknown, centroid));
}

// Which kinds a text runs along and which a dimension measures: every code,
// so that a kind whose object forgets its answer (or a code that gains one by
// mistake) shows here.
TEST(KindGeometryOps, CurvedTextBasesAndDimensionableKinds)
{
    using namespace CurveKind;
    const std::set<int16_t> curvedTextBases = {Line,          Arc,           Circle,     Polyline, Spline,
                                               Ellipse,       EllipticalArc, SmartShape, Region,   Text,
                                               MultilineText, TextPicture,   RasterImage};
    const std::set<int16_t> dimensionable = {Line, Arc, Circle, Polyline, Ellipse, EllipticalArc, Region};
    for (int16_t k = Empty; k <= PrintSheet + 1; ++k) {
        CCurve c(1);
        c.kind = k;
        EXPECT_EQ(IsCurvedTextBaseKind(c), curvedTextBases.count(k) == 1) << "kind " << k;
        EXPECT_EQ(IsDimensionable(c), dimensionable.count(k) == 1) << "kind " << k;
    }
}

}  // namespace

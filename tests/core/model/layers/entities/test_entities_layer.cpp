// The entity layer of the model linked alone, without the kinds' answers
// above it: entities keep their own geometry, every kind falls back on the
// defaults of the operations object, and a kind registered with the layer
// answers in their place.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"

#include <gtest/gtest.h>

#include <memory>

TEST(EntitiesLayer, ALineKeepsItsGeometry)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(3, 4), CurveKind::Line);
    EXPECT_EQ(line.GetKind(), CurveKind::Line);
    EXPECT_NEAR(GetMeasure(line), 5.0, 1e-9);
    CPoint2D end;
    ASSERT_TRUE(line.GetEndPoint(1, end));
    EXPECT_NEAR(end.x, 3.0, 1e-9);
    EXPECT_NEAR(end.y, 4.0, 1e-9);
}

TEST(EntitiesLayer, UnregisteredKindsTakeTheDefaults)
{
    for (int16_t kind : {CurveKind::Line, CurveKind::Region, CurveKind::Text}) {
        const CKindOps& ops = GetKindOps(kind);
        EXPECT_FALSE(ops.HasSelectableVertices()) << kind;
        EXPECT_FALSE(ops.GripMoveRebuilds()) << kind;
    }
}

TEST(EntitiesLayer, ARegisteredKindAnswersInPlaceOfTheDefaults)
{
    class SelectableOps : public CKindOps {
    public:
        bool HasSelectableVertices() const override { return true; }
    };
    auto previous = RegisterKindOps(CurveKind::Line, std::make_unique<SelectableOps>());
    EXPECT_TRUE(GetKindOps(CurveKind::Line).HasSelectableVertices());
    EXPECT_FALSE(GetKindOps(CurveKind::Arc).HasSelectableVertices());
    RegisterKindOps(CurveKind::Line, std::move(previous));
    EXPECT_FALSE(GetKindOps(CurveKind::Line).HasSelectableVertices());
}

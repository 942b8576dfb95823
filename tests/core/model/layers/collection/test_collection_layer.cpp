// The collection layer of the model linked alone, without the kinds' answers
// above it: a collection holds its entities, an entity of a kind without a
// collection operations object does not explode, and a registered one does.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/entities/CCurve.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CollectionLayer, ACollectionHoldsItsEntities)
{
    CQVKCurves curves;
    curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    curves.AddNewCurve(nullptr)->MakeCircle(0, 0, 2);
    ASSERT_EQ(curves.GetSize(), 2);
    EXPECT_EQ(curves.GetAt(0)->GetKind(), CurveKind::Line);
    EXPECT_EQ(curves.GetAt(1)->GetKind(), CurveKind::Circle);
}

TEST(CollectionLayer, ExplodeGoesThroughTheKindsCollectionObject)
{
    CCurve circle(1);
    circle.MakeCircle(0, 0, 1);
    CQVKCurves target;
    EXPECT_FALSE(CanExplode(circle));
    EXPECT_EQ(Explode(circle, &target, nullptr, 1), 0);

    class TwoLinesOps : public CKindCollectionOps {
    public:
        bool CanExplode(const CCurve&) const override { return true; }
        int Explode(CCurve&, CQVKCurves* t, CUndoStep*, int) const override
        {
            for (int i = 0; i < 2; ++i)
                t->AddNewCurve(nullptr)->MakeSegment(CPoint2D(i, 0), CPoint2D(i, 1), CurveKind::Line);
            return 1;
        }
    };
    auto previous = RegisterKindCollectionOps(CurveKind::Circle, std::make_unique<TwoLinesOps>());
    EXPECT_TRUE(CanExplode(circle));
    EXPECT_EQ(Explode(circle, &target, nullptr, 1), 1);
    RegisterKindCollectionOps(CurveKind::Circle, std::move(previous));
    EXPECT_EQ(target.GetSize(), 2);
}

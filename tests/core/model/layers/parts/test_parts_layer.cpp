// The parts layer of the model linked alone, without the kinds' answers above
// it: the edge graph joins what it is given, and a collection gives the graph
// the edges of each entity through its kind's part operations object.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/parts/EdgeGraph.h"
#include "core/model/parts/KindPartsOps.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PartsLayer, TheGraphSharesVerticesAtTheSamePoint)
{
    CEdgeGraph graph;
    CEdgeGraphVertex* a = graph.AddVertex(0, 0, 0);
    CEdgeGraphVertex* b = graph.AddVertex(1, 0, 0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(graph.AddEdge(a->id, b->id), nullptr);
    EXPECT_EQ(graph.Vertices().size(), 2u);
}

TEST(PartsLayer, EntitiesGiveTheirEdgesThroughTheirKind)
{
    CQVKCurves curves;
    curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(2, 0), CurveKind::Line);
    {
        // Without an object of its own a kind adds nothing.
        CEdgeGraph graph;
        bool approximated = true;
        EXPECT_TRUE(curves.AddToEdgeGraph(graph, approximated));
        EXPECT_TRUE(graph.Vertices().empty());
        EXPECT_FALSE(approximated);
    }
    class EndsOps : public CKindPartsOps {
    public:
        bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool&) const override
        {
            CPoint2D s, e;
            if (c.GetEndPoint(0, s) && c.GetEndPoint(1, e))
                graph.AddEdge(graph.AddVertex(s.x, s.y, 0)->id, graph.AddVertex(e.x, e.y, 0)->id);
            return true;
        }
    };
    auto previous = RegisterKindPartsOps(CurveKind::Line, std::make_unique<EndsOps>());
    CEdgeGraph graph;
    bool approximated = false;
    EXPECT_TRUE(curves.AddToEdgeGraph(graph, approximated));
    RegisterKindPartsOps(CurveKind::Line, std::move(previous));
    EXPECT_EQ(graph.Vertices().size(), 2u);
}

// Part extraction: entities turned into regions with islands, figure-eights
// split, spiky contours asked about, duplicates dropped, inserts exploded to
// a bounded depth, and the source left as it was.

#include "core/model/parts/PartExtraction.h"

#include "ModelTestHelpers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/CRegion.h"
#include "core/model/kinds/insert/InsertKind.h"
#include "core/model/parts/PartRunState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {

int16_t GetKindOrEmpty(const CCurve* e)
{
    return e ? e->GetKind() : CurveKind::Empty;
}

// Scripts the picture questions and keeps what was asked and said.
class PartReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string& text, MessageType) override { messages.push_back(text); }
    bool AskYesNo(int, const std::string&) override { return false; }
    int AskPictureQuestion(const PictureQuestion& q) override
    {
        captions.push_back(q.caption);
        return answer;
    }
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    int answer = PictureAnswer::No;
};

class PartExtractionTest : public ::testing::Test {
protected:
    PartExtractionTest() : m_previous(SetReporter(&reporter)) {}
    ~PartExtractionTest() override { SetReporter(m_previous); }
    PartReporter reporter;

private:
    IReporter* m_previous;
};

void AddPolyline(CQVKCurves& c, std::initializer_list<CPoint2D> points)
{
    CCurve* e = c.AddNewCurve(nullptr);
    auto it = points.begin();
    e->BeginPolyline(it->x, it->y);
    for (++it; it != points.end(); ++it)
        e->AddPoint(it->x, it->y);
}

void AddSquare(CQVKCurves& c, double x, double y, double s)
{
    AddPolyline(c, {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}});
}

void AddSquareRegion(CQVKCurves& c, double x, double y, double side)
{
    ASSERT_EQ(GetKindOrEmpty(model_test::AppendSquareRegion(c, x, y, side)), CurveKind::Region);
}

TEST_F(PartExtractionTest, SourcesGiveTheirParts)
{
    struct Case {
        const char* name;
        void (*fill)(CQVKCurves&);
        int parts;
        std::vector<int> islands;
        std::vector<double> areas;
    } cases[] = {
        {"circle",
         [](CQVKCurves& c) { c.AddNewCurve(nullptr)->MakeCircle(10, 20, 5); },
         1,
         {0},
         {std::numbers::pi * 25.0}},
        {"three nested squares",
         [](CQVKCurves& c) {
             AddSquare(c, 20, 20, 60);
             AddSquare(c, 0, 0, 100);
             AddSquare(c, 10, 10, 80);
         },
         2,
         {1, 0},
         {10000.0 - 6400.0, 3600.0}},
        {"figure-eight",
         [](CQVKCurves& c) {
             AddPolyline(c, {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
         },
         2,
         {0, 0},
         {25.0, 25.0}},
        {"two identical regions",
         [](CQVKCurves& c) {
             AddSquareRegion(c, 0, 0, 10);
             AddSquareRegion(c, 0, 0, 10);
         },
         1,
         {0},
         {100.0}},
        {"region and its own boundary",
         [](CQVKCurves& c) {
             AddSquareRegion(c, 0, 0, 10);
             AddSquare(c, 0, 0, 10);
         },
         1,
         {0},
         {100.0}},
    };
    for (const Case& c : cases) {
        CQVKCurves source, out;
        c.fill(source);
        const std::vector<uint8_t> before = model_test::BlockBytes(source);
        EXPECT_TRUE(source.ExtractParts(out, false, kDefaultPartTolerance, true, false)) << c.name;
        EXPECT_EQ(model_test::BlockBytes(source), before) << c.name;
        ASSERT_EQ(out.GetSize(), c.parts) << c.name;
        for (int i = 0; i < out.GetSize(); ++i) {
            CCurve& part = *out.GetAt(i);
            EXPECT_EQ(part.GetKind(), CurveKind::Region) << c.name;
            EXPECT_EQ(GetIslandCount(part), c.islands[static_cast<std::size_t>(i)]) << c.name << " part " << i;
            EXPECT_NEAR(std::abs(GetArea(part)), c.areas[static_cast<std::size_t>(i)], 1e-3) << c.name << " " << i;
        }
        EXPECT_TRUE(reporter.messages.empty()) << c.name;
    }
}

TEST_F(PartExtractionTest, ACircleBecomesTwoHalfCircleArcsFromItsRightmostPoint)
{
    CQVKCurves source, out;
    source.AddNewCurve(nullptr)->MakeCircle(10, 20, 5);
    ASSERT_TRUE(source.ExtractParts(out, false, kDefaultPartTolerance, false, false));
    ASSERT_EQ(out.GetSize(), 1);
    std::vector<CSegment> segments;
    ASSERT_TRUE(out.GetAt(0)->GetSegments(segments, true));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(segments[0].arc && segments[1].arc);
    EXPECT_NEAR(segments[0].sx, 15.0, 1e-9);
    EXPECT_NEAR(segments[0].sy, 20.0, 1e-9);
    EXPECT_NEAR(segments[0].ex, 5.0, 1e-9);
    EXPECT_EQ(out.GetAt(0)->GetCutAttributes().partTag, -1);
}

TEST_F(PartExtractionTest, RegionsAreTakenOverWithoutAssembly)
{
    CQVKCurves source, out;
    AddSquareRegion(source, 0, 0, 10);
    TestReporter().progressTexts.clear();
    ASSERT_TRUE(source.ExtractParts(out, false, kDefaultPartTolerance, true, true));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out.GetAt(0)->GetCutAttributes().partTag, kPartTakenOver);
    EXPECT_TRUE(reporter.captions.empty());
}

TEST_F(PartExtractionTest, SelfCrossingContoursAreSplitOrAskedAbout)
{
    struct Case {
        const char* name;
        double height;  // of the figure-eight; its loops are 2.5 x height in area
        int answer;
        int simple;     // contours that come out simple
        int questions;  // the spike repair, then the use-anyway question
        int left;       // left over in the collection
    } cases[] = {
        {"large loops are split", 10.0, PictureAnswer::No, 2, 0, 0},
        {"small loops are refused", 0.2, PictureAnswer::No, 0, 2, 1},
        {"no to all is not asked again", 0.2, PictureAnswer::NoToNext, 0, 2, 1},
        {"small loops taken as they are", 0.2, PictureAnswer::Yes, 1, 2, 0},
    };
    for (const Case& c : cases) {
        reporter.captions.clear();
        reporter.answer = c.answer;
        CQVKCurves w3, w4;
        AddPolyline(w3, {{0, 0}, {10, c.height}, {10, 0}, {0, c.height}, {0, 0}});
        w3.SplitSelfIntersectingContours(w4);
        if (w3.GetSize() > 0)
            w3.FixSpikedContours(w4);
        if (w3.GetSize() > 0)
            w3.ConfirmDirtyContours(w4);
        EXPECT_EQ(w4.GetSize(), c.simple) << c.name;
        EXPECT_EQ(static_cast<int>(reporter.captions.size()), c.questions) << c.name;
        EXPECT_EQ(w3.GetSize(), c.left) << c.name;
    }
}

TEST_F(PartExtractionTest, NothingUsableReportsOnlyWhenAsked)
{
    for (const bool show : {true, false}) {
        reporter.messages.clear();
        CQVKCurves source, out;
        source.AddNewCurve(nullptr)->SetAsPoint(1, 1, 0, 0, 5.0, "", 0.0);
        EXPECT_FALSE(source.ExtractParts(out, false, kDefaultPartTolerance, show, false));
        EXPECT_EQ(out.GetSize(), 0);
        EXPECT_EQ(reporter.messages.size(), show ? 1u : 0u);
    }
    CQVKCurves lines, regions;
    lines.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    reporter.messages.clear();
    EXPECT_EQ(lines.CollectRegions(regions, false), 0);
    EXPECT_EQ(reporter.messages, std::vector<std::string>{kNoRegionsMessage});
}

TEST_F(PartExtractionTest, OnlyTheSelectionWhenAsked)
{
    CQVKCurves source, out;
    AddSquareRegion(source, 0, 0, 10);
    AddSquareRegion(source, 20, 0, 10);
    source.GetAt(1)->SetSelected(true, 1);
    ASSERT_TRUE(source.ExtractParts(out, true, kDefaultPartTolerance, false, false));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_NEAR(out.GetAt(0)->GetExtents().left, 20.0, 1e-9);
    CQVKCurves collected;
    EXPECT_EQ(source.CollectRegions(collected, true), 1);
}

TEST_F(PartExtractionTest, SelfInsertingBlocksStopAtTheDepthLimit)
{
    // An insert that brings a copy of itself (and a line, when asked) each
    // time it is exploded; the calls are counted, and past any sane count the
    // insert brings nothing, so that a pass that keeps exploding what it
    // appended ends and shows in the count.
    class SelfInsertingOps : public CInsertCollectionOps {
    public:
        explicit SelfInsertingOps(bool withLine) : m_withLine(withLine) {}
        int Explode(CCurve& insert, CQVKCurves* target, CUndoStep*, int) const override
        {
            if (!target || ++calls > 10 * kMaxInsertDepth)
                return 0;
            if (m_withLine)
                target->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
            target->InsertCurveCopy(&insert, nullptr, -999);
            return 1;
        }
        mutable int calls = 0;

    private:
        bool m_withLine;
    };
    struct Case {
        const char* name;
        int entitiesBefore;  // lines ahead of the insert in the collection
        bool withLine;
    } cases[] = {
        {"alone, bringing a line", 0, true},
        {"alone, bringing only itself", 0, false},
        {"after other entities, bringing a line", 2, true},
        // A block that holds only an insert of itself, as a DXF file may have it.
        {"after other entities, bringing only itself", 2, false},
    };
    for (const Case& k : cases) {
        auto ops = std::make_unique<SelfInsertingOps>(k.withLine);
        const SelfInsertingOps* counted = ops.get();
        auto previous = RegisterKindCollectionOps(CurveKind::Insert, std::move(ops));
        CQVKCurves c;
        for (int i = 0; i < k.entitiesBefore; ++i)
            c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, i), CPoint2D(1, i), CurveKind::Line);
        c.AddNewCurve(nullptr)->kind = CurveKind::Insert;
        c.ExplodeBlockInserts();
        const int calls = counted->calls;
        RegisterKindCollectionOps(CurveKind::Insert, std::move(previous));
        int inserts = 0, lines = 0;
        for (int i = 0; i < c.GetSize(); ++i) {
            inserts += c.GetAt(i)->GetKind() == CurveKind::Insert;
            lines += c.GetAt(i)->GetKind() == CurveKind::Line;
        }
        EXPECT_EQ(calls, kMaxInsertDepth) << k.name;
        EXPECT_EQ(lines, k.entitiesBefore + (k.withLine ? kMaxInsertDepth : 0)) << k.name;
        EXPECT_EQ(inserts, 1) << k.name;
    }
}

TEST_F(PartExtractionTest, NestedInsertsAreExplodedFully)
{
    // Each insert of level k brings one of level k - 1; level 0 brings a line.
    class NestedInsertOps : public CInsertCollectionOps {
    public:
        int Explode(CCurve& insert, CQVKCurves* target, CUndoStep*, int) const override
        {
            if (!target)
                return 0;
            if (insert.GetCutAttributes().w0 == 0) {
                target->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
            } else {
                CCurve* inner = target->AddNewCurve(nullptr);
                inner->kind = CurveKind::Insert;
                inner->CutAttributes().w0 = insert.GetCutAttributes().w0 - 1;
            }
            return 1;
        }
    };
    auto previous = RegisterKindCollectionOps(CurveKind::Insert, std::make_unique<NestedInsertOps>());
    CQVKCurves c;
    CCurve* top = c.AddNewCurve(nullptr);
    top->kind = CurveKind::Insert;
    top->CutAttributes().w0 = 3;
    c.ExplodeBlockInserts();
    RegisterKindCollectionOps(CurveKind::Insert, std::move(previous));
    ASSERT_EQ(c.GetSize(), 1);
    EXPECT_EQ(c.GetAt(0)->GetKind(), CurveKind::Line);
}

TEST_F(PartExtractionTest, PathsJoinPiecesThatMeet)
{
    struct Case {
        const char* name;
        CPoint2D gapEnd;
        bool closed;
    } cases[] = {
        {"ends meet", CPoint2D(0, 0), true},
        {"gap below the tolerance is closed", CPoint2D(0.05, 0), true},
        {"gap above it stays open", CPoint2D(1, 0), false},
    };
    for (const Case& c : cases) {
        CQVKCurves source, out;
        source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
        source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(10, 0), CPoint2D(10, 10), CurveKind::Line);
        source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(10, 10), c.gapEnd, CurveKind::Line);
        ASSERT_TRUE(source.ConvertToPaths(out, kDefaultPathJoinTolerance, false, false)) << c.name;
        ASSERT_EQ(out.GetSize(), 1) << c.name;
        EXPECT_EQ(out.GetAt(0)->IsClosed(), c.closed) << c.name;
    }
}

TEST_F(PartExtractionTest, TinyEntitiesAndDuplicateRegionsGo)
{
    CQVKCurves c;
    AddSquareRegion(c, 0, 0, 10);
    AddSquareRegion(c, 0, 0, 10);
    AddSquareRegion(c, 0, 0, 10.5);
    AddSquare(c, 0, 0, 2e-6);
    c.RemoveDuplicateRegions();
    EXPECT_EQ(c.GetSize(), 3);
    c.RemoveTinyEntities();
    EXPECT_EQ(c.GetSize(), 2);
}

// Every pair of regions compared, the later of a same pair removed: what
// removing duplicate regions has to keep doing, however it finds the pairs.
void RemoveDuplicateRegionsPairwise(CQVKCurves& c)
{
    const double t = ModelLengthTolerance();
    for (int i = 0; i < c.GetSize(); ++i) {
        CCurve& a = *c.GetAt(i);
        if (a.GetKind() != CurveKind::Region)
            continue;
        const CRect2D ba = a.GetExtents();
        for (int j = i + 1; j < c.GetSize();) {
            CCurve& b = *c.GetAt(j);
            const CRect2D bb = b.GetExtents();
            bool same = b.GetKind() == CurveKind::Region && std::abs(ba.left - bb.left) <= t &&
                        std::abs(ba.right - bb.right) <= t && std::abs(ba.top - bb.top) <= t &&
                        std::abs(ba.bottom - bb.bottom) <= t &&
                        std::abs(std::abs(GetArea(a)) - std::abs(GetArea(b))) <= kTinyBoxFactor * t * t;
            if (same) {
                const CPoint2D ca = GetRegionCentroid(a), cb = GetRegionCentroid(b);
                same = std::hypot(cb.x - ca.x, cb.y - ca.y) <= t;
            }
            if (same)
                c.RemoveCurveAt(j);
            else
                ++j;
        }
    }
}

// Regions side by side and on top of each other, some a shade apart (within
// the tolerance of one but not of the next: the first of a row decides),
// with lines among them: the same ones stay, in the same order, as when
// every pair is compared.
TEST_F(PartExtractionTest, DuplicateRegionsGoAsWhenEveryPairIsCompared)
{
    const double t = ModelLengthTolerance();
    const auto fill = [&](CQVKCurves& c) {
        for (int k = 0; k < 40; ++k) {
            const double x = (k * 7 % 13) * 3.0, y = (k % 5) * 4.0;
            AddSquareRegion(c, x, y, 2.0);
            if (k % 3 == 0)
                AddSquare(c, x, y, 2.0);
            // A row of copies, each 0.6 tolerance further: within reach of
            // its neighbour, out of reach two along.
            for (int r = 1; r <= k % 4; ++r)
                AddSquareRegion(c, x + r * 0.6 * t, y, 2.0);
            if (k % 7 == 0)
                AddSquareRegion(c, x, y, 2.0 + 3 * t);
        }
    };
    CQVKCurves fast, pairwise;
    fill(fast);
    fill(pairwise);
    ASSERT_EQ(fast.GetSize(), pairwise.GetSize());
    const int before = fast.GetSize();
    RemoveDuplicateRegionsPairwise(pairwise);
    fast.RemoveDuplicateRegions();
    ASSERT_LT(fast.GetSize(), before);
    ASSERT_EQ(fast.GetSize(), pairwise.GetSize());
    for (int i = 0; i < fast.GetSize(); ++i) {
        EXPECT_EQ(fast.GetAt(i)->GetKind(), pairwise.GetAt(i)->GetKind()) << i;
        const CRect2D a = fast.GetAt(i)->GetExtents(), b = pairwise.GetAt(i)->GetExtents();
        EXPECT_EQ(a.left, b.left) << i;
        EXPECT_EQ(a.right, b.right) << i;
        EXPECT_EQ(a.top, b.top) << i;
        EXPECT_EQ(a.bottom, b.bottom) << i;
    }
}

}  // namespace

namespace {

// Loose pieces as a drawing from elsewhere brings them: the lines and arc
// quarters of rounded slots of a few sizes, shuffled, every second one running
// backwards; then two rings listed from their last piece to their first, so
// that every join lands on the start of the chain built so far: one that meets
// exactly (lines and arcs), and one whose joints are a little apart.
void AddLoosePieces(CQVKCurves& c, int slots)
{
    struct Piece {
        bool arc = false;
        CPoint2D a, b, centre;
        double radius = 0.0, start = 0.0, sweep = 0.0;
    };
    std::vector<Piece> all;
    constexpr int kLines = 8;
    for (int s = 0; s < slots; ++s) {
        const double side = 8.0 + (s % 5) * 0.5, r = 2.0 + (s % 3) * 0.25;
        const double x = (s % 10) * 20.0, y = (s / 10) * 20.0, step = side / kLines;
        for (int i = 0; i < kLines; ++i) {
            all.push_back({false, {x + i * step, y}, {x + (i + 1) * step, y}, {}, 0, 0, 0});
            all.push_back(
                {false, {x + side - i * step, y + 2 * r}, {x + side - (i + 1) * step, y + 2 * r}, {}, 0, 0, 0});
        }
        constexpr double quarter = std::numbers::pi / 2;
        for (int k = 0; k < 2; ++k) {
            all.push_back({true, {}, {}, {x + side, y + r}, r, -quarter + k * quarter, quarter});
            all.push_back({true, {}, {}, {x, y + r}, r, quarter + k * quarter, quarter});
        }
    }
    uint32_t seed = 20231214;
    for (std::size_t i = all.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(all[i - 1], all[(seed >> 8) % i]);
    }
    for (std::size_t i = 1; i < all.size(); i += 2) {
        Piece& p = all[i];
        if (p.arc) {
            p.start += p.sweep;
            p.sweep = -p.sweep;
        } else {
            std::swap(p.a, p.b);
        }
    }
    for (const Piece& p : all) {
        CCurve* e = c.AddNewCurve(nullptr);
        if (!p.arc) {
            e->MakeSegment(p.a, p.b, CurveKind::Line);
            continue;
        }
        e->BeginPolyline(p.centre.x + p.radius * std::cos(p.start), p.centre.y + p.radius * std::sin(p.start));
        e->AddArc(p.centre.x, p.centre.y, p.radius, p.start, p.sweep, p.sweep > 0 ? 1 : -1, false);
    }
    const auto ring = [&c](double cx, double cy, double radius, int n, double gap) {
        const double step = 2 * std::numbers::pi / n;
        for (int k = n - 1; k >= 0; --k) {
            const double t0 = k * step, t1 = (k + 1) * step;
            CCurve* e = c.AddNewCurve(nullptr);
            if (k % 3 == 0) {
                e->BeginPolyline(cx + radius * std::cos(t0), cy + radius * std::sin(t0));
                e->AddArc(cx, cy, radius, t0, step, 1, false);
            } else {
                const CPoint2D a(cx + radius * std::cos(t0) + gap, cy + radius * std::sin(t0));
                e->MakeSegment(a, CPoint2D(cx + radius * std::cos(t1), cy + radius * std::sin(t1)), CurveKind::Line);
            }
        }
    };
    ring(-200.0, 0.0, 80.0, 300, 0.0);
    ring(-200.0, 300.0, 40.0, 60, 0.0004);
}

// The parts of 2,360 loose pieces, pinned as they came out before the join at
// the start of a chain was made cheap: the count, and the areas and corners
// weighted by place (a part out of its place changes the sums).
TEST_F(PartExtractionTest, LoosePiecesGiveTheSamePartsInTheSameOrder)
{
    CQVKCurves source, out;
    AddLoosePieces(source, 100);
    ASSERT_EQ(source.GetSize(), 2360);
    ASSERT_TRUE(source.ExtractParts(out, false, kDefaultPartTolerance, false, false));
    double area = 0.0, byPlace = 0.0, corners = 0.0;
    int islands = 0;
    for (int i = 0; i < out.GetSize(); ++i) {
        CCurve& part = *out.GetAt(i);
        EXPECT_EQ(part.GetKind(), CurveKind::Region) << i;
        const double a = std::abs(GetArea(part));
        const CRect2D box = part.GetExtents();
        area += a;
        byPlace += (i + 1) * a;
        corners += (i + 1) * (box.left + 2 * box.bottom);
        islands += GetIslandCount(part);
    }
    // 100 slots and the two rings, each a part of its own.
    EXPECT_EQ(out.GetSize(), 102);
    EXPECT_NEAR(area, 30770.942371690, 1e-6);
    EXPECT_NEAR(byPlace, 305633.918235403, 1e-5);
    EXPECT_NEAR(corners, 1368854.75, 1e-5);
    EXPECT_EQ(islands, 0);
    EXPECT_TRUE(reporter.captions.empty());
}

}  // namespace

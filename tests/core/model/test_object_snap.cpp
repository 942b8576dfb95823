// The collection-wide object snap: intersections, extended intersections,
// extensions and parallels, the hover rule, the walk in steps through large
// drawings, and the marker drawings read from DXF.

#include "EntityShapes.h"
#include "tests/support/TestSupport.h"

#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/collection/ObjectSnap.h"
#include "platform/base/StringTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
using namespace entity_test;

constexpr double kExact = 1e-9;
// Crossing cases rely on this size: a cursor at (5.2, 5.1) is about 0.22 from the crossing at (5,
// 5) and finds it, while one at (2, 2) is too far away.
constexpr double kAperture = 0.5;

// Program-wide snap state and the clock, put back after each test.
class ObjectSnapTest : public EntityOpsTest {
protected:
    ObjectSnapTest()
    {
        // Hover times, acquired entities and the resume index outlive a collection, so each test
        // starts from cleared memory. The clock reads m_now, so time passes only when a test
        // advances it.
        ResetObjectSnapMemory();
        SetObjectSnapClock([this] { return m_now; });
    }
    ~ObjectSnapTest() override
    {
        // The clock captures this fixture, and a test's snap hook may capture its local variables.
        // Both must be dropped here, or a later search would call into destroyed objects.
        SetObjectSnapClock({});
        SetEntitySnapTest({});
        ResetObjectSnapMemory();
    }

    // Copies the given curve into a new slot of the collection; the argument itself is freed on
    // return. The slot's own id is put back after Copy, because snap candidates are matched by a
    // key made from it. Without the Drawn flag the search would pass over the entity.
    CCurve& Add(std::unique_ptr<CCurve> c)
    {
        const int i = m_curves.AppendEmptyCurve();
        CCurve* e = m_curves.GetAt(i);
        const int32_t id = e->id;
        e->Copy(*c);
        e->id = id;
        e->flags |= CurveFlag::Drawn;
        m_curves.RecalcExtents(false);
        return *e;
    }

    // Gives the first candidate of the type, or null if there is none. The pointer comes from the
    // collection's candidate list, so use it before that list is changed or searched into again.
    const CSnapCandidate* Candidate(int32_t type)
    {
        CSnapCandidateList& list = m_curves.GetSnapCandidates();
        for (int i = 0; i < list.GetSize(); ++i)
            if (list.GetAt(i)->type == type)
                return list.GetAt(i);
        return nullptr;
    }

    bool Search(double x, double y, int32_t modes, CCurve* rubberBand = nullptr)
    {
        // The context is new for every call, so whatever links one search to the next, such as
        // hover time or the entity examined before, is held in the program-wide snap memory.
        SnapSearchContext context;
        context.ready = true;
        return m_curves.SearchForOSnap(x, y, kAperture, modes, 0, 0, rubberBand, 0, &context);
    }

    CQVKCurves m_curves;
    uint32_t m_now = 1000;
};

TEST_F(ObjectSnapTest, IntersectionsOfEntitiesUnderTheCursor)
{
    struct Case {
        const char* name;
        // Factories rather than curves: a braced list copies its elements, which a unique_ptr does
        // not allow, and Add consumes the curve it is given.
        std::vector<std::function<std::unique_ptr<CCurve>()>> entities;
        double cx, cy;
        bool found;
        double x, y;
    };
    const std::vector<Case> cases = {
        {"two crossing lines",
         {[] { return Line(0, 0, 10, 10); }, [] { return Line(0, 10, 10, 0); }},
         5.2,
         5.1,
         true,
         5,
         5},
        {"self-crossing polyline",
         {[] {
             return Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
         }},
         5.1,
         5.2,
         true,
         5,
         5},
        {"crossing out of the aperture",
         {[] { return Line(0, 0, 10, 10); }, [] { return Line(0, 10, 10, 0); }},
         2,
         2,
         false,
         0,
         0},
        {"closed square: its joint is no crossing", {[] { return Square(0, 0, 10); }}, 0.1, 0.1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Curves, candidates and memory are all cleared, or a crossing found in one case could
        // pass for a result in the next, which matters most for the cases that expect none.
        m_curves.RemoveAllCurves();
        m_curves.GetSnapCandidates().RemoveAll();
        ResetObjectSnapMemory();
        for (const auto& make : c.entities)
            Add(make());
        Search(c.cx, c.cy, SNAP_INTERSECTION);
        const CSnapCandidate* found = Candidate(SNAP_INTERSECTION);
        ASSERT_EQ(found != nullptr, c.found) << c.name;
        if (found) {
            EXPECT_NEAR(found->x, c.x, 1e-7) << c.name;
            EXPECT_NEAR(found->y, c.y, 1e-7) << c.name;
            // A crossing is credited to the first entity in the collection. For the polyline that
            // one entity supplies both crossing segments.
            EXPECT_EQ(found->entity, SnapEntityKey(m_curves.GetAt(0)->id)) << c.name;
        }
    }
}

TEST_F(ObjectSnapTest, ExtendedIntersectionOfTwoLinesBeyondTheirEnds)
{
    Add(Line(0, 0, 4, 0));
    Add(Line(10, 2, 10, 8));
    Add(Line(-1, -1, 12, 9));  // widens the extents; crosses neither under the cursor
    // Both under the cursor: not possible for two disjoint lines with a small
    // aperture, so the second is found as the entity examined before.
    Search(10, 6, SNAP_EXT_INTERSECTION);
    EXPECT_EQ(Candidate(SNAP_EXT_INTERSECTION), nullptr);
    // The vertical line at x = 10 is remembered from the search before. Extending the horizontal
    // line along y = 0 from its end at x = 4 meets it at (10, 0), below its lower end at y = 2.
    Search(2, 0.1, SNAP_EXT_INTERSECTION);
    const CSnapCandidate* c = Candidate(SNAP_EXT_INTERSECTION);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->x, 10, kExact);
    EXPECT_NEAR(c->y, 0, kExact);
    EXPECT_EQ(c->entity, SnapEntityKey(m_curves.GetAt(0)->id));
    // The feedback: the extended ends of both lines, straight extensions; the
    // second line is taken at the end nearer to where the cursor was on it.
    EXPECT_EQ(c->payload.value1, 0);
    EXPECT_EQ(c->payload.value2, 0);
    EXPECT_NEAR(c->payload.feedback[0], 4, kExact);
    EXPECT_NEAR(c->payload.feedback[2], 10, kExact);
    // The earlier cursor at (10, 6) was 2 from the end (10, 8) and 4 from (10, 2), so the upper
    // end is reported, although the lower one is nearer to the intersection.
    EXPECT_NEAR(c->payload.feedback[3], 8, kExact);
}

TEST_F(ObjectSnapTest, ExtendedSelfIntersection)
{
    // The first segment runs along y = 0, the last one towards (35, 0).
    Add(Polyline({{0, 0}, {10, 0}, {10, 10}, {5, 12}}));
    // The cursor is on the middle segment, yet the first and last segments are the ones extended.
    // The last has direction (-5, 2); followed back from (10, 10) by five times (5, -2), it
    // reaches (35, 0). The feedback holds the x of the polyline's two end points, 0 and 5.
    Search(10, 5, SNAP_EXT_SELF_INTERSECTION);
    const CSnapCandidate* c = Candidate(SNAP_EXT_SELF_INTERSECTION);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->x, 35, 1e-7);
    EXPECT_NEAR(c->y, 0, 1e-7);
    EXPECT_NEAR(c->payload.feedback[0], 0, kExact);
    EXPECT_NEAR(c->payload.feedback[2], 5, kExact);

    m_curves.RemoveAllCurves();
    m_curves.GetSnapCandidates().RemoveAll();
    // A circle has no ends to extend, so it can give no such candidate.
    Add(Circle(0, 0, 5));
    Search(5, 0, SNAP_EXT_SELF_INTERSECTION);
    EXPECT_EQ(Candidate(SNAP_EXT_SELF_INTERSECTION), nullptr);
}

TEST_F(ObjectSnapTest, ExtensionIsAcquiredOnlyAfterTheHoverTime)
{
    Add(Line(30, 5, 30, 10));
    // Stretches the extents down to y = -10, so the expected point (30, 0) lies inside them.
    Add(Line(0, -10, 40, -10));
    auto rubber = Polyline({{0, 0}, {5, 0}});
    // The first search over the line only starts the hover time. Once that has been exceeded, the
    // line x = 30 is extended down to y = 0, where the rubber band runs. The candidate carries the
    // marker key instead of the line's, and the memory holds the line's index, 0.
    Search(30, 7, SNAP_EXTENSION, rubber.get());
    EXPECT_EQ(Candidate(SNAP_EXTENSION), nullptr);
    m_now += kSnapHoverMilliseconds;
    Search(30, 7, SNAP_EXTENSION, rubber.get());
    EXPECT_EQ(Candidate(SNAP_EXTENSION), nullptr) << "exactly the hover time acquires nothing";
    m_now += 1;
    Search(30, 7, SNAP_EXTENSION, rubber.get());
    const CSnapCandidate* c = Candidate(SNAP_EXTENSION);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->entity, kSnapMarkerEntity);
    EXPECT_NEAR(c->x, 30, kExact);
    EXPECT_NEAR(c->y, 0, kExact);
    EXPECT_EQ(GetObjectSnapMemory().extensionAcquired, 0);
}

TEST_F(ObjectSnapTest, HoverSurvivesTheTickCounterWrappingAround)
{
    Add(Line(30, 5, 30, 10));
    auto rubber = Polyline({{0, 0}, {5, 0}});
    // The counter goes from 0xFFFFFF00 to 0x100. Unsigned subtraction still gives 0x200, whereas
    // comparing the two times directly would make the later one look earlier.
    m_now = 0xFFFFFF00u;
    Search(30, 7, SNAP_EXTENSION, rubber.get());
    m_now += 0x200;  // wrapped past zero, 512 ms later
    Search(30, 7, SNAP_EXTENSION, rubber.get());
    EXPECT_EQ(GetObjectSnapMemory().extensionAcquired, 0);
}

TEST_F(ObjectSnapTest, ParallelCarriesTheDirectionOfTheAcquiredEntity)
{
    Add(Line(10, 10, 20, 20));
    auto rubber = Polyline({{0, 0}, {5, 1}});
    Search(15, 15, SNAP_PARALLEL, rubber.get());
    EXPECT_EQ(Candidate(SNAP_PARALLEL), nullptr);
    m_now += kSnapHoverMilliseconds + 1;
    EXPECT_TRUE(Search(15, 15, SNAP_PARALLEL, rubber.get()));
    const CSnapCandidate* c = Candidate(SNAP_PARALLEL);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->x, 15, kExact);
    // The acquired line runs at 45 degrees and the rubber band at about 11, so this angle shows
    // whose direction was taken.
    EXPECT_NEAR(c->payload.feedback[0], kPi / 4, 1e-9);
    // The acquisition goes with its candidate.
    m_curves.GetSnapCandidates().RemoveParallel();
    // The cursor is now well past the line's end at (20, 20), so this search cannot acquire it
    // again and the memory must end up empty.
    Search(40, 40, SNAP_PARALLEL, rubber.get());
    EXPECT_EQ(GetObjectSnapMemory().parallelAcquired, kSnapNoEntity);
}

TEST_F(ObjectSnapTest, ThreeSearchesCoverTwelveHundredEntities)
{
    for (int i = 0; i < 1200; ++i)
        Add(Line(i, 0, i, 1));
    std::vector<int> calls;
    std::set<const CCurve*> seen;
    // The hook stands in for the entities' own snap test and reports no hit. It counts into the
    // last element of calls, so a zero has to be pushed before each search.
    SetEntitySnapTest([&](CCurve& c, const EntitySnapQuery&, CSnapCandidateList&) {
        seen.insert(&c);
        ++calls.back();
        return false;
    });
    for (int call = 0; call < 3; ++call) {
        calls.push_back(0);
        Search(-50, -50, SNAP_END);
    }
    EXPECT_EQ(seen.size(), 1200u);
    // A search examines at most 500 entities and the next one resumes the walk. The counts add up
    // to 1202 for 1200 different entities, which fits an overlap of one at each of the two
    // resumptions.
    EXPECT_EQ(calls, (std::vector<int>{500, 500, 202}));
    // Hidden and erased entities cost nothing and are not counted.
    ResetObjectSnapMemory();
    m_curves.GetAt(3)->flags &= static_cast<uint16_t>(~CurveFlag::Drawn);
    m_curves.GetAt(4)->eraseMark = 1;
    seen.clear();
    calls = {0};
    Search(-50, -50, SNAP_END);
    EXPECT_EQ(calls.back(), 500);
    EXPECT_EQ(seen.count(m_curves.GetAt(3)), 0u);
    EXPECT_EQ(seen.count(m_curves.GetAt(501)), 1u);
}

TEST_F(ObjectSnapTest, EntitiesOfferTheirOwnSnapPoints)
{
    Add(Line(0, 0, 10, 0));
    Search(9.9, 0.1, SNAP_END);
    const CSnapCandidate* c = Candidate(SNAP_END);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->x, 10, kExact);
    EXPECT_NEAR(c->y, 0, kExact);
}

TEST_F(ObjectSnapTest, NothingWithoutAContextOrModes)
{
    Add(Line(0, 0, 10, 10));
    Add(Line(0, 10, 10, 0));
    // The cursor is exactly on a crossing, so only the null context here, and the empty mode set
    // in the next call, can explain finding nothing.
    EXPECT_FALSE(m_curves.SearchForOSnap(5, 5, kAperture, SNAP_INTERSECTION, 0, 0, nullptr, 0, nullptr));
    EXPECT_FALSE(Search(5, 5, 0));
    EXPECT_EQ(m_curves.GetSnapCandidates().GetSize(), 0);
}

TEST_F(ObjectSnapTest, ResetHooksPutProgramStateBack)
{
    for (int i = 0; i < 600; ++i)
        Add(Line(i, 0, i, 1));
    Search(-50, -50, SNAP_END);
    // With 600 entities the walk stops part way, leaving a non-zero index for the reset to clear.
    EXPECT_EQ(GetObjectSnapMemory().resumeIndex, 500);
    ResetObjectSnapMemory();
    EXPECT_EQ(GetObjectSnapMemory().resumeIndex, 0);
    EXPECT_EQ(GetObjectSnapMemory().extensionAcquired, kSnapNoEntity);

    SetMirrorTextReversal(true);
    ResetMirrorTextReversal();
    EXPECT_FALSE(GetMirrorTextReversal());
}

// --- symbol files ---------------------------------------------------------------------------------

std::string Dxf(const std::string& entities)
{
    // The closing groups are appended directly, so the entities text must end with a newline, or
    // its last value would merge with the next group code.
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(ObjectSnapTest, SymbolFileGivesLinesCirclesArcsAndPolylines)
{
    const std::string body = "0\nLINE\n8\nORIGINE\n62\n1\n10\n0\n20\n0\n11\n5\n21\n0\n"
                             "0\nCIRCLE\n8\nORIGINE\n10\n0\n20\n0\n40\n2\n"
                             "0\nARC\n8\nMARK\n10\n0\n20\n0\n40\n3\n50\n0\n51\n90\n"
                             "0\nPOLYLINE\n8\nMARK\n66\n1\n10\n0\n20\n0\n"
                             "0\nVERTEX\n8\nMARK\n10\n0\n20\n0\n0\nVERTEX\n8\nMARK\n10\n1\n20\n1\n0\nSEQEND\n"
                             "0\nTEXT\n8\nMARK\n10\n0\n20\n0\n40\n1\n1\nX\n";
    const auto file = TestHome() / "OSMarkers.dxf";
    WriteBytes(file, Dxf(body));
    // Loading replaces what the collection held: this line is gone afterwards, and the TEXT in the
    // file is not taken over, which leaves four entities.
    Add(Line(100, 100, 200, 200));
    ASSERT_TRUE(m_curves.LoadSymbolFile(file));
    ASSERT_EQ(m_curves.GetSize(), 4);
    const int16_t kinds[] = {CurveKind::Line, CurveKind::Circle, CurveKind::Arc, CurveKind::Polyline};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_curves.GetAt(i)->GetKind(), kinds[i]) << i;
    EXPECT_EQ(m_curves.GetAt(0)->color, 1);
    CLayerTable* layers = m_curves.GetLayerTable();
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(layers->FindLayer("ORIGINE"), nullptr);
    bool found = false;
    EXPECT_EQ(m_curves.GetAt(2)->GetLayer(), layers->FindIndex("MARK", found));
    EXPECT_TRUE(found);
    const CRect2D box = m_curves.GetExtents(false);
    // From x = -2 at the circle's left to x = 5 at the line's end. The line added beforehand would
    // have stretched the box to 200.
    EXPECT_NEAR(box.Width(), 7, 1e-7);
}

// Pieces beyond the largest coordinate a drawing holds (what fuzzing found:
// damaged group values that still read as huge numbers) are left out with one
// warning naming how many; the rest of the symbol loads and can be saved.
TEST_F(ObjectSnapTest, SymbolFilePiecesBeyondTheStoredRangeAreLeftOutWithAWarning)
{
    const std::string circle = "0\nCIRCLE\n8\nORIGINE\n10\n0\n20\n0\n40\n0.5\n";
    const std::string arc = "0\nARC\n8\nMARK\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n";
    struct Case {
        const char* name;
        std::string far;  // the pieces out of range
        int left;         // pieces beyond the range
    };
    // One coordinate out of range drops the whole piece, and a circle centred at 0 is dropped for
    // its radius alone. The last case checks that two dropped pieces share one warning.
    const Case cases[] = {
        {"line to -1.2e126", "0\nLINE\n8\nORIGINE\n10\n0\n20\n-1.2e126\n11\n0\n21\n1\n", 1},
        {"line to x 2e12", "0\nLINE\n8\nORIGINE\n10\n0\n20\n0\n11\n2e12\n21\n0\n", 1},
        {"circle of radius 1e15", "0\nCIRCLE\n8\nORIGINE\n10\n0\n20\n0\n40\n1e15\n", 1},
        {"arc centred at 3e12", "0\nARC\n8\nMARK\n10\n3e12\n20\n0\n40\n1\n50\n0\n51\n90\n", 1},
        {"polyline vertex at 1e13",
         "0\nPOLYLINE\n8\nMARK\n66\n1\n10\n0\n20\n0\n"
         "0\nVERTEX\n8\nMARK\n10\n0\n20\n0\n0\nVERTEX\n8\nMARK\n10\n1e13\n20\n1\n0\nSEQEND\n",
         1},
        {"two far lines",
         "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n5e12\n21\n0\n0\nLINE\n8\nA\n10\n-5e12\n20\n0\n11\n0\n21\n0\n", 2},
    };
    const auto file = TestHome() / "FarMarkers.dxf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The far piece sits between the two good ones, so loading has to carry on past it to
        // reach the arc.
        WriteBytes(file, Dxf(circle + c.far + arc));
        TestReporter().messages.clear();
        ASSERT_TRUE(m_curves.LoadSymbolFile(file));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, IDS_OBJECTS_OUT_OF_RANGE);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with the count.
        EXPECT_EQ(TestReporter().messages[0].text.rfind(std::to_string(c.left) + " object(s) beyond", 0), 0u)
            << TestReporter().messages[0].text;
        ASSERT_EQ(m_curves.GetSize(), 2);
        EXPECT_EQ(m_curves.GetAt(0)->GetKind(), CurveKind::Circle);
        EXPECT_EQ(m_curves.GetAt(1)->GetKind(), CurveKind::Arc);
        for (int i = 0; i < m_curves.GetSize(); ++i)
            EXPECT_TRUE(IsStorable(*m_curves.GetAt(i))) << i;
        const CRect2D box = m_curves.GetExtents(false);
        // The circle spans x from -0.5 to 0.5 and the quarter arc from 0 to 1, together 1.5.
        EXPECT_NEAR(box.Width(), 1.5, 1e-7);
    }
}

TEST_F(ObjectSnapTest, SymbolFileThatCannotBeReadLeavesTheCollection)
{
    Add(Line(100, 100, 200, 200));
    const auto truncated = TestHome() / "broken.dxf";
    // The file breaks off after a group code with no value. It must fail like the missing file,
    // with one message and the existing line kept, whereas a successful load would have replaced
    // it.
    WriteBytes(truncated, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n");
    for (const auto& name : {TestHome() / "missing.dxf", truncated}) {
        TestReporter().messages.clear();
        EXPECT_FALSE(m_curves.LoadSymbolFile(name)) << name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << name;
        EXPECT_EQ(TestReporter().messages[0].text, "Impossible to open file " + name.string());
        ASSERT_EQ(m_curves.GetSize(), 1) << name;
        EXPECT_EQ(m_curves.GetAt(0)->GetKind(), CurveKind::Line);
    }
}

}  // namespace

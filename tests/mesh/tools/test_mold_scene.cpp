// What the mold wizard shows and how far its progress windows get: the part
// with its plate, the molds laid out by type beside each other, and the
// construction's and the drilling's progress positions, also on a failure.

#include "mesh/CDati3DView.h"
#include "mesh/tools/CReferenceHoleList.h"
#include "mesh/tools/MoldArrangement.h"
#include "mesh/tools/MoldBuilder.h"
#include "mesh/tools/MoldSections.h"
#include "mesh/tools/MoldTexts.h"

#include "tests/mesh/tools/ToolFixtures.h"

#include "platform/base/Reporter.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace tools_test;

namespace {

// Keeps the progress positions; everything else goes to the reporter it replaced.
class ProgressRecorder final : public IReporter {
public:
    // Installs itself as the reporter and keeps the one SetReporter returns, so recording runs
    // from construction to the end of the scope. The positions member is declared before
    // m_previous and therefore already exists when SetReporter hands this object out.
    ProgressRecorder() : m_previous(SetReporter(this)) {}
    // Puts the replaced reporter back. Recorders have to end in reverse order of creation, which
    // block scope gives; otherwise an ended one could be installed again.
    ~ProgressRecorder() override { SetReporter(m_previous); }
    void ShowMessage(int id, const std::string& text, MessageType type) override
    {
        m_previous->ShowMessage(id, text, type);
    }
    bool AskYesNo(int id, const std::string& text) override { return m_previous->AskYesNo(id, text); }
    // Appends each call as it comes, repeats included, so the tests can check the exact sequence
    // and not just the end value.
    void SetProgress(long long done, long long total) override { positions.emplace_back(done, total); }
    std::vector<std::pair<long long, long long>> positions;

private:
    IReporter* m_previous;
};

class MoldSceneTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        CStlSolid* solid = part.solids.AddNewSolid();
        mesh_test::AddBox(solid->triangles, 0, 0, 0, 100, 50, 40);
        solid->Reset();
    }
    // Settings for a block around the 100 x 50 x 40 part, cut at half its height. The borders of
    // 15 make the block 100 + 30 = 130 by 50 + 30 = 80, and a height of 21 is 1 more than the 20
    // of the part on either side of the plane.
    static MoldSettings BoxMold(MoldType type)
    {
        MoldSettings s;
        s.distance = 20.0;
        s.type = type;
        s.heightA = s.heightB = 21.0;
        s.borderLeft = s.borderRight = s.borderBottom = s.borderTop = 15.0;
        return s;
    }
    CStlFile part;
};

// The box of a mesh object's triangles where the scene draws them.
C3DBox DrawnBox(C3DMeshObject& mesh)
{
    C3DBox box;
    // Starts inverted so that the first point sets both ends. lowest() is needed for the maxima,
    // since min() of a double is the smallest positive value and would hide negative coordinates.
    // Without triangles the box stays inverted and fails any comparison.
    box.minX = box.minY = box.minZ = std::numeric_limits<double>::max();
    box.maxX = box.maxY = box.maxZ = std::numeric_limits<double>::lowest();
    for (auto t : mesh.Triangles())
        for (const C3DPoint& corner : t->vertices)
            for (const C3DPoint& p : mesh.DrawnPositions(corner)) {
                box.minX = std::min(box.minX, p.x);
                box.maxX = std::max(box.maxX, p.x);
                box.minY = std::min(box.minY, p.y);
                box.maxY = std::max(box.maxY, p.y);
                box.minZ = std::min(box.minZ, p.z);
                box.maxZ = std::max(box.maxZ, p.z);
            }
    return box;
}

// Expected values are the three minima followed by the three maxima, in the order x, y, z.
void ExpectBox(const C3DBox& box, std::array<double, 6> expected)
{
    const double got[6] = {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], expected[static_cast<std::size_t>(i)], 1e-4) << "coordinate " << i;
}

}  // namespace

TEST_F(MoldSceneTest, PartWithOnePlateAtATime)
{
    CDati3DView scene;
    C3DObjectGroup* group = mold_scene::ShowPart(scene, part);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, mold_texts::kPartGroup);
    ASSERT_EQ(group->meshes.size(), 1u);
    EXPECT_TRUE(group->meshes[0]->IsShared());
    EXPECT_EQ(group->meshes[0]->color, mold_scene::kColourA);
    // The second pass shows another plate in the same scene. The count must still be 2 then, which
    // proves that the new plate took the place of the old one instead of joining it.
    for (double distance : {20.0, 35.0}) {
        SCOPED_TRACE(distance);
        CStlSolid plate;
        MakeMoldPlate(*part.solids[0], MoldPlane::XY, distance, plate);
        ASSERT_TRUE(mold_scene::ShowPlate(scene, plate));
        ASSERT_EQ(group->meshes.size(), 2u);
        C3DMeshObject& shown = *group->meshes[1];
        EXPECT_EQ(shown.name, mold_texts::kPlateName);
        EXPECT_EQ(shown.color, mold_scene::kPlateColour);
        // Unlike the part's mesh, this one must not be shared: plate is destroyed at the end of
        // each pass while the scene lives on.
        EXPECT_FALSE(shown.IsShared());
        // The plate reaches 10 beyond the part on each side, so x runs from -10 to 110 and y from
        // -10 to 60. It is 0.2 thick around the plane: 19.9 to 20.1 for a distance of 20.
        ExpectBox(DrawnBox(shown), {-10, -10, distance - 0.1, 110, 60, distance + 0.1});
    }
    // Several solids: nothing is shown, and no plate goes anywhere.
    CDati3DView other;
    part.solids.AddSolidCopy(*part.solids[0]);
    EXPECT_EQ(mold_scene::ShowPart(other, part), nullptr);
    EXPECT_FALSE(mold_scene::ShowPlate(other, *part.solids[0]));
}

TEST_F(MoldSceneTest, MoldsLaidOutByType)
{
    struct Case {
        MoldType type;
        std::array<double, 6> a, b;  // where the scene draws mold A and mold B
    };
    // Both blocks 130 x 80 x 21; mold B always beside A on the -Y side, 10 apart.
    const Case cases[] = {
        {MoldType::Negative, {0, 0, 0, 130, 80, 21}, {0, -90, 0, 130, -10, 21}},
        {MoldType::Positive, {0, 0, 0, 130, 80, 41}, {0, -90, 0, 130, -10, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Declared before the scene and so destroyed after it; the meshes shown below are shared
        // with the molds held here.
        CMoldBuilder builder;
        ASSERT_TRUE(builder.Build(part, {}, BoxMold(c.type)));
        CDati3DView scene;
        C3DObjectGroup* group = mold_scene::ShowMolds(scene, builder.moldA, builder.moldB, c.type);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->name, mold_texts::kPreviewGroup);
        ASSERT_EQ(group->meshes.size(), 2u);
        C3DMeshObject& a = *group->meshes[0];
        C3DMeshObject& b = *group->meshes[1];
        EXPECT_EQ(a.name, "Mold A");
        EXPECT_EQ(b.name, "Mold B");
        EXPECT_EQ(a.color, mold_scene::kColourA);
        EXPECT_EQ(b.color, mold_scene::kColourB);
        EXPECT_TRUE(a.IsShared());
        ExpectBox(DrawnBox(a), c.a);
        ExpectBox(DrawnBox(b), c.b);
        // The open side up: the cavity of a negative mold (its bottom face
        // is whole, its top has the hole), the part half of a positive one.
        EXPECT_NEAR(scene.extents.minY, -(c.a[4] - c.a[1]) - mold_scene::kGap, 1e-4);
        EXPECT_NEAR(scene.extents.maxZ, c.a[5], 1e-4);
        // Shown again: the old objects go.
        mold_scene::ShowMolds(scene, builder.moldA, builder.moldB, c.type);
        EXPECT_EQ(group->meshes.size(), 2u);
        EXPECT_TRUE(mold_scene::ClearMolds(scene));
        EXPECT_TRUE(group->meshes.empty());
        // A second call finds nothing left to remove and reports that with false.
        EXPECT_FALSE(mold_scene::ClearMolds(scene));
    }
}

TEST_F(MoldSceneTest, SeveralSolidsInAMoldAreNumbered)
{
    CStlFile a, b;
    // Two solids in A and one in B show that a number is added only where a mold has more than one
    // solid. Plain copies of the part will do, since just the names and the count are checked.
    for (int i = 0; i < 2; ++i)
        a.solids.AddSolidCopy(*part.solids[0]);
    b.solids.AddSolidCopy(*part.solids[0]);
    CDati3DView scene;
    C3DObjectGroup* group = mold_scene::ShowMolds(scene, a, b, MoldType::JustSplit);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->meshes.size(), 3u);
    EXPECT_EQ(group->meshes[0]->name, "Mold A - 1");
    EXPECT_EQ(group->meshes[1]->name, "Mold A - 2");
    EXPECT_EQ(group->meshes[2]->name, "Mold B");
}

TEST_F(MoldSceneTest, ProgressPositionsOfTheConstruction)
{
    struct Case {
        const char* what;
        MoldSettings settings;
        long long last;
    };
    MoldSettings shapedWithoutSection = BoxMold(MoldType::Negative);
    // An outline shaped around a section needs a section, and Build gets an empty list below, so
    // this construction stops early.
    shapedWithoutSection.shape = MoldShape::AroundSection;
    // The last value is the position reached out of 9. A plain split ends at 1 and the missing
    // outline at 2, so the window does not jump to the end when a build stops early.
    const Case cases[] = {
        {"negative", BoxMold(MoldType::Negative), 9},
        {"positive", BoxMold(MoldType::Positive), 9},
        {"split", BoxMold(MoldType::JustSplit), 1},
        {"no outline", shapedWithoutSection, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and before Build, so the list starts empty and includes the
        // first position.
        ProgressRecorder recorder;
        CMoldBuilder builder;
        // The result is left unchecked because the case without an outline is meant to stop; only
        // the positions matter here.
        builder.Build(part, {}, c.settings);
        ASSERT_FALSE(recorder.positions.empty());
        EXPECT_EQ(recorder.positions.front().first, 0);
        for (std::size_t i = 0; i < recorder.positions.size(); ++i) {
            EXPECT_EQ(recorder.positions[i].second, 9);
            // Position i must be exactly i, so no step is skipped or reported twice. A full
            // construction therefore gives ten calls, 0 to 9.
            EXPECT_EQ(recorder.positions[i].first, static_cast<long long>(i));
        }
        EXPECT_EQ(recorder.positions.back().first, c.last);
    }
}

TEST_F(MoldSceneTest, ProgressPositionsOfTheDrilling)
{
    CMoldBuilder builder;
    ASSERT_TRUE(builder.Build(part, {}, BoxMold(MoldType::Negative)));
    CReferenceHoleList list;
    for (double x : {10.0, 120.0}) {
        CReferenceHole hole;
        hole.x = x;
        hole.y = 10.0;
        list.holes.push_back(hole);
    }
    // One that cannot be drilled still moves the window on.
    list.holes.push_back(list.holes.front());
    list.holes.back().diameter = 0.0;
    // Created only after Build, or the positions of the construction would be mixed with those of
    // the drilling.
    ProgressRecorder recorder;
    const std::vector<int> missed = list.DrillAll(builder.moldA, builder.moldB, builder.planeHeight);
    EXPECT_EQ(missed, std::vector<int>{2});
    // The total is one more than the three holes. The positions start at 0 and move on by one per
    // hole, the failed one included, so they end at 3 of 4.
    const std::vector<std::pair<long long, long long>> expected = {{0, 4}, {1, 4}, {2, 4}, {3, 4}};
    EXPECT_EQ(recorder.positions, expected);
}

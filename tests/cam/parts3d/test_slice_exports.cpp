/*
 * Checks how tapered parts and slice outlines leave the slicing step: as part files, as copies in
 * a project, laid out in a grid, and as a drawing file in either unit. A small fixture builds
 * parts of known, differing sizes and hands them out through a source of two callbacks, one
 * finding a part by slice and part index, the other giving a slice's part count. The export
 * functions take a list of keys and that source. Results are then read back and compared with the
 * fixture's own parts.
 */
#include "cam/parts3d/SliceExports.h"

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceTapered.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "tests/cam/parts3d/SliceShapes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

using slice_test::AddCentredSquare;

namespace {

// Slices of tapered parts built from square pairs; slice s holds counts[s]
// parts, part p of slice s has a bottom side of 20 + s + p mm.
class SlicedParts {
public:
    // The differing sizes let a mixed-up part show in its area: part 0 of slice 1 has a bottom
    // side of 21, part 100 of slice 0 one of 120. The offset is zero so that the sides keep these
    // sizes, and start points are aligned before the pair becomes a part.
    explicit SlicedParts(const std::vector<int>& counts)
    {
        for (std::size_t s = 0; s < counts.size(); ++s)
            for (int p = 0; p < counts[s]; ++p) {
                CQVKCurves bottom, top;
                AddCentredSquare(bottom, 20.0 + static_cast<double>(s) + p);
                AddCentredSquare(top, 10.0);
                TaperedSettings settings;
                settings.offsetMM = 0.0;
                AlignStartPoints(bottom, top, settings);
                auto part = std::make_unique<CTaperedPart>();
                MakeTaperedPart(*part, *bottom.GetAt(0), *top.GetAt(0), settings);
                m_parts[{static_cast<int>(s), p}] = std::move(part);
            }
        m_counts = counts;
    }

    // Both callbacks capture this object, so the source must not outlive it. The pointers it gives
    // out stay owned by the map. An unknown key gives null and a slice index out of range gives a
    // count of 0.
    TaperedPartSource Source()
    {
        return {[this](SliceItemKey key) -> CTaperedPart* {
                    auto it = m_parts.find(key);
                    return it == m_parts.end() ? nullptr : it->second.get();
                },
                [this](int slice) {
                    return slice >= 0 && slice < static_cast<int>(m_counts.size()) ? m_counts[slice] : 0;
                }};
    }

    CTaperedPart& At(int s, int p) { return *m_parts.at({s, p}); }

private:
    std::map<SliceItemKey, std::unique_ptr<CTaperedPart>> m_parts;
    std::vector<int> m_counts;
};

// Compares both stored sides by area, one corner of the extents and the synchro points in order,
// then the width. A differing number of points ends this helper before an index can run past the
// shorter list, but the calling test goes on.
void ExpectSameSides(CTaperedPart& a, CTaperedPart& b)
{
    for (int side = 0; side < 2; ++side) {
        CCurve& ca = a.GetStoredSide(side);
        CCurve& cb = b.GetStoredSide(side);
        EXPECT_NEAR(GetArea(ca), GetArea(cb), 1e-9);
        const CRect2D ra = ca.GetExtents(), rb = cb.GetExtents();
        EXPECT_NEAR(ra.left, rb.left, 1e-9);
        EXPECT_NEAR(ra.top, rb.top, 1e-9);
        ASSERT_EQ(ca.GetSyncPoints().size(), cb.GetSyncPoints().size());
        for (std::size_t i = 0; i < ca.GetSyncPoints().size(); ++i) {
            EXPECT_NEAR(ca.GetSyncPoints()[i].point.x, cb.GetSyncPoints()[i].point.x, 1e-9);
            EXPECT_NEAR(ca.GetSyncPoints()[i].point.y, cb.GetSyncPoints()[i].point.y, 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(a.m_width, b.m_width);
}

}  // namespace

TEST(SliceExports, FileAndProjectNamesCarrySliceAndPartFromOne)
{
    struct Case {
        SliceItemKey key;
        int partsInSlice;
        const char* file;
        const char* project;
    };
    // Both indices are zero based and are written plus one, so key {4, 1} becomes #5-2. The part
    // number appears only when the slice holds more than one part; counts of 1 and 0 both leave it
    // out.
    const Case cases[] = {
        {{2, 0}, 1, "pre#3.p3d", "wing#3"},
        {{4, 1}, 2, "pre#5-2.p3d", "wing#5-2"},
        {{0, 0}, 0, "pre#1.p3d", "wing#1"},
        {{0, 100}, 101, "pre#1-101.p3d", "wing#1-101"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TaperedPartFileName("/out", "pre", c.key, c.partsInSlice), std::filesystem::path("/out") / c.file);
        EXPECT_EQ(TaperedProjectPartName("wing", c.key, c.partsInSlice), c.project);
    }
}

TEST(SliceExports, CheckedPartsAreWrittenAndReadBackUnchanged)
{
    // Slice 3 (index 2) holds one part, slice 5 (index 4) two.
    SlicedParts parts({1, 1, 1, 1, 2});
    const std::filesystem::path folder = TestHome() / "tapered";
    std::filesystem::create_directories(folder);
    const std::vector<SliceItemKey> keys = {{2, 0}, {4, 1}};
    EXPECT_EQ(WriteTaperedParts(folder, "pre", keys, parts.Source()), 2);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    // The set covers the whole folder, so a file for any of the four parts that were not asked for
    // would fail here.
    EXPECT_EQ(names, (std::set<std::string>{"pre#3.p3d", "pre#5-2.p3d"}));
    CTaperedPart read3, read5;
    ASSERT_TRUE(read3.ReadFile(folder / "pre#3.p3d"));
    ASSERT_TRUE(read5.ReadFile(folder / "pre#5-2.p3d"));
    // Without synchro points the comparison of them below would pass without checking anything.
    EXPECT_FALSE(parts.At(2, 0).GetStoredSide(0).GetSyncPoints().empty());
    ExpectSameSides(parts.At(2, 0), read3);
    ExpectSameSides(parts.At(4, 1), read5);
}

TEST(SliceExports, SliceWithMoreThanAHundredPartsKeepsItsKeysApart)
{
    // Part 101 of slice 1 and part 1 of slice 2 are two items.
    SlicedParts parts({101, 1});
    CParts3D project;
    // If keys were packed as slice * 100 + part, {0, 100} and {1, 0} would both be 100 and one
    // part would stand in for the other. Their bottom sides of 120 and 21 make such a mix-up
    // visible.
    AddTaperedPartsToProject(project, "wing", {{0, 100}, {1, 0}}, parts.Source());
    ASSERT_EQ(project.GetSize(), 2);
    EXPECT_EQ(project.GetAt(0)->m_sourcePath, "wing#1-101");
    EXPECT_EQ(project.GetAt(1)->m_sourcePath, "wing#2");
    ExpectSameSides(*project.GetAt(0), parts.At(0, 100));
    ExpectSameSides(*project.GetAt(1), parts.At(1, 0));
    // The project holds copies: the slice's parts stay as they were.
    project.GetAt(0)->GetStoredSide(0).MoveCurve(5.0, 0.0);
    // The bottom side is 20 + 0 + 100 = 120, centred, so its left edge is at -60. Had the project
    // shared the part, the move would have brought it to -55.
    EXPECT_NEAR(parts.At(0, 100).GetStoredSide(0).GetExtents().left, -60.0, 1e-9);
}

TEST(SliceExports, GridRunsRightThenDownInRowsOfTheColumnCount)
{
    // These values fit the whole part of the square root plus one: 3 gives 1 + 1 and 9 gives 3 +
    // 1.
    EXPECT_EQ(GridColumns(1), 2);
    EXPECT_EQ(GridColumns(3), 2);
    EXPECT_EQ(GridColumns(4), 3);
    EXPECT_EQ(GridColumns(9), 4);
    // Nine 20 mm squares centred on the origin: cells of 40 x 40.
    CQVKCurves source;
    for (int i = 0; i < 9; ++i)
        AddCentredSquare(source, 20.0);
    // Each item is a group of curves, here of one. The pointers refer into the source collection,
    // which has to stay alive during the layout.
    std::vector<std::vector<CCurve*>> items;
    for (int i = 0; i < 9; ++i)
        items.push_back({source.GetAt(i)});
    CQVKCurves out;
    LayOutInGrid(items, out);
    ASSERT_EQ(out.GetSize(), 9);
    std::map<double, int> rows;
    for (int i = 0; i < 9; ++i) {
        const CRect2D box = out.GetAt(i)->GetExtents();
        EXPECT_NEAR(box.left, -10.0 + 40.0 * (i % 4), 1e-9) << i;
        // Rows are told apart by the exact value of their bottom edge, so squares of one row must
        // agree to the last bit. Nine items in four columns give rows of 4, 4 and 1, each 40 below
        // the one before.
        ++rows[box.bottom];
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[-10.0], 4);
    EXPECT_EQ(rows[-50.0], 4);
    EXPECT_EQ(rows[-90.0], 1);
}

TEST(SliceExports, DrawingReopensWithTheSameEntitiesInEitherUnit)
{
    for (bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inch" : "mm");
        auto collection = std::make_unique<CQVKCurves>();
        AddCentredSquare(*collection, 25.4);
        AddCentredSquare(*collection, 10.0, 50.0, 0.0);
        const std::string path = (TestHome() / (inch ? "slices_in.vk1" : "slices_mm.vk1")).string();
        // Ownership of the collection moves into the call, so the checks below use known numbers
        // instead of the original curves.
        ASSERT_TRUE(SaveSlicesDrawing(path, std::move(collection), inch));
        CCadDrawing read;
        ASSERT_EQ(read.LoadFile(path), 1);
        CQVKCurves& curves = *read.GetCurves();
        ASSERT_EQ(curves.GetSize(), 2);
        // Sizes are given in millimetres and divided by 25.4 for an inch file: the first square
        // becomes 1 wide. The second is centred at 50 with a side of 10, so its left edge is at 45
        // before scaling.
        const double scale = inch ? 1.0 / 25.4 : 1.0;
        EXPECT_NEAR(curves.GetAt(0)->GetExtents().Width(), 25.4 * scale, 1e-9);
        EXPECT_NEAR(curves.GetAt(1)->GetExtents().left, 45.0 * scale, 1e-9);
        EXPECT_EQ(curves.GetAt(0)->kind, CurveKind::Region);
        EXPECT_EQ(curves.unitName, inch ? "inch" : "millimeter");
    }
}

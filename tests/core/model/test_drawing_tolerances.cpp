// The path library's tolerances follow the drawing in hand: what a file
// stores never changes them for the drawings that come after it.

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"

#include "platform/base/FileIO.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kCircleCount = 12;
constexpr double kHugeExtent = 1e13;

// Circles of radius 1 to kCircleCount along the x axis, added to d as one step.
void AddCircles(CCadDrawing& d)
{
    for (int i = 0; i < kCircleCount; ++i)
        d.curves->AddNewCurve(nullptr)->MakeCircle(30.0 * i, 0.0, 1.0 + i);
    d.PushUndo();
}

// How many circles of the file read back whole: the radius and the centre they
// were saved with. Read with tolerances of its own, so that the count tells
// what the file holds.
int WholeCirclesIn(const fs::path& file)
{
    const PathToleranceScope scope(1000.0, 1e-8);
    CCadDrawing r;
    r.Attach("", nullptr);
    if (r.ReadFile(file.string(), false) != 1)
        return -1;
    int whole = 0;
    for (int i = 0; i < r.curves->GetSize(); ++i) {
        CCurve* c = r.curves->GetAt(i);
        double radius = 0.0;
        PathPoint centre{};
        if (c->kind == CurveKind::Circle && path_arc_radius(c->GetPath(1), &radius) &&
            path_arc_centre(c->GetPath(1), &centre) && std::fabs(radius - (1.0 + i)) < 1e-9 &&
            std::fabs(centre.x - 30.0 * i) < 1e-9 && path_is_closed(c->GetPath(1)))
            ++whole;
    }
    return whole;
}

// A good drawing's file with its stored extents (the block after the header)
// replaced by a rectangle reaching kHugeExtent.
void WriteFileWithHugeExtents(const fs::path& file)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    d.curves->AddNewCurve(nullptr)->MakeCircle(0.0, 0.0, 5.0);
    d.PushUndo();
    CMioMemFile f;
    f.m_nFileForm = 1;
    ASSERT_TRUE(d.WriteToMemFile(f, false));
    std::vector<uint8_t> bytes(f.Data(), f.Data() + f.GetLength());
    CMioMemFile head;
    head.m_nFileForm = 1;
    CCadDrawing::WriteHeader(head);
    const double huge[4] = {-kHugeExtent, kHugeExtent, kHugeExtent, -kHugeExtent};
    ASSERT_GE(bytes.size(), head.GetLength() + sizeof huge);
    std::memcpy(bytes.data() + head.GetLength(), huge, sizeof huge);
    WriteBytes(file, std::string(bytes.begin(), bytes.end()));
}

class DrawingTolerances : public ::testing::Test {
protected:
    void SetUp() override { SetTempFolder(TestHome() / "Temp"); }
    // Every test leaves the program-wide values as it found them.
    PathToleranceScope savedPath;
    double savedLength = LengthTolerance;
    void TearDown() override { LengthTolerance = savedLength; }
};

}  // namespace

// Opening (or partly reading) a file whose stored extents reach 1e13 and then
// saving a good drawing, drawn or opened after it, keeps every circle of the
// good drawing, whatever the program-wide length tolerance was.
TEST_F(DrawingTolerances, AFileWithHugeStoredExtentsSpoilsNoLaterSave)
{
    const fs::path huge = TestHome() / "huge.vk1";
    WriteFileWithHugeExtents(huge);
    const fs::path good = TestHome() / "good.vk1";
    {
        CCadDrawing d;
        d.Attach("", nullptr);
        AddCircles(d);
        ASSERT_TRUE(d.SaveFile(good.string(), false));
        ASSERT_EQ(WholeCirclesIn(good), kCircleCount);
    }
    struct Reader {
        const char* name;
        std::function<void(CCadDrawing&)> read;
    } readers[] = {
        {"open", [&](CCadDrawing& o) { o.LoadFile(huge.string()); }},
        {"read", [&](CCadDrawing& o) { o.ReadFile(huge.string(), false); }},
        {"extents only",
         [&](CCadDrawing& o) {
             CRect2D r;
             o.ReadFileExtents(huge.string(), r);
         }},
        {"units only", [&](CCadDrawing& o) { o.ReadUnitsFromFile(huge.string()); }},
        {"tables only", [&](CCadDrawing& o) { o.ReadTablesFromFile(huge.string()); }},
    };
    // The good drawing: open before the file is read and its circles drawn
    // after, or opened after it.
    struct Later {
        const char* name;
        bool openBefore;
        std::function<void(CCadDrawing&)> make;
    } laters[] = {
        {"drawn after it", true, [](CCadDrawing& d) { AddCircles(d); }},
        {"opened after it", false, [&](CCadDrawing& d) { ASSERT_EQ(d.LoadFile(good.string()), 1); }},
    };
    for (const double length : {0.0, 1e-6, 0.001}) {
        for (const Reader& reader : readers) {
            for (const Later& later : laters) {
                SCOPED_TRACE(std::string(reader.name) + ", good drawing " + later.name + ", length tolerance " +
                             std::to_string(length));
                path_tol_startup();
                LengthTolerance = length;
                CCadDrawing d;
                if (later.openBefore)
                    d.Attach("", nullptr);
                {
                    CCadDrawing other;
                    other.Attach("", nullptr);
                    reader.read(other);
                }
                later.make(d);
                const fs::path saved = TestHome() / "saved.vk1";
                ASSERT_TRUE(d.SaveFile(saved.string(), false));
                EXPECT_EQ(WholeCirclesIn(saved), kCircleCount);
            }
        }
    }
}

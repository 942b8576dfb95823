#include "core/geometry/CGeosGeometryArray.h"
#include "core/geometry/IsNegligible.h"
#include "core/geometry/path/base/PathTolerance.h"

#include <geos_c.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Entities are WKT texts here; the entity model converts its own curves.
GEOSGeometry* FromWkt(GEOSContextHandle_t context, const void* entity)
{
    return GEOSGeomFromWKT_r(context, static_cast<const std::string*>(entity)->c_str());
}

struct GeosFixture : ::testing::Test {
    void SetUp() override { GeosStartup(); }
    void TearDown() override { GeosShutdown(); }
};

}  // namespace

TEST_F(GeosFixture, AddsConvertedEntitiesOnly)
{
    CGeosGeometryArray array(FromWkt);
    EXPECT_EQ(array.AddCurve(nullptr), -1);
    const std::string square = "POLYGON((0 0, 10 0, 10 10, 0 10, 0 0))";
    const std::string empty = "POLYGON EMPTY";     // destroyed again: the leak check sees it
    const std::string broken = "POLYGON((0 0, 1";  // the error handler swallows the message
    EXPECT_EQ(array.AddCurve(&square), 0);
    EXPECT_EQ(array.AddCurve(&empty), -1);
    EXPECT_EQ(array.AddCurve(&broken), -1);
    EXPECT_EQ(array.AddCurve(&square), 1);
    EXPECT_EQ(array.GetSize(), 2);
    double area = 0;
    ASSERT_EQ(GEOSArea_r(GeosContext(), array.GetAt(0), &area), 1);
    EXPECT_EQ(area, 100.0);

    // Null elements are skipped.
    EXPECT_EQ(array.Add(nullptr), 2);
    array.DestroyAll();
    EXPECT_EQ(array.GetSize(), 0);

    // Without a conversion nothing is added.
    CGeosGeometryArray none;
    EXPECT_EQ(none.AddCurve(&square), -1);
}

TEST_F(GeosFixture, LeavingScopeDestroysNoGeometry)
{
    GEOSGeometry* kept = nullptr;
    {
        CGeosGeometryArray array(FromWkt);
        const std::string line = "LINESTRING(0 0, 3 4)";
        ASSERT_EQ(array.AddCurve(&line), 0);
        kept = array.GetAt(0);
    }
    // Still alive: a destroyed geometry would be a use after free here.
    double length = 0;
    ASSERT_EQ(GEOSLength_r(GeosContext(), kept, &length), 1);
    EXPECT_EQ(length, 5.0);
    GEOSGeom_destroy_r(GeosContext(), kept);
}

TEST(GeosStartup, ContextLivesBetweenStartAndEnd)
{
    EXPECT_EQ(GeosContext(), nullptr);
    GeosStartup();
    GEOSContextHandle_t context = GeosContext();
    ASSERT_NE(context, nullptr);
    GeosStartup();  // a second start keeps the context
    EXPECT_EQ(GeosContext(), context);
    CGeosGeometryArray array(FromWkt);
    GeosShutdown();
    EXPECT_EQ(GeosContext(), nullptr);
    const std::string point = "POINT(1 1)";
    EXPECT_EQ(array.AddCurve(&point), -1);
    GeosShutdown();
}

TEST(IsNegligible, AtMostThePointTolerance)
{
    const PathToleranceScope scope;
    path_tol_startup();
    EXPECT_TRUE(IsNegligible(5e-6));
    EXPECT_TRUE(IsNegligible(-1e-5));
    EXPECT_TRUE(IsNegligible(0.0));
    EXPECT_FALSE(IsNegligible(2e-5));
    EXPECT_FALSE(IsNegligible(-2e-5));
}

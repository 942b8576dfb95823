/*
 * Checks the path tolerances: a base value, a point tolerance of base times a factor, and a fine
 * tolerance of a hundredth of the base. The values live in a process-wide record, which a thread
 * can cover with a record of its own. The tests go through start-up values, setters, saving and
 * restoring by scope, fitting to drawing extents, and the separation between threads. They change
 * shared state, so they begin from the start-up values and the fixture puts the earlier ones back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "core/geometry/path/base/PathTolerance.h"

namespace {

// Every test leaves the process-wide values as it found them.
class PathTolTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for every test, so this member saves the values
    // before the body runs and restores them when the object is destroyed, even after a failed
    // assertion.
    PathToleranceScope keep_;
};

// Reads through the accessors and not g_path_tol, so inside a PathThreadTolerances block it sees
// the thread's own record.
void expect_values(double base, double point, double fine)
{
    EXPECT_DOUBLE_EQ(path_tol_base(), base);
    EXPECT_DOUBLE_EQ(path_tol_point(), point);
    EXPECT_DOUBLE_EQ(path_tol_fine(), fine);
}

}  // namespace

TEST_F(PathTolTest, StartUpValues)
{
    path_tol_startup();
    EXPECT_EQ(path_tol_get(), 1e-8);
    EXPECT_DOUBLE_EQ(path_tol_get_point_factor(), 1000.0);
    expect_values(1e-8, 1e-5, 1e-10);
}

TEST_F(PathTolTest, SettingTheBaseKeepsTheFactor)
{
    path_tol_startup();
    path_tol_set(2e-8);
    expect_values(2e-8, 2e-5, 2e-10);
    EXPECT_DOUBLE_EQ(path_tol_get_point_factor(), 1000.0);

    path_tol_set_point_factor(10.0);
    expect_values(2e-8, 2e-7, 2e-10);
    // The factor of 10 set above survives the new base: 1e-6 * 10 gives the point tolerance 1e-5.
    path_tol_set(1e-6);
    expect_values(1e-6, 1e-5, 1e-8);
}

TEST_F(PathTolTest, InvalidValuesAreIgnored)
{
    path_tol_startup();
    for (double bad : {0.0, -1e-8, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        path_tol_set(bad);
        path_tol_set_point_factor(bad);
        expect_values(1e-8, 1e-5, 1e-10);
    }
}

TEST_F(PathTolTest, RestoringFactorThenBaseGivesTheValuesBack)
{
    path_tol_startup();
    path_tol_set(3.7e-9);
    path_tol_set_point_factor(123.0);
    const PathTolerances before = g_path_tol;
    const double factor = path_tol_get_point_factor();
    const double base = path_tol_get();

    path_tol_set(1e-6);
    path_tol_set_point_factor(10.0);
    path_tol_set(1e-12);
    path_tol_set_point_factor(7.0);
    path_tol_set(5e-3);

    // The point tolerance is computed again from factor and base, 3.7e-9 * 123 = 4.551e-7, so the
    // comparison below allows a relative error of 1e-14 for rounding.
    path_tol_set_point_factor(factor);
    path_tol_set(base);
    EXPECT_NEAR(path_tol_base(), before.base, before.base * 1e-14);
    EXPECT_NEAR(path_tol_point(), before.point, before.point * 1e-14);
    EXPECT_NEAR(path_tol_fine(), before.fine, before.fine * 1e-14);
}

TEST_F(PathTolTest, ScopeRestoresExactly)
{
    path_tol_startup();
    path_tol_set(3.7e-9);
    const PathTolerances before = g_path_tol;
    {
        // The factor comes first and the base second: 10 * 1e-6 = 1e-5.
        PathToleranceScope scope(10.0, 1e-6);
        expect_values(1e-6, 1e-5, 1e-8);
        EXPECT_EQ(scope.saved_base(), 3.7e-9);
        {
            // Without arguments a scope changes nothing at first; it only remembers the current
            // values, here those of the outer scope, and brings them back at its end.
            PathToleranceScope inner;
            path_tol_set(1e-12);
        }
        expect_values(1e-6, 1e-5, 1e-8);
    }
    // Exact comparison on purpose: a scope has to put the stored values back, as computing them
    // again could differ in the last bit.
    EXPECT_EQ(g_path_tol.base, before.base);
    EXPECT_EQ(g_path_tol.point, before.point);
    EXPECT_EQ(g_path_tol.fine, before.fine);
}

TEST_F(PathTolTest, FitExtents)
{
    struct Case {
        const char* name;
        double l, t, r, b, precision;
        double factor, base;
    };
    // The base is precision * 0.01 / F, at most 1e-7. For "drawing" that is 1e-8 / 800 = 1.25e-11;
    // for "coarse precision" 1e-2 * 0.01 / 10 = 1e-5, which the cap brings down to 1e-7.
    const Case cases[] = {
        // Extents within [-1000, 1000], precision 1e-6: F = largest |coordinate|.
        {"drawing", -250.0, 400.0, 800.0, -10.0, 1e-6, 800.0, 1e-8 / 800.0},
        {"unit square", 0.0, 1.0, 1.0, 0.0, 1e-6, 1.0, 1e-8},
        {"negative side wins", -1000.0, 5.0, 3.0, -2.0, 1e-6, 1000.0, 1e-11},
        // A tiny drawing keeps the default factor; the base is capped at 1e-7.
        {"point-sized", 5.0, 5.0, 5.0, 5.0, 1e-6, 1000.0, 1e-11},
        {"coarse precision", 0.0, 10.0, 10.0, 0.0, 1e-2, 10.0, 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for every row: the point-sized one expects the start-up factor of 1000, not the
        // one fitted by the row before.
        path_tol_startup();
        EXPECT_TRUE(path_tol_fit_extents(c.l, c.t, c.r, c.b, c.precision));
        EXPECT_NEAR(path_tol_get_point_factor(), c.factor, c.factor * 1e-12);
        EXPECT_NEAR(path_tol_get(), c.base, c.base * 1e-12);
        EXPECT_NEAR(path_tol_point(), c.factor * c.base, c.factor * c.base * 1e-12);
        EXPECT_NEAR(path_tol_fine(), c.base * 0.01, c.base * 1e-14);
    }
}

TEST_F(PathTolTest, FitExtentsFromAFileOnlyGrowsTheFactor)
{
    path_tol_startup();
    // Factor 1000 already: extents of size 800 do not change anything.
    EXPECT_FALSE(path_tol_fit_extents(0.0, 800.0, 800.0, 0.0, 1e-6, true));
    expect_values(1e-8, 1e-5, 1e-10);
    EXPECT_TRUE(path_tol_fit_extents(0.0, 5000.0, 5000.0, 0.0, 1e-6, true));
    EXPECT_DOUBLE_EQ(path_tol_get_point_factor(), 5000.0);
    // Bad input changes nothing.
    const PathTolerances before = g_path_tol;
    EXPECT_FALSE(path_tol_fit_extents(0.0, std::nan(""), 1.0, 0.0, 1e-6));
    EXPECT_FALSE(path_tol_fit_extents(0.0, 1.0, 1.0, 0.0, 0.0));
    EXPECT_EQ(g_path_tol.base, before.base);
    EXPECT_EQ(g_path_tol.point, before.point);
}

// A thread's own tolerances: its reads and sets (scopes inside included)
// reach its own record only; another thread, and the thread itself once the
// record goes, see the process-wide values untouched.
TEST_F(PathTolTest, ThreadOwnTolerancesStayOnTheirThread)
{
    path_tol_startup();
    const PathTolerances process = g_path_tol;
    PathTolerances seen_elsewhere{};
    {
        PathThreadTolerances own(10.0, 1e-6);
        expect_values(1e-6, 1e-5, 1e-8);
        {
            PathToleranceScope inner(10.0, 1e-9);
            path_tol_set(1e-4);
            expect_values(1e-4, 1e-3, 1e-6);
            // Started while this thread's base is 1e-4, the other thread still has to read the
            // process-wide values. The join makes its writes visible here before seen_elsewhere is
            // read.
            std::thread other([&] { seen_elsewhere = {path_tol_base(), path_tol_point(), path_tol_fine()}; });
            other.join();
        }
        expect_values(1e-6, 1e-5, 1e-8);
        {
            PathThreadTolerances nested(1000.0, 1e-7);
            expect_values(1e-7, 1e-4, 1e-9);
        }
        // The end of the nested record uncovers the enclosing record of this thread, not the
        // process-wide one.
        expect_values(1e-6, 1e-5, 1e-8);
        EXPECT_EQ(g_path_tol.base, process.base);
        EXPECT_EQ(g_path_tol.point, process.point);
    }
    EXPECT_EQ(seen_elsewhere.base, process.base);
    EXPECT_EQ(seen_elsewhere.point, process.point);
    EXPECT_EQ(seen_elsewhere.fine, process.fine);
    expect_values(process.base, process.point, process.fine);
}

// A worker takes the record of the thread that set it to work exactly, even
// values no factor and base would give back to the last bit.
TEST_F(PathTolTest, ThreadOwnTolerancesTakeAGivenRecordExactly)
{
    path_tol_startup();
    const PathTolerances process = g_path_tol;
    // Values that do not fit together on purpose: the fine tolerance would be 3e-11 if derived
    // from the base 3e-9, so rebuilding the record from a factor and a base could not pass.
    const PathTolerances given{3e-9, 7.000000000000001e-6, 1e-13};
    PathTolerances seen{};
    std::thread worker([&] {
        PathThreadTolerances own(given);
        seen = {path_tol_base(), path_tol_point(), path_tol_fine()};
        path_tol_set(1e-7);  // its own record only
    });
    worker.join();
    EXPECT_EQ(seen.base, given.base);
    EXPECT_EQ(seen.point, given.point);
    EXPECT_EQ(seen.fine, given.fine);
    EXPECT_EQ(g_path_tol.base, process.base);
    EXPECT_EQ(g_path_tol.point, process.point);
    EXPECT_EQ(g_path_tol.fine, process.fine);
}

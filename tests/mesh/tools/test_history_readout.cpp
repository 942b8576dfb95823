// The placing tools' history as the dialogs use it (depth 10, the log line of
// each recorded state, the log kept short) and the read-out of a placement,
// beside scipy's reading of the same rotation.

#include "mesh/CStlUndoHistory.h"

#include "core/geometry/3d/CTransform3D.h"
#include "platform/base/CaughtException.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// For angles and positions known exactly; the comparison with scipy further down allows 1e-7.
constexpr double kReadOutTolerance = 1e-9;

// The move ends up in m[0][3], so the number passed in marks a state and shows later which one
// undo or redo brought back.
CTransform3D Moved(double dx)
{
    CTransform3D t;
    t.Translate(dx, 0, 0, 0);
    return t;
}

// Counts only lines equal to the whole text; a line that merely contains it is not counted.
long LogLinesOf(const char* text)
{
    const auto lines = ErrorLogLines();
    return std::count(lines.begin(), lines.end(), std::string(text));
}

bool HaveScipy()
{
    // The exit status is 0 only when this interpreter exists and the import succeeds, so a missing
    // Python and a missing scipy both read as "not there".
    return std::system("/usr/bin/python3 -c 'from scipy.spatial.transform import Rotation' >/dev/null 2>&1") == 0;
}

// scipy's angles about the fixed X, Y and Z axes of the transform's rotation part.
bool ScipyAngles(const CTransform3D& t, double (&angles)[3])
{
    std::ostringstream matrix;
    // Seventeen significant digits carry a double through text unchanged.
    matrix.precision(17);
    // Writes the nine rotation entries row by row, with a comma before each but the first, where r
    // + c is 0. The fourth column, the move, is left out.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix << (r + c ? "," : "") << t.m[r][c];
    // In scipy the lower-case 'xyz' means turns about fixed axes, and as_euler answers in radians
    // by default.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -W ignore -c \"import numpy as np; from scipy.spatial.transform import Rotation as R; "
        "print(*R.from_matrix(np.array([" +
        matrix.str() + "]).reshape(3,3)).as_euler('xyz'))\" 2>/dev/null");
    std::istringstream in(out);
    // False when fewer than three numbers come back, as when the script fails and prints nothing;
    // the caller then leaves out the comparison.
    return static_cast<bool>(in >> angles[0] >> angles[1] >> angles[2]);
}

// The same angle, counting a whole turn as nothing.
double AngleGap(double a, double b)
{
    // The remainder is taken to the nearest whole turn: pi against -pi differs by 2 pi, which
    // leaves 0.
    return std::abs(std::remainder(a - b, 2 * kPi));
}

}  // namespace

TEST(StlHistoryDialogs, DepthTenPushesUndoRedoAndClear)
{
    // Depth 10 holds eleven states: the eleventh push still drops nothing, the twelfth sets the
    // truncated mark.
    CStlUndoHistory history(10);
    CTransform3D target;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::size_t undo, redo;
        bool truncated;
        double targetDx;  // NAN: not looked at
    };
    // Counts from 0, so after twelve pushes the newest state has dx 11; undo then gives 10 and
    // redo gives 11 again.
    int pushed = 0;
    const auto push = [&] {
        const CTransform3D t = Moved(pushed++);
        history.PushTransform(&t);
    };
    const auto pushMany = [&](int n) {
        // The count is captured by value because the returned function runs after pushMany has
        // ended; push itself lives as long as the test.
        return [&, n] {
            for (int i = 0; i < n; ++i)
                push();
        };
    };
    // The steps share one history and one target, so each row's figures depend on the rows before
    // it.
    const Step steps[] = {
        {"eleven pushes", pushMany(11), 11, 0, false, NAN},
        {"the twelfth drops the oldest", pushMany(1), 11, 0, true, NAN},
        {"one undo leaves the state before", [&] { history.Undo(target); }, 10, 1, true, 10.0},
        {"redo", [&] { history.Redo(target); }, 11, 0, true, 11.0},
        {"undo after redo restores", [&] { history.Undo(target); }, 10, 1, true, 10.0},
        {"a push after undo clears redo", pushMany(1), 11, 0, true, NAN},
        {"SetDepth 5 clears", [&] { history.SetDepth(5); }, 0, 0, false, NAN},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(history.UndoCount(), s.undo);
        EXPECT_EQ(history.RedoCount(), s.redo);
        EXPECT_EQ(history.Truncated(), s.truncated);
        // NaN compares unequal to everything, so it has to be recognised before the comparison.
        if (!std::isnan(s.targetDx)) {
            EXPECT_DOUBLE_EQ(target.m[0][3], s.targetDx);
        }
    }
    // A single state: undo leaves the target as it was.
    history.PushTransform(nullptr);
    // The history was emptied by the last step and now holds one state, so there is nothing
    // earlier to go back to and the 42 must survive.
    target = Moved(42);
    history.Undo(target);
    EXPECT_DOUBLE_EQ(target.m[0][3], 42.0);
}

TEST(StlHistoryDialogs, EachStateOverAnEarlierOneIsLoggedInTheShortLog)
{
    // The log is not part of the history object, so lines left from earlier work would upset the
    // counts.
    ClearErrorLog();
    CStlUndoHistory history(10);
    history.PushTransform(nullptr);
    history.PushTransform(nullptr);
    EXPECT_EQ(LogLinesOf(CStlUndoHistory::kLogLine), 0);
    history.PushTransform(nullptr);
    EXPECT_EQ(LogLinesOf(CStlUndoHistory::kLogLine), 1);
    // At depth 1 none of the five pushes adds a line, so the count stays at the one from the
    // deeper history.
    CStlUndoHistory shallow(1);
    for (int i = 0; i < 5; ++i)
        shallow.PushTransform(nullptr);
    EXPECT_EQ(LogLinesOf(CStlUndoHistory::kLogLine), 1);
    // Many states keep the log within its length.
    for (int i = 0; i < 3 * static_cast<int>(kErrorLogLines); ++i)
        history.PushTransform(nullptr);
    EXPECT_EQ(ErrorLogLines().size(), kErrorLogLines);
    ClearErrorLog();
}

TEST(StlHistoryDialogs, ReadOutBesideScipy)
{
    struct Case {
        const char* what;
        CTransform3D transform;
        double x, y, z, ax, ay, az;
        bool rotation;  // scipy can read it
    };
    // Starts from a fresh transform and applies the calls in order. Turning before moving keeps
    // the move unturned, so (1, 2, 3) is read back as given.
    const auto make = [](auto build) {
        CTransform3D t;
        build(t);
        return t;
    };
    // No rotation at all: the read-out must still give zero angles and not NaN, and take the
    // position from the fourth column.
    CTransform3D zero;
    for (auto& row : zero.m)
        for (double& v : row)
            v = 0.0;
    CTransform3D zeroMoved = zero;
    zeroMoved.m[0][3] = 4;
    zeroMoved.m[1][3] = 5;
    zeroMoved.m[2][3] = 6;
    const Case cases[] = {
        {"identity", CTransform3D(), 0, 0, 0, 0, 0, 0, true},
        {"90 about Z, moved (1,2,3)", make([](CTransform3D& t) {
             t.RotateZ(kPi / 2, 0);
             t.Translate(1, 2, 3, 0);
         }),
         1, 2, 3, 0, 0, kPi / 2, true},
        {"180 about X reads +pi", make([](CTransform3D& t) { t.RotateX(kPi, 0); }), 0, 0, 0, kPi, 0, 0, true},
        {"all zero", zero, 0, 0, 0, 0, 0, 0, false},
        {"all zero but the move", zeroMoved, 4, 5, 6, 0, 0, 0, false},
    };
    // Each check starts a Python process, so it is asked once for all the cases.
    const bool scipy = HaveScipy();
    if (!scipy)
        std::cout << "scipy not found: the read-out is checked on its own\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double x, y, z, ax, ay, az;
        c.transform.GetPositionAndAngles(x, y, z, ax, ay, az);
        EXPECT_NEAR(x, c.x, kReadOutTolerance);
        EXPECT_NEAR(y, c.y, kReadOutTolerance);
        EXPECT_NEAR(z, c.z, kReadOutTolerance);
        EXPECT_NEAR(ax, c.ax, kReadOutTolerance);
        EXPECT_NEAR(ay, c.ay, kReadOutTolerance);
        EXPECT_NEAR(az, c.az, kReadOutTolerance);
        double angles[3];
        if (scipy && c.rotation && ScipyAngles(c.transform, angles)) {
            // Compared modulo a whole turn, since scipy may give -pi for the half turn where the
            // read-out above must give +pi.
            EXPECT_LT(AngleGap(ax, angles[0]), 1e-7);
            EXPECT_LT(AngleGap(ay, angles[1]), 1e-7);
            EXPECT_LT(AngleGap(az, angles[2]), 1e-7);
        }
    }
}

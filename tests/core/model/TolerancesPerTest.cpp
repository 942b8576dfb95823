// Every test of this program starts from the program-wide tolerances the
// process started with. The length tolerance and the path library's
// tolerances follow the drawing in hand: making a drawing, undoing in it or
// opening one sets them, as the program wants. A test that does so would hand
// its drawing's tolerances to whichever test runs after it (a construction
// line reaching only as far as a small drawing's point factor allows, a new
// drawing taking the precision of a file opened before), so each test runs
// inside a scope that puts them back.

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class TolerancesPerTest final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        m_path.emplace();
        m_length = LengthTolerance;
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        m_path.reset();
        LengthTolerance = m_length;
    }

    std::optional<PathToleranceScope> m_path;
    double m_length = 0.0;
};

// Installed before main runs: the listener list exists as soon as it is asked for.
const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TolerancesPerTest);
    return true;
}();

}  // namespace

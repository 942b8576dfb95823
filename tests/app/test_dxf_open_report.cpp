// DXF files opened with Ctrl+O in the main frame: a drawing with entities on
// layers that are off or frozen and with coordinates that do not read opens,
// and one message says what was passed over; a file cut short and a binary
// DXF open nothing, and their message says on a second line what failed.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The drawings of tests/data/dxf/passover_fixtures.py, made with ezdxf; empty
// when ezdxf is not installed.
fs::path MakeFixtures()
{
    const fs::path dir = TestHome() / "passover";
    fs::create_directories(dir);
    const std::string command = "/usr/bin/python3 '" + (TestDataFolder() / "dxf" / "passover_fixtures.py").string() +
                                "' '" + dir.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) {
    }
    return pclose(pipe) == 0 ? dir : fs::path();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

}  // namespace

TEST(DxfOpenReport, PassedOverEntitiesAreReportedAndDamagedFilesSayWhy)
{
    const fs::path fixtures = MakeFixtures();
    if (fixtures.empty())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    CMainFrame frame("Ombrix");
    frame.showMaximized();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    fs::path next;
    frame.chooseOpenFile = [&] { return next.string(); };
    auto open = [&](const char* name) {
        next = TestHome() / name;
        fs::copy_file(fixtures / name, next, fs::copy_options::overwrite_existing);
        TestReporter().messages.clear();
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
    };

    const struct {
        const char* file;
        int entities;
        std::vector<std::string> said;
    } opened[] = {
        {"layer_states.dxf",
         2,
         {"The drawing is open, but 2 of its entities were passed over:", "1 on layers that are off",
          "1 on frozen layers"}},
        {"bad_numbers.dxf",
         1,
         {"The drawing is open, but 3 of its entities were passed over:",
          "3 with a coordinate that is not a number, not finite or out of range"}},
    };
    int windows = 0;
    for (const auto& c : opened) {
        SCOPED_TRACE(c.file);
        open(c.file);
        ASSERT_EQ(frame.MdiArea()->subWindowList().size(), ++windows);
        CChildFrameCad* child = frame.ActiveCadFrame();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetView()->GetDrawing()->GetCurves()->GetSize(), c.entities);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(Lines(TestReporter().messages[0].text), c.said);
    }

    const struct {
        const char* file;
        const char* second;  // the start of the second line
    } refused[] = {
        {"truncated.dxf", "Line "},
        {"binary.dxf", "Binary DXF is not read"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        open(c.file);
        EXPECT_EQ(frame.MdiArea()->subWindowList().size(), windows);
        ASSERT_FALSE(TestReporter().messages.empty());
        const std::vector<std::string> lines = Lines(TestReporter().messages[0].text);
        ASSERT_EQ(lines.size(), 2u) << TestReporter().messages[0].text;
        EXPECT_EQ(lines[0], "Error while loading the DXF file!");
        EXPECT_EQ(lines[1].rfind(c.second, 0), 0u) << lines[1];
    }
}

// "Cut Parts" of the start-up panel on a plot whose outline only the traced
// picture closes: a square with a gap wider than the joining tolerance and a
// spur at a corner. The program asks "Unresolved geometry", the user applies
// the processing, and the Simple cut opens on the one closed part.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "tests/app/ShellTestSupport.h"

#include "app/AppReporter.h"
#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/model/parts/RasterContour.h"
#include "ui/cam/CDialSimpleCut.h"
#include "ui/cam/PictureDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// Tracing the picture behind the plot takes a while under the sanitizers.
constexpr int kPatientMs = 60000;

struct Seen {
    bool asked = false;
    bool precisionShown = false;
    int parts = -1;
    double area = 0.0;
};

}  // namespace

TEST(StartupRasterContour, AGroupOnlyThePictureClosesBecomesAPart)
{
    ResetRasterContourChoice();
    // From the panel on, the program's own reporter asks its questions in the
    // real dialogs.
    AppReporter reporter;
    IReporter* previous = nullptr;
    // 40 plotter units a millimetre: a 1000 mm square whose top has a gap of
    // 0.6 mm, more than joining and face tracing close at the importer's
    // tolerance but less than a pixel of the picture, and a spur out of its
    // lower left corner.
    const fs::path plot = TestHome() / "fixture" / "gap.plt";
    WriteBytes(plot, "IN;SP1;PU2000,2000;PD42000,2000,42000,42000,22012,42000;"
                     "PU21988,42000;PD2000,42000,2000,2000,400,400;PU;\n");
    Seen seen;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        WhenModal("ImportFileDialog", [&](QWidget* window) { ChoosePlotFile(window, plot); });
        WhenModalOf<CDialUnresolvedGeometry>(
            [&](CDialUnresolvedGeometry* dialog) {
                seen.asked = true;
                auto* choices = dialog->findChild<QComboBox*>("ctl2477");
                ASSERT_NE(choices, nullptr);
                // From "APPLY ... these curves" to "APPLY ... and next curves of the file".
                EXPECT_EQ(choices->currentIndex(), 2);
                QTest::keyClick(choices, Qt::Key_Down);
                EXPECT_EQ(choices->currentIndex(), 3);
                auto* precisions = dialog->findChild<QComboBox*>("ctl2478");
                ASSERT_NE(precisions, nullptr);
                seen.precisionShown = precisions->isVisibleTo(dialog);
                ClickButton(dialog, "ctl1");
            },
            kPatientMs);
        WhenModalOf<CDialSimpleCut>(
            [&, panel](CDialSimpleCut* dialog) {
                CQVKCurves& parts = dialog->Logic().Parts();
                seen.parts = parts.GetSize();
                if (seen.parts > 0)
                    seen.area = std::abs(GetArea(*parts.GetAt(0)));
                ClickButton(dialog, "ctl2");
                QTimer::singleShot(100, [panel] {
                    ClickButton(panel, "Button2");
                    QTimer::singleShot(300, [] { FindFrame()->findChild<QAction*>("FileExit")->trigger(); });
                });
            },
            kPatientMs);
        previous = SetReporter(&reporter);
        ClickButton(panel, "Button2358");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    if (previous != nullptr)
        SetReporter(previous);

    EXPECT_TRUE(seen.asked);
    EXPECT_TRUE(seen.precisionShown);
    EXPECT_EQ(seen.parts, 1);
    EXPECT_NEAR(seen.area, 1e6, 1000.0);
    // "These and next curves" stays for the rest of the run.
    EXPECT_EQ(RasterContourChoice(), RasterChoice::ApplyAll);
    ResetRasterContourChoice();
}

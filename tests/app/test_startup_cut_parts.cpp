// "Cut Parts" of the start-up panel through the real widgets: the file dialog
// takes a plot of two squares, the Simple cut opens on its parts; "Cut
// Laminated Parts" opens its dialog; each leaves the panel open.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/settings/IniFilePath.h"
#include "ui/cam/CDialLaminatedCut.h"
#include "ui/cam/CDialSimpleCut.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

struct Seen {
    bool fileDialog = false;
    std::string blockText;
    int parts = -1;
    bool laminatedOpened = false;
    bool panelOpenAfterCut = false;
    bool panelOpenAfterLaminated = false;
};

}  // namespace

TEST(StartupCutParts, APlotOfTwoSquaresReachesTheSimpleCut)
{
    // Two 10 x 10 squares 10 apart, in plotter units (40 a millimetre).
    const fs::path plot = TestHome() / "fixture" / "squares.plt";
    WriteBytes(plot, "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU800,0;PD1200,0,1200,400,800,400,800,0;PU;\n");
    Seen seen;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        WhenModal("ImportFileDialog", [&](QWidget* window) {
            seen.fileDialog = true;
            ChoosePlotFile(window, plot);
        });
        WhenModalOf<CDialSimpleCut>([&, panel](CDialSimpleCut* dialog) {
            seen.blockText = dialog->findChild<QLabel*>("ctl1196")->text().toStdString();
            seen.parts = dialog->Logic().Parts().GetSize();
            ClickButton(dialog, "ctl2");
            QTimer::singleShot(100, [&, panel] {
                seen.panelOpenAfterCut = QApplication::activeModalWidget() == panel;
                WhenModalOf<CDialLaminatedCut>([&](CDialLaminatedCut* laminated) {
                    seen.laminatedOpened = laminated->windowTitle() == "Laminated cut";
                    ClickButton(laminated, "ctl2");
                });
                ClickButton(panel, "Button2361");
                seen.panelOpenAfterLaminated = QApplication::activeModalWidget() == panel;
                ClickButton(panel, "Button2");
                QTimer::singleShot(300, [] { FindFrame()->findChild<QAction*>("FileExit")->trigger(); });
            });
        });
        ClickButton(panel, "Button2358");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);

    EXPECT_TRUE(seen.fileDialog);
    EXPECT_EQ(seen.parts, 2);
    // The two squares' frame with the default kerf of 2 around.
    EXPECT_EQ(seen.blockText, "Minimal foam block size = 32 mm x 12 mm");
    EXPECT_TRUE(seen.panelOpenAfterCut);
    EXPECT_TRUE(seen.laminatedOpened);
    EXPECT_TRUE(seen.panelOpenAfterLaminated);
    EXPECT_EQ(IniFilePath().IniReadInt("ImportaRegioni", "IndFilter", -1), 5);
}

// "Cut Along Vector" and "Tangential Cut" of the start-up panel through the
// real widgets: the file dialog takes a plot of one open line, which reaches
// the Along-vector cut; the Tangential cut opens on its stored arc.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "cam/hotwire/AlongVectorCutLogic.h"
#include "core/settings/IniFilePath.h"
#include "ui/cam/CDialAlongVectorCut.h"
#include "ui/cam/CDialTangentialCut.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

}  // namespace

TEST(StartupAlongVectorTangential, APlotOfOneLineReachesTheAlongVectorCut)
{
    // An L of 50 and 20 mm in plotter units (40 a millimetre).
    const fs::path plot = TestHome() / "fixture" / "line.plt";
    WriteBytes(plot, "IN;SP1;PU0,0;PD2000,0,2000,800;PU;\n");
    bool fileDialog = false, panelOpen = false;
    std::string alongText, tangentialText;
    int pathSize = -1;
    WhenModal("LanguageDialog", [](QWidget* dialog) { ClickButton(dialog, "Ok"); });
    WhenModal("StartupPanel", [&](QWidget* panel) {
        WhenModal("ImportFileDialog", [&](QWidget* window) {
            fileDialog = true;
            ChoosePlotFile(window, plot);
        });
        WhenModalOf<CDialAlongVectorCut>([&, panel](CDialAlongVectorCut* dialog) {
            alongText = dialog->findChild<QLabel*>("ctl1196")->text().toStdString();
            ClickButton(dialog, "ctl2250");
            pathSize = dialog->Logic().Engine().GetPath().GetSize();
            ClickButton(dialog, "ctl2");
            QTimer::singleShot(100, [&, panel] {
                panelOpen = QApplication::activeModalWidget() == panel;
                WhenModalOf<CDialTangentialCut>([&, panel](CDialTangentialCut* tangential) {
                    tangentialText = tangential->findChild<QLabel*>("ctl1196")->text().toStdString();
                    ClickButton(tangential, "ctl2");
                    QTimer::singleShot(100, [panel] {
                        ClickButton(panel, "Button2");
                        QTimer::singleShot(300, [] { FindFrame()->findChild<QAction*>("FileExit")->trigger(); });
                    });
                });
                ClickButton(panel, "Button2362");
            });
        });
        ClickButton(panel, "Button2360");
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    WriteBytes(options.programFolder / "Ombrix.uni", "\"mm\",\"mm\",1.0,0\n");
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);

    EXPECT_TRUE(fileDialog);
    EXPECT_EQ(alongText, "Minimal foam block size = 51 mm x 21 mm");
    EXPECT_EQ(pathSize, 1);
    EXPECT_TRUE(panelOpen);
    EXPECT_EQ(tangentialText, "Minimal Foam size: dx = 460 mm - dy = 230 mm");
    EXPECT_EQ(IniFilePath().IniReadInt("ImportaPolilinea", "IndFilter", -1), 5);
}

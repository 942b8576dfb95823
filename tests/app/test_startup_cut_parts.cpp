// "Cut Parts" of the start-up panel through the real widgets: the file dialog
// takes a plot of two squares, the Simple cut opens on its parts; the cuts
// whose dialogs are still to come say so and leave the panel open.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/settings/IniFilePath.h"
#include "ui/cam/CDialSimpleCut.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

CMainFrame* FindFrame()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<CMainFrame*>(w))
            return frame;
    return nullptr;
}

// Runs action on the next modal window of type W.
template <class W>
void WhenModalOf(std::function<void(W*)> action)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action] {
        if (auto* modal = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if ((*waited += 10) > 30000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window";
        }
    });
    timer->start(10);
}

struct Seen {
    bool fileDialog = false;
    std::string blockText;
    int parts = -1;
    QString notAvailable;
    bool panelOpenAfterCut = false;
    bool panelOpenAfterMessage = false;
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
            auto* types = window->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            // The fifth kind: HPGL plots.
            types->setCurrentIndex(4);
            auto* name = window->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(plot.string()));
            QTest::keyClick(name, Qt::Key_Return);
        });
        WhenModalOf<CDialSimpleCut>([&, panel](CDialSimpleCut* dialog) {
            seen.blockText = dialog->findChild<QLabel*>("ctl1196")->text().toStdString();
            seen.parts = dialog->Logic().Parts().GetSize();
            ClickButton(dialog, "ctl2");
            QTimer::singleShot(100, [&, panel] {
                seen.panelOpenAfterCut = QApplication::activeModalWidget() == panel;
                TestReporter().messages.clear();
                ClickButton(panel, "Button2361");
                for (const ReportedMessage& m : TestReporter().messages)
                    seen.notAvailable += QString::fromStdString(m.text);
                seen.panelOpenAfterMessage = QApplication::activeModalWidget() == panel;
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
    EXPECT_EQ(seen.blockText, "Minimal foam block size = 31 mm x 11 mm");
    EXPECT_TRUE(seen.panelOpenAfterCut);
    EXPECT_EQ(seen.notAvailable, "This cut is not available yet");
    EXPECT_TRUE(seen.panelOpenAfterMessage);
    EXPECT_EQ(IniFilePath().IniReadInt("ImportaRegioni", "IndFilter", -1), 5);
}

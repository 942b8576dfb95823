// What a new home starts with: the bar layout shipped for the screen's height,
// imported once, and the program's style tables and symbols from the seeded folders.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/ProgramStyleTables.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "app/MainFrameToolBars.h"
#include "app/UiLanguage.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"

#include <QScreen>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// Splits a comma-separated list into numbers, keeping their order. Empty parts are skipped, so an
// empty list gives no ids instead of a single 0.
std::vector<int> Ids(const std::string& list)
{
    std::vector<int> ids;
    for (const QString& id : QString::fromStdString(list).split(',', Qt::SkipEmptyParts))
        ids.push_back(id.toInt());
    return ids;
}

// Returns the ids in table order, without the entries that are not present. The order matters,
// because the result is compared element by element with the shown buttons.
std::vector<int> BuiltButtons(const CToolBarEx& bar)
{
    std::vector<int> ids;
    for (const ToolBarButton& button : bar.ButtonTable())
        if (button.present)
            ids.push_back(button.id);
    return ids;
}

// Finds the bar whose registry value name equals a key of a layout file, such as ToolBarEx7. The
// result is null when no bar uses that name, and callers must check it.
CToolBarEx* BarOfValue(const CMainFrame& frame, const std::string& valueName)
{
    for (int id : frame.ToolBarIds())
        if (frame.ToolBar(id)->RegistryValueName().toStdString() == valueName)
            return frame.ToolBar(id);
    return nullptr;
}

TEST(FirstRunLayout, TheScreenHeightChoosesTheFile)
{
    // Each limit is tested on both sides: 1024 and above take P1024.reg, 768 to 1023 take
    // P768.reg, and everything lower, even 0, takes P600.reg.
    const struct {
        int height;
        const char* file;
    } cases[] = {{2160, "P1024.reg"}, {1024, "P1024.reg"}, {1023, "P768.reg"}, {768, "P768.reg"},
                 {767, "P600.reg"},   {600, "P600.reg"},   {0, "P600.reg"}};
    for (const auto& c : cases)
        EXPECT_EQ(FirstRunLayoutFileName(c.height), c.file) << c.height;
}

// The files installed beside the programs give their bars the buttons those bars are
// built with, so that a new home loses no button.
TEST(FirstRunLayout, TheShippedFilesGiveTheBuiltButtons)
{
    const fs::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    // One height for each of the three layout files.
    for (int height : {1024, 768, 600}) {
        const fs::path file = programFolder / "Reg" / FirstRunLayoutFileName(height);
        ASSERT_TRUE(fs::exists(file)) << file;
        std::string text;
        ASSERT_TRUE(IniReadFileText(file, text));
        const std::vector<ini_text::Entry> entries = ini_text::ListValues(text);
        // Without entries the loop below would check nothing and the test would pass.
        ASSERT_FALSE(entries.empty()) << file;
        // A layout that is already kept blocks the import, so each height has to start without a
        // registry file.
        fs::remove(GetRegistryFile());
        ASSERT_TRUE(ImportFirstRunLayout(programFolder, height)) << file;
        // The frame is created after the import, so its bars are built from the imported values.
        CMainFrame frame("Ombrix");
        for (const ini_text::Entry& entry : entries) {
            ASSERT_EQ(entry.section, "Settings") << file;
            CToolBarEx* bar = BarOfValue(frame, entry.key);
            ASSERT_NE(bar, nullptr) << entry.key;
            // A value has three parts separated by semicolons: label mode, image size and the list
            // of button ids. In "0;1;33171,33172" the label mode is 0, the image size is 1 and two
            // buttons are shown.
            const QStringList parts = QString::fromStdString(entry.value).split(';');
            ASSERT_EQ(parts.size(), 3) << entry.key;
            EXPECT_EQ(bar->ShownButtons(), Ids(parts[2].toStdString())) << file << " " << entry.key;
            // Together with the line above, this makes the file's list, the shown buttons and the
            // built buttons equal, order included.
            EXPECT_EQ(bar->ShownButtons(), BuiltButtons(*bar)) << file << " " << entry.key;
            EXPECT_EQ(static_cast<int>(bar->ImageSize()), parts[1].toInt()) << file << " " << entry.key;
            EXPECT_EQ(static_cast<int>(bar->LabelMode()), parts[0].toInt()) << file << " " << entry.key;
        }
    }
}

TEST(FirstRunLayout, AKeptLayoutOrAMissingFileImportsNothing)
{
    const fs::path programFolder = TestHome() / "program";
    // No file for the height: nothing changes.
    EXPECT_FALSE(ImportFirstRunLayout(programFolder, 800));
    // A failed import must not leave a registry file behind either, since that could pass for a
    // kept layout later.
    EXPECT_FALSE(fs::exists(GetRegistryFile()));

    // Height 800 lies between 768 and 1023 and so selects P768.reg. Now that the file exists, only
    // the kept layout can stop the import.
    WriteBytes(programFolder / "Reg" / "P768.reg", "[Settings]\r\nToolBarEx7=0;1;33171\r\n");
    {
        CMainFrame frame("Ombrix");
        // Writes the registry file that counts as the user's own layout. The block ends the frame
        // before the file's bytes are read, so nothing the frame does on closing can disturb the
        // comparison.
        frame.SaveBarLayout();
    }
    const std::string kept = ReadBytes(GetRegistryFile());
    EXPECT_FALSE(ImportFirstRunLayout(programFolder, 800));
    EXPECT_EQ(ReadBytes(GetRegistryFile()), kept);
}

// Writes a style folder from a table holding one named record. The table is emptied first, so the
// folder is saved with that record alone. The function returns void because ASSERT_TRUE leaves it
// with a plain return.
template <class Table, class Record>
void SaveStyle(const fs::path& folder, const std::string& name)
{
    Table table;
    table.RemoveAll();
    Record record;
    record.name = name;
    table.Add(record);
    ASSERT_TRUE(table.SaveFolder(folder));
}

// The installed copy with style and symbol files and the layout of the screen's height.
fs::path MakeInstalledFolder(const std::string& drawBar)
{
    const fs::path program = TestHome() / "program";
    WriteBytes(program / "CadComm.cmd", "CATALOGUE\n");
    // The program picks its layout by the real screen's height, so the file must be named from the
    // same height or it would not be found.
    const int height = QGuiApplication::primaryScreen()->geometry().height();
    WriteBytes(program / "Reg" / FirstRunLayoutFileName(height), "[Settings]\r\nToolBarEx7=" + drawBar + "\r\n");
    SaveStyle<CLinePatternTable, CLinePattern>(program / "LinePatterns", "Dash");
    SaveStyle<CHatchStyleTable, CHatchStyle>(program / "HatchStyles", "Brick");
    SaveStyle<CTextStyleTable, CTextStyle>(program / "TextStyles", "Notes");
    SaveStyle<CDimensionStyleTable, CDimensionStyle>(program / "DimensionStyles", "Metric");
    fs::create_directories(program / "Symbols");
    CSymbol pump;
    pump.name = "Pump";
    pump.curves.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
    // The extents are worked out after the circle is added and before saving, so that they cover
    // the finished geometry.
    pump.curves.RecalcExtents(false);
    // EXPECT_TRUE is used here because ASSERT_TRUE does not compile in a function that returns a
    // value.
    EXPECT_TRUE(pump.SaveFile(program / "Symbols" / "Pump.vks"));
    return program;
}

// What the test notes of the draw bar while the frame is alive. The defaults differ from the label
// and size expected of the first start, so a bar that was never read fails the test.
struct DrawBarSeen {
    std::vector<int> buttons;
    ToolBarLabelMode label = ToolBarLabelMode::NoText;
    ToolBarImageSize size = ToolBarImageSize::Small;
};

// Runs the whole program once and returns what its draw bar looked like. RunOmbrix returns only
// after the program has ended, so the reading and the exit are arranged beforehand in the reaction
// to the start-up panel.
DrawBarSeen StartAndExit(const fs::path& program)
{
    DrawBarSeen seen;
    WhenModal("StartupPanel", [&seen](QWidget* panel) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = dynamic_cast<CMainFrame*>(w)) {
                const CToolBarEx* draw = frame->ToolBar(293);
                seen = {draw->ShownButtons(), draw->LabelMode(), draw->ImageSize()};
            }
        ClickButton(panel, "Button2");
        // The exit is delayed so that this reaction can return and the panel can close before
        // FileExit is triggered.
        QTimer::singleShot(100, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* frame = dynamic_cast<CMainFrame*>(w))
                    frame->findChild<QAction*>("FileExit")->trigger();
        });
    });
    ShellOptions options;
    options.programFolder = program;
    options.splash = false;
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    return seen;
}

TEST(FirstRunLayout, ANewHomeStartsFromTheShippedLayoutAndItsStyles)
{
    // With a language stored, the start does not stop to ask for one.
    ASSERT_TRUE(StoreLanguage(kLanguageEnglish));
    const fs::path program = MakeInstalledFolder("0;1;33171,33172");
    ProgramStyleTables& tables = GetProgramStyleTables();
    // The library is shared by the whole process, so it is emptied to make sure that Pump can only
    // come from this start.
    GetProgramSymbolLibrary().RemoveAll();

    const DrawBarSeen first = StartAndExit(program);
    EXPECT_EQ(first.buttons, (std::vector<int>{33171, 33172}));
    EXPECT_EQ(first.label, ToolBarLabelMode::TextUnder);
    EXPECT_EQ(first.size, ToolBarImageSize::Large);
    // The program's tables hold the installed styles, copied into the user's folders.
    EXPECT_NE(tables.linePatterns.FindByName("Dash"), nullptr);
    EXPECT_NE(tables.hatchStyles.FindByName("Brick"), nullptr);
    EXPECT_NE(tables.textStyles.FindByName("Notes"), nullptr);
    EXPECT_NE(tables.dimensionStyles.FindByName("Metric"), nullptr);
    EXPECT_NE(GetProgramSymbolLibrary().FindByName("Pump"), nullptr);
    EXPECT_TRUE(fs::exists(GetDocumentsFolder() / "Symbols" / "Pump.vks"));

    // The next start keeps the user's layout: a changed shipped file is not imported again.
    const int height = QGuiApplication::primaryScreen()->geometry().height();
    // An import of this file would leave one button and image size 0. The second start must still
    // show both buttons and large images.
    WriteBytes(program / "Reg" / FirstRunLayoutFileName(height), "[Settings]\r\nToolBarEx7=2;0;33171\r\n");
    const DrawBarSeen second = StartAndExit(program);
    EXPECT_EQ(second.buttons, (std::vector<int>{33171, 33172}));
    EXPECT_EQ(second.size, ToolBarImageSize::Large);
}

}  // namespace

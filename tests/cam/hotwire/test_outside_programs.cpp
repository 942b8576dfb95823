/*
 * Runs the functions that launch outside cutting controllers and the cut simulator, without
 * starting a real process. The fixture swaps the process starter for one that records requests,
 * and points the program folder into the test home. Each test then sets up fake executables and
 * ini entries, calls a Run function, and checks the recorded start, the stored path and the
 * reported messages. The setup has to come first, because the program is looked up during the Run
 * call.
 */
#include "cam/hotwire/MachineFileMessages.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "core/settings/IniFilePath.h"
#include "core/settings/ShellUtils.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessStarter.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Records a request before answering with accept, so a refused start is still counted. The tests
// rely on this to tell "asked and refused" from "never asked".
class FakeStarter final : public IProcessStarter {
public:
    bool StartDetached(const fs::path& program, const std::vector<std::string>& arguments) override
    {
        starts.push_back({program, arguments});
        return accept;
    }
    struct Start {
        fs::path program;
        std::vector<std::string> arguments;
    };
    std::vector<Start> starts;
    bool accept = true;
};

class OutsidePrograms : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        // SetProcessStarter hands back the starter it replaces. It is kept because the swap
        // outlives this fixture unless it is undone.
        m_previous = SetProcessStarter(&starter);
        SetOutsideProgramFolder(TestHome() / "program files");
        fs::create_directories(TestHome() / "program files");
    }
    void TearDown() override
    {
        // Must happen while starter still exists: it is a member of the fixture, and the installed
        // pointer would dangle once the fixture is destroyed.
        SetProcessStarter(m_previous);
        HotwireTest::TearDown();
    }
    FakeStarter starter;

private:
    IProcessStarter* m_previous = nullptr;
};

}  // namespace

TEST_F(OutsidePrograms, StalePathThenFileDialogChoiceIsStored)
{
    const fs::path chosen = TestHome() / "my tools" / "KestruneFoam.exe";
    WriteBytes(chosen, "exe");
    // gone.exe is never created, so the stored path leads nowhere and the search has to go on to
    // the file dialog. The chosen path then replaces this entry, as the last check shows.
    IniFilePath().IniWriteString("FoamCuttingWizard", "KestruneFoam", (TestHome() / "gone.exe").string());
    TestReporter().chosenFile = chosen.string();
    const fs::path file = TestHome() / "cut files" / "part one.nc";
    // The index selects the controller: 0 uses the KestruneFoam entry, and 1, in the next test,
    // uses KestruneFoamLE.
    ASSERT_TRUE(RunFoamCuttingController(file, 0));
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].program, chosen);
    // Blanks or not, the file is one argument, and the program path is not an argument.
    EXPECT_EQ(starter.starts[0].arguments, std::vector<std::string>{file.string()});
    EXPECT_EQ(IniFilePath().IniReadString("FoamCuttingWizard", "KestruneFoam", ""), chosen.string());
}

TEST_F(OutsidePrograms, RegistryStoreIsTriedBeforeTheDialog)
{
    const fs::path installed = TestHome() / "le" / "KestruneFoamLE.exe";
    WriteBytes(installed, "exe");
    // Registry.ini in the data folder plays the registry: the key path is the section and the
    // value name is the entry. The path found there is also copied to the ordinary ini file.
    IniFilePath(GetDataFolder() / "Registry.ini")
        .IniWriteString("Software\\VarnokTeam software\\KestruneFoamLE\\Installazione", "ExeFileName",
                        installed.string());
    ASSERT_TRUE(RunFoamCuttingController(TestHome() / "a.nc", 1));
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].program, installed);
    EXPECT_EQ(IniFilePath().IniReadString("FoamCuttingWizard", "KestruneFoamLE", ""), installed.string());
}

TEST_F(OutsidePrograms, CancelledOrMissingChoiceChangesNothing)
{
    struct Case {
        std::string chosen;
    };
    // The empty string is a cancelled dialog; the second case names a file that was never created.
    // Both must leave the entry unwritten, so reading it returns the default "unset".
    const Case cases[] = {{""}, {(TestHome() / "nowhere.exe").string()}};
    for (const Case& c : cases) {
        TestReporter().chosenFile = c.chosen;
        EXPECT_FALSE(RunPlanetCncController(TestHome() / "a.nc"));
        EXPECT_TRUE(starter.starts.empty());
        EXPECT_EQ(IniFilePath().IniReadString("FoamCuttingWizard", "PlanetcncExe", "unset"), "unset");
    }
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(OutsidePrograms, RefusedStartSaysSoAndNeverElevates)
{
    const fs::path program = TestHome() / "p" / "CNCUSBController.exe";
    WriteBytes(program, "exe");
    IniFilePath().IniWriteString("FoamCuttingWizard", "PlanetcncExe", program.string());
    starter.accept = false;
    EXPECT_FALSE(RunPlanetCncController(TestHome() / "a.nc"));
    // Exactly one request: a refusal is reported and not followed by a second attempt of another
    // kind.
    ASSERT_EQ(starter.starts.size(), 1u);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_CANNOT_RUN);
    EXPECT_EQ(TestReporter().messages[0].text, "Error: Cannot run \"" + program.string() + "\"");
    // An unknown controller index has no program at all.
    EXPECT_FALSE(RunFoamCuttingController(TestHome() / "a.nc", 5));
    // Still the one start from the refused call above, so index 5 never reached the starter.
    EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(OutsidePrograms, SimulatorGetsTheScrambledCopy)
{
    const fs::path simulator = TestHome() / "program files" / kSimulatorFileName;
    WriteBytes(simulator, "exe");
    const fs::path folder = TestHome() / "Temp";
    const std::string content = "G21\r\nG17\r\n";
    WriteBytes(folder / "Exchk.bin", content);
    // The copy's name is the file's name with an E in front, Exchk.bin to EExchk.bin. On success
    // the original is gone and the simulator receives only the copy's path.
    ASSERT_TRUE(RunCutSimulator(folder / "Exchk.bin"));
    EXPECT_FALSE(fs::exists(folder / "Exchk.bin"));
    ASSERT_TRUE(fs::exists(folder / "EExchk.bin"));
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].program, simulator);
    EXPECT_EQ(starter.starts[0].arguments, std::vector<std::string>{(folder / "EExchk.bin").string()});
    // Scrambling again with the same key gives the text back.
    ASSERT_TRUE(ScrambleCopyFile(folder / "EExchk.bin", folder / "back.txt", false, 'k'));
    EXPECT_EQ(ReadBytes(folder / "back.txt"), content);
    // Without this check a plain, unscrambled copy could pass the start checks above.
    EXPECT_NE(ReadBytes(folder / "EExchk.bin"), content);
}

TEST_F(OutsidePrograms, MissingSimulatorOrCopyKeepsTheFile)
{
    const fs::path folder = TestHome() / "Temp";
    WriteBytes(folder / "Exchk.bin", "G21\r\n");
    // No simulator has been written yet in this test. Its absence is noticed before any copying,
    // so the file stays and no EExchk.bin appears.
    EXPECT_FALSE(RunCutSimulator(folder / "Exchk.bin"));
    EXPECT_TRUE(fs::exists(folder / "Exchk.bin"));
    EXPECT_FALSE(fs::exists(folder / "EExchk.bin"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_SIMULATOR_MISSING);

    // The copy cannot be written: a folder stands where it would go.
    WriteBytes(TestHome() / "program files" / kSimulatorFileName, "exe");
    fs::create_directories(folder / "EExchk.bin");
    // Drops the missing-simulator message so that the count below covers only the failed copy.
    TestReporter().messages.clear();
    EXPECT_FALSE(RunCutSimulator(folder / "Exchk.bin"));
    EXPECT_TRUE(fs::exists(folder / "Exchk.bin"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_SCRAMBLED_COPY_FAILED);
    EXPECT_TRUE(starter.starts.empty());
}

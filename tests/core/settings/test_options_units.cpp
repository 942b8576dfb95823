/*
 * Runs option storage, snap switches, unit conversion, the unit and scale dialog logic and the
 * font-size factors against real files in a test folder. Most tests write raw INI bytes, load
 * them, save, then read the result back, in places through Python's configparser so that the
 * stored format is judged by a second reader. GetOptions() and GlobalDrawingScale() are shared by
 * the whole process, and the unit code lives in the default INI file. A test that touches them
 * therefore sets its own starting values first.
 */
#include "core/settings/COpzioni.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/CUnitsTable.h"
#include "core/settings/IniFilePath.h"

#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Runs the system's configparser on an INI file and returns what it printed.
std::string ConfigParser(const fs::path& file, const std::string& code)
{
    // RawConfigParser leaves percent signs alone, and optionxform=str keeps the case of keys,
    // which would otherwise be lowered. The snippet sits inside a double-quoted shell argument, so
    // its Python strings must use single quotes. Because of 2>&1 a Python traceback lands in the
    // returned text and shows up in the failed comparison.
    const std::string cmd = "/usr/bin/python3 -c \"import configparser,sys; c=configparser.RawConfigParser(); "
                            "c.optionxform=str; c.read(sys.argv[1], encoding='cp1252'); " +
                            code + "\" '" + file.string() + "' 2>&1";
    // The deleter runs pclose on every way out. If popen returns null, the deleter is not called,
    // the loop below is skipped and the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[256];
    // fgets takes at most 255 characters per call, so a longer line arrives in pieces that are
    // joined here.
    while (pipe && fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    return out;
}

}  // namespace

// --- options ---------------------------------------------------------------------------

TEST(COpzioni, LoadThenSaveOverAnEmptyFileWritesEveryDefault)
{
    const fs::path f = TestHome() / "opt.ini";
    WriteBytes(f, "");
    COpzioni o;
    o.Load(f);
    EXPECT_EQ(o.GridSizeX, 10.0);
    EXPECT_EQ(o.CadRGBOSnaps, 8372223u);
    EXPECT_EQ(o.NomeFontEditView, "Courier");
    EXPECT_EQ(o.PolarSnapAltriAngoli.GetSize(), 0);
    ASSERT_TRUE(o.Save(f));
    const std::string text = ReadBytes(f);
    EXPECT_NE(text.find("GridSizeX=10.00000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("NomeFontEditView=Courier\r\n"), std::string::npos);
    EXPECT_NE(text.find("Num_PolarSnapAltriAngoliV2=0\r\n"), std::string::npos);
    // Two keys hold the angle count. The one ending in V2 carries the real count, 0 here, while
    // the legacy key is filled with 2147483647 as a mark that the count has moved. The last number
    // printed is the count of keys in the section, so a new stored option changes it.
    EXPECT_EQ(ConfigParser(f, "o=c['Options']; print(o['GridSizeX'], o['Num_PolarSnapAltriAngoli'], "
                              "o['PolarSnapStep'], o['NO_G0'], len(o))"),
              "10.00000000 2147483647 0.78539816 0 106\n");
}

TEST(COpzioni, LegacyCountIsMovedAndNewerCountRead)
{
    const fs::path f = TestHome() / "opt.ini";
    WriteBytes(f, "[Options]\r\nNum_PolarSnapAltriAngoli=2\r\nPolarSnapAltriAngoli#0=0.5\r\n"
                  "PolarSnapAltriAngoli#1=1.25\r\nGridSizeX=12.5\r\n");
    COpzioni o;
    o.Load(f);
    ASSERT_EQ(o.PolarSnapAltriAngoli.GetSize(), 2);
    EXPECT_EQ(o.PolarSnapAltriAngoli.GetAt(1)->x, 1.25);
    // This is checked before Save, so it is Load itself that writes to the file: it takes the 2
    // from the legacy key and puts the mark there.
    EXPECT_EQ(IniFilePath(f).IniReadInt("Options", "Num_PolarSnapAltriAngoli", 0), 2147483647);
    ASSERT_TRUE(o.Save(f));
    EXPECT_EQ(IniFilePath(f).IniReadInt("Options", "Num_PolarSnapAltriAngoliV2", 0), 2);
    EXPECT_NE(ReadBytes(f).find("GridSizeX=12.50000000"), std::string::npos);
    // The second load finds the mark in the legacy key and must take its count from the V2 key,
    // which gives 2 again. Using the mark as a count would give 2147483647.
    COpzioni again;
    again.Load(f);
    EXPECT_EQ(again.PolarSnapAltriAngoli.GetSize(), 2);
}

TEST(COpzioni, WithoutLegacyKeyTheNewerCountIsRead)
{
    const fs::path f = TestHome() / "opt.ini";
    WriteBytes(f, "[Options]\r\nNum_PolarSnapAltriAngoliV2=1\r\nPolarSnapAltriAngoli#0=0.75\r\n");
    COpzioni o;
    o.Load(f);
    ASSERT_EQ(o.PolarSnapAltriAngoli.GetSize(), 1);
    EXPECT_EQ(o.PolarSnapAltriAngoli.GetAt(0)->x, 0.75);
    ASSERT_TRUE(o.Save(f));
    EXPECT_EQ(IniFilePath(f).IniReadInt("Options", "Num_PolarSnapAltriAngoliV2", 0), 1);
    // A damaged count reads no more than the limit.
    WriteBytes(f, "[Options]\r\nNum_PolarSnapAltriAngoliV2=2000000000\r\nNum_PolarSnapAltriAngoli=2147483647\r\n");
    // The file holds no angle entries at all, yet the list reaches the limit: the size follows the
    // capped count, not the number of entries found.
    o.Load(f);
    EXPECT_EQ(o.PolarSnapAltriAngoli.GetSize(), COpzioni::kMaxExtraAngles);
}

TEST(COpzioni, CopyIsDeepAndSaveFailureLeavesTheFile)
{
    COpzioni a;
    a.PolarSnapAltriAngoli.AddPoint(0.1, 0);
    a.NomeFontEditView = "Mono";
    COpzioni b;
    b.CopyFrom(a);
    // Changing the source after the copy tells a deep copy from a shared one. If both lists
    // pointed at the same point, b would now show 9 instead of 0.1.
    a.PolarSnapAltriAngoli.GetAt(0)->x = 9;
    EXPECT_EQ(b.PolarSnapAltriAngoli.GetAt(0)->x, 0.1);
    EXPECT_EQ(b.NomeFontEditView, "Mono");
    // The folder "no" does not exist, so Save has to report failure.
    EXPECT_FALSE(b.Save(TestHome() / "no" / "opt.ini"));
    const fs::path ro = TestHome() / "ro.ini";
    WriteBytes(ro, "[Options]\r\nGridSizeX=3\r\n");
    // fs::permissions replaces the whole mode by default, so no write bit remains. The byte
    // comparison below then shows that a failed save neither empties nor partly rewrites the file.
    fs::permissions(ro, fs::perms::owner_read);
    EXPECT_FALSE(b.Save(ro));
    EXPECT_EQ(ReadBytes(ro), "[Options]\r\nGridSizeX=3\r\n");
}

TEST(CSnapSwitches, LoadAndSave)
{
    const fs::path f = TestHome() / "opt.ini";
    CSnapSwitches s;
    s.Load(f);
    EXPECT_EQ(s.AbilitaObjectSnap, 1);
    EXPECT_EQ(s.AbilitaSmartPolarSnap, 1);
    s.TipoObjectSnap = 37;
    ASSERT_TRUE(s.Save(f));
    CSnapSwitches r;
    r.Load(f);
    EXPECT_EQ(r.TipoObjectSnap, 37);
    // The fallback of -1 differs from the expected 0, so a missing key cannot pass for a stored
    // one.
    EXPECT_EQ(IniFilePath(f).IniReadInt("Options", "AbilitaSnapOrto", -1), 0);
}

// --- unit of measure -------------------------------------------------------------------

TEST(CUnitOfMeasure, FormatsAndConverts)
{
    fs::create_directories(GetDataFolder());
    // The code is stored before the object is built, because a new CUnitOfMeasure takes up the
    // stored code without a separate load call.
    IniFilePath().IniWriteInt("UnitaMisura", "Codice", 2);
    CUnitOfMeasure u;
    EXPECT_EQ(u.GetCode(), 2);
    EXPECT_FALSE(u.IsInch());
    // The two numbers are the decimals for millimetres and for inches. With code 2 the first
    // applies and gives 25.40; with code 1 below, 25.4 / 25.4 is shown with three decimals as
    // 1.000.
    EXPECT_EQ(u.FormatWithUnit(25.4, 2, 3), "25.40 mm");
    EXPECT_EQ(u.SpeedFromMMs(10), 10.0);
    ASSERT_TRUE(u.StoreCode(1));
    EXPECT_EQ(CUnitOfMeasure().GetCode(), 1);
    EXPECT_EQ(u.FormatWithUnit(25.4, 2, 3), "1.000 in");
    // Inch speeds are per minute: 10 mm/s * 60 / 25.4 = 23.622 in/min. The comparison is exact, so
    // even a reordered calculation that differs in the last bit fails here.
    EXPECT_EQ(u.SpeedFromMMs(10), 23.622047244094486);
    EXPECT_EQ(u.ToMM(1.0), 25.4);
    EXPECT_EQ(u.FormatLength(25.4), "1.000");
    EXPECT_EQ(u.GetSpeedUnitName(), "in/min");
    u.SetCode(0);
    EXPECT_EQ(CUnitOfMeasure().GetCode(), 1);  // SetCode does not write
}

TEST(CUnitAndScaleLogic, ClampsAndConfirmsBeforeTakingAnything)
{
    const fs::path uni = TestHome() / "u.uni";
    WriteBytes(uni, "\"Meters\",\"m\",1000,1\n\"Millimeters\",\"mm\",1,1\n");
    const CUnitsTable units(uni);
    // Known starting values for the shared tolerance and drawing scale, so that the checks below
    // can tell an untouched value from a changed one.
    GetOptions().TollUnits = 0.02;
    GlobalDrawingScale() = 1.0;
    int asked = 0;
    bool answer = false;
    // Everything is captured by reference, so setting answer further down changes the reply of
    // this same callback, and asked counts across all the calls.
    const auto ask = [&](int id, const std::string&) {
        EXPECT_EQ(id, 63263);
        ++asked;
        return answer;
    };
    CUnitAndScaleLogic d;
    // Index -1 means that no unit is selected, and the dialog stays open. Across this call and the
    // next, the question is asked once.
    EXPECT_EQ(d.OnOk(units, -1, 1.0, 0.1, ask), CUnitAndScaleLogic::Outcome::StayOpen);
    EXPECT_EQ(d.OnOk(units, 0, 0.5, 0.5, ask), CUnitAndScaleLogic::Outcome::StayOpen);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetOptions().TollUnits, 0.02);  // No keeps everything as it was
    EXPECT_EQ(d.m_scale, 1.0);
    // Index 0 is the metre row with factor 1000. At scale 1.0 the drawing scale becomes 1000
    // without a question, and the tolerance of 0.0 is raised to 1e-6.
    EXPECT_EQ(d.OnOk(units, 0, 1.0, 0.0, ask), CUnitAndScaleLogic::Outcome::Closed);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetOptions().TollUnits, 1e-6);
    EXPECT_EQ(GlobalDrawingScale(), 1000.0);
    EXPECT_EQ(d.m_unitSymbol, "m");
    answer = true;  // 1 / 1e-7 asks too
    EXPECT_EQ(d.OnOk(units, 1, 0.0, 0.1, ask), CUnitAndScaleLogic::Outcome::Closed);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(d.m_scale, 1e-7);
    // Puts the shared values back for later tests in the same process. The checks above are
    // EXPECT, not ASSERT, so a failed one still reaches these lines.
    GetOptions().TollUnits = 0.02;
    GlobalDrawingScale() = 1.0;
}

// --- font factors ----------------------------------------------------------------------

TEST(CFontSizeFactors, MeasuresOnceStoresAndRemeasuresBadTexts)
{
    const fs::path f = TestHome() / "FontsSizeK.txt";
    WriteBytes(f, "\"Bad\",\"abc\"\r\n\"Known\",\"1.250000\"\r\n");
    {
        // The inner block ends the life of t before the file is compared, so whatever it stores is
        // on disk by then.
        CFontSizeFactors t;
        t.Load(f);
        // A bitmap with ink rows 100 to 399: top 101, bottom 398.
        t.SetRenderHook([](const std::string& face, int w, int h, int, std::vector<uint8_t>& px) {
            // One byte per pixel, row after row. The loop below inks column 50, so the requested
            // bitmap must have at least 400 rows and 51 columns.
            px.assign(static_cast<std::size_t>(w) * h, 0);
            if (face == "Blank")
                return true;
            for (int y = 100; y < 400; ++y)
                px[static_cast<std::size_t>(y) * w + 50] = 1;
            return true;
        });
        EXPECT_EQ(t.GetFontSizeFactor("Known"), 1.25);
        EXPECT_EQ(t.GetMeasureCount(), 0);
        // The stored text "abc" is no number, so the face is measured. The distance between the
        // two rows is 398 - 101 = 297, and 300 / 297 is about 1.0101.
        EXPECT_NEAR(t.GetFontSizeFactor("Bad"), 300.0 / 297.0, 1e-12);
        // A bitmap without ink gives 1.0, and the attempt still counts as a measurement. The
        // result is stored too, which spares the second table below from measuring again.
        EXPECT_EQ(t.GetFontSizeFactor("Blank"), 1.0);
        EXPECT_EQ(t.GetMap().at("Blank"), "1.000000");
        EXPECT_EQ(t.GetMeasureCount(), 2);
    }
    // The bad text has been replaced, the new face added, and the entries come out sorted by name
    // with six decimals.
    EXPECT_EQ(ReadBytes(f), "\"Bad\",\"1.010101\"\r\n\"Blank\",\"1.000000\"\r\n\"Known\",\"1.250000\"\r\n");
    CFontSizeFactors second;
    second.Load(f);
    EXPECT_EQ(second.GetFontSizeFactor("Blank"), 1.0);
    EXPECT_EQ(second.GetMeasureCount(), 0);
    CFontSizeFactors noHook;
    EXPECT_EQ(noHook.GetFontSizeFactor("Any"), 1.0);
}

// --- TessaroTools' build of the options ----------------------------------------------------

TEST(COpzioniTessaroTools, ReadsOneAngleCountAndNeverBacksUpOrCompresses)
{
    const fs::path f = TestHome() / "tessaro.ini";
    WriteBytes(f, "[Options]\r\nCAD_BACKUP=1\r\nZIPPA_CAD_FILE=1\r\nNum_PolarSnapAltriAngoliV2=3\r\n"
                  "PolarSnapAltriAngoli#0=0.5\r\nMOSTRA_DIALOGO_RASTER=0\r\nGridSizeX=12.5\r\n");
    COpzioni o;
    o.Load(f, OptionsProgram::TessaroTools);
    // The file asks for both switches with 1, but for this program Load forces them off. The V2
    // count of 3 is ignored as well, and without a legacy count the list stays empty even though
    // entry #0 exists.
    EXPECT_EQ(o.CAD_BACKUP, 0);
    EXPECT_EQ(o.ZIPPA_CAD_FILE, 0);
    EXPECT_EQ(o.PolarSnapAltriAngoli.GetSize(), 0);
    EXPECT_EQ(o.GridSizeX, 12.5);
    // The key it has no member for keeps the record's own value.
    EXPECT_EQ(o.MOSTRA_DIALOGO_RASTER, 1);
    // Loading wrote nothing back: the newer count stays, no legacy mark appears.
    EXPECT_EQ(IniFilePath(f).IniReadInt("Options", "Num_PolarSnapAltriAngoli", -5), -5);

    o.CAD_BACKUP = 1;  // even a switch set by hand is stored off
    o.PolarSnapAltriAngoli.AddPoint(0.25, 0.0);
    ASSERT_TRUE(o.Save(f, OptionsProgram::TessaroTools));
    EXPECT_EQ(ConfigParser(f, "o=c['Options']; print(o['CAD_BACKUP'], o['ZIPPA_CAD_FILE'], "
                              "o['Num_PolarSnapAltriAngoli'], o['PolarSnapAltriAngoli#0'], o['GridSizeX'])"),
              "0 0 1 0.25000000 12.50000000\n");

    COpzioni back;
    back.Load(f, OptionsProgram::TessaroTools);
    ASSERT_EQ(back.PolarSnapAltriAngoli.GetSize(), 1);
    EXPECT_EQ(back.PolarSnapAltriAngoli.GetAt(0)->x, 0.25);
}

TEST(COpzioniTessaroTools, SavesNoneOfOmbrixsOwnKeys)
{
    const fs::path f = TestHome() / "fresh.ini";
    // The ten names tested below are exactly the difference between the two programs' key counts:
    // 106 - 96 = 10.
    COpzioni o;
    o.Load(f, OptionsProgram::TessaroTools);
    ASSERT_TRUE(o.Save(f, OptionsProgram::TessaroTools));
    // A file that had the keys of the key list would have them listed; V2 is Ombrix's too.
    EXPECT_EQ(ConfigParser(f,
                           "o=c['Options']; ks=['MOSTRA_DIALOGO_RASTER','MOSTRA_DIALOGO_SELEZIONE_ELEMENTI',"
                           "'CuttingSpeedMM_Min','SmartRegionTipoImportazioneCreaRegioni',"
                           "'SmartRegionTipoImportazioneSoloRegioni','SmartRegionTipoTesto','SmartRegionTipoIsola',"
                           "'SmartRegionTipoRegione','NO_G0','Num_PolarSnapAltriAngoliV2']; "
                           "print([k for k in ks if k in o], o['Num_PolarSnapAltriAngoli'], o['CAD_BACKUP'], len(o))"),
              "[] 0 0 96\n");
    // Ombrix's build of the same file is as it always was.
    COpzioni ombrix;
    ombrix.Load(f);
    EXPECT_EQ(ombrix.CAD_BACKUP, 0);
    ASSERT_TRUE(ombrix.Save(f));
    EXPECT_EQ(ConfigParser(f, "o=c['Options']; print(o['NO_G0'], o['Num_PolarSnapAltriAngoliV2'], len(o))"),
              "0 0 106\n");
}

TEST(CUnitOfMeasure, SetUnitStoresInchesForAnyNonZeroFlag)
{
    struct Case {
        int flag;
        int code;
    };
    fs::create_directories(GetDataFolder());
    // Order matters: the zero flag comes last, so it has to overwrite the 1 stored by the rounds
    // before it. Flags 7 and -1 show that the stored code is made 1, not copied from the flag.
    for (const Case c : {Case{7, 1}, Case{-1, 1}, Case{1, 1}, Case{0, 0}}) {
        CUnitOfMeasure unit;
        ASSERT_TRUE(unit.SetUnit(c.flag));
        EXPECT_EQ(unit.GetCode(), c.code) << c.flag;
        EXPECT_EQ(IniFilePath().IniReadInt("UnitaMisura", "Codice", -1), c.code) << c.flag;
    }
}

/*
 * Drives the style dialogs, their logic objects and the combo box helpers directly, without
 * running a modal loop. A dialog test binds a dialog to a table or options, lets Prepare carry the
 * starting values into the widgets, changes widgets or logic, then calls accept or reject and
 * reads the bound object. Starting values such as the initial colour or unit name must therefore
 * be set before Prepare. Prompts, file choices and questions are answered by function members that
 * the tests replace. Options and the drawing scale belong to the whole process, so the units test
 * puts them back.
 */
#include "ui/styles/CDialDimensionStylesManager.h"
#include "ui/styles/CDialLineweights.h"
#include "ui/styles/CDialSelectColor.h"
#include "ui/styles/CDialUnitaMisura.h"
#include "ui/styles/FontMeasureQt.h"
#include "ui/styles/RasterTypeCombos.h"
#include "ui/styles/StyleCombos.h"

#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

// --- font size factors -----------------------------------------------------------------

TEST(FontMeasureQt, DejaVuSansFactorMatchesItsOutlinesAndIsMeasuredOnce)
{
    const fs::path font = TestDataFolder() / "fonts" / "DejaVuSans.ttf";
    // The family name is read from the loaded font rather than written down here, so the lookup
    // uses the name Qt knows it by.
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(font.string()));
    ASSERT_GE(id, 0);
    const std::string family = QFontDatabase::applicationFontFamilies(id).value(0).toStdString();
    ASSERT_FALSE(family.empty());

    // Ink of "Pp" from the outlines: top of either letter to the bottom of either.
    const std::string out =
        CommandOutput("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; import sys; "
                      "f=TTFont(sys.argv[1]); gs=f.getGlyphSet(); g=f['glyf']; cm=f.getBestCmap(); "
                      "b=[g[cm[ord(c)]] for c in 'Pp']; "
                      "print(max(x.yMax for x in b)-min(x.yMin for x in b), f['head'].unitsPerEm)\" '" +
                      font.string() + "'");
    // The script prints the ink height in font units and the units per em. Both must be read, so a
    // script that could not run fails here and shows its output.
    double ink = 0, upem = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &ink, &upem), 2) << out;
    // Font units become pixels at the measuring height, and three pixels are taken off before
    // dividing. If that height were 100 and the ink filled the whole em, the factor would be 100 /
    // 97, about 1.03.
    const double inkPixels = ink * CFontSizeFactors::kCharHeight / upem;
    const double expected = CFontSizeFactors::kCharHeight / (inkPixels - 3.0);

    const fs::path file = TestHome() / "FontsSizeK.txt";
    {
        // The block ends this table's life before the second one loads the same file. A count of 1
        // also requires that the file does not hold the family yet.
        CFontSizeFactors table;
        table.Load(file);
        table.SetRenderHook(MakeQtFontRenderHook());
        const double factor = table.GetFontSizeFactor(family);
        // One percent of slack, because the factor is measured on rendered pixels while the
        // expected value comes from exact outlines.
        EXPECT_NEAR(factor, expected, expected * 0.01);
        EXPECT_EQ(table.GetMeasureCount(), 1);
    }
    CFontSizeFactors second;
    second.Load(file);
    // The second table gets a working hook too, so a count of 0 shows that the factor came from
    // the file and not that measuring was impossible.
    second.SetRenderHook(MakeQtFontRenderHook());
    EXPECT_NEAR(second.GetFontSizeFactor(family), expected, expected * 0.01);
    EXPECT_EQ(second.GetMeasureCount(), 0);
}

// --- colour dialog ---------------------------------------------------------------------

TEST(CDialSelectColor, IndexEditOkAndCancel)
{
    // Shared by the three dialogs below, so what one of them changes in the palette is still there
    // for the next.
    CColorPalette palette;
    {
        CDialSelectColor d(palette);
        d.Logic().m_initialCode = -2;
        d.Prepare();
        EXPECT_EQ(d.IndexEdit()->text().toStdString(), "ByBlock");
        // An index above the range is brought down to the last colour, so 300 is taken as 255, and
        // accepting also marks that colour as used by entities.
        d.IndexEdit()->setText("300");
        d.accept();
        EXPECT_EQ(d.Logic().m_chosenCode, 255);
        EXPECT_TRUE(palette.IsUsedByEntities(255));
    }
    {
        CDialSelectColor d(palette);
        d.Prepare();
        // Stands in for the system colour chooser and always picks the same colour. Cell 5 is
        // refused all the same and keeps its blue, while cell 200 takes the new colour.
        d.Logic().m_chooseColor = [](uint32_t) { return std::optional<uint32_t>(MakeRGB(1, 2, 3)); };
        EXPECT_FALSE(d.Logic().DoubleClickCell(5));
        EXPECT_EQ(palette.GetPaletteColor(5), MakeRGB(0, 0, 255));
        EXPECT_TRUE(d.Logic().DoubleClickCell(200));
        // Noted before the double click on -1, the background cell, so that reject can be shown to
        // bring this very value back.
        const uint32_t bgBefore = GetOptions().CadBGColor;
        EXPECT_TRUE(d.Logic().DoubleClickCell(-1));
        d.IndexEdit()->setText("ByBoundary");
        d.reject();
        EXPECT_EQ(palette.GetPaletteColor(200), MakeRGB(1, 2, 3));  // palette edits stay
        EXPECT_EQ(GetOptions().CadBGColor, bgBefore);               // the background does not
        EXPECT_EQ(d.Logic().m_chosenCode, -1);
    }
    {
        CDialSelectColor d(palette);
        // With this flag set the choice is recorded for fills instead of entities. Text that is no
        // number, such as "abc", ends as code 0.
        d.Logic().m_showByBoundary = 1;
        d.Prepare();
        d.IndexEdit()->setText("abc");
        d.accept();
        EXPECT_EQ(d.Logic().m_chosenCode, 0);
        EXPECT_TRUE(palette.IsUsedByFills(0));
    }
}

TEST(CSelectColorLogic, CellsAndHitTest)
{
    CColorPalette palette;
    CSelectColorLogic l(palette);
    // The middle of each cell must lead back to its own index, which ties the drawing layout to
    // the hit test for 1 to 255. Index 0 has no part in this round trip.
    for (int i = 1; i < 256; ++i) {
        const CellRect r = l.GetCellRect(i);
        ASSERT_EQ(l.HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2), i) << i;
    }
    // Shade 8 (index 18) is the top row, shade 9 (index 19) the bottom one; a gap between the halves.
    EXPECT_EQ(l.GetCellRect(18).top, l.m_gridFrame.top);
    EXPECT_GT(l.GetCellRect(19).top, l.GetCellRect(16).bottom);
    // Indexes 10 and 11 face each other across the gap between the halves: six pixels from the
    // bottom of one to the top of the other.
    EXPECT_EQ(l.GetCellRect(11).top - l.GetCellRect(10).bottom, 1 + 5);
    // The answer is -1 both on the background frame and at a point outside the grid.
    EXPECT_EQ(l.HitTest(l.m_backgroundFrame.left + 1, l.m_backgroundFrame.top + 1), -1);
    EXPECT_EQ(l.HitTest(-5, -5), -1);
}

// --- line-weight manager ---------------------------------------------------------------

TEST(CDialLineweights, NewWidthAndCancelAfterLoad)
{
    CLineweightTable table;
    CDialLineweights d(table);
    // Open comes before any edit, and the reject at the end must return the table to its state
    // from before them.
    d.Logic().Open();
    d.Prepare();
    // Answers the width prompt with 0.45 mm. Codes are hundredths of a millimetre, so this becomes
    // code 45.
    d.Logic().m_prompt = [](const std::string&, const std::string& unit, int decimals, double) {
        EXPECT_EQ(unit, "mm");
        EXPECT_EQ(decimals, 2);
        return std::optional<double>(0.45);
    };
    ASSERT_TRUE(d.Logic().NewLineweight());
    // The new code must be filed in ascending order, between 40 and 50, and not appended at the
    // end.
    const int at = table.FindCode(45);
    EXPECT_EQ(table.GetCode(at - 1), 40);
    EXPECT_EQ(table.GetCode(at + 1), 50);
    // The default can be neither removed nor modified.
    const int defaultRow = d.Logic().RowOfCode(25);
    EXPECT_FALSE(d.Logic().CanRemove(defaultRow));
    EXPECT_FALSE(d.Logic().CanSetDefault(defaultRow));
    EXPECT_TRUE(d.Logic().CanModify(d.Logic().RowOfCode(45)));
    EXPECT_FALSE(d.Logic().CanModify(0));

    // A second table with another unit and a code the first one lacks, so that loading its file
    // leaves visible traces in both respects.
    CLineweightTable other;
    other.m_unit = 1;
    other.InsertCode(777);
    const fs::path f = TestHome() / "x.lwe";
    ASSERT_TRUE(other.SaveLineweightsFile(f));
    d.Logic().m_chooseFile = [&](bool) { return std::optional<fs::path>(f); };
    ASSERT_TRUE(d.Logic().Load());
    EXPECT_GE(table.FindCode(777), 0);
    // One reject undoes everything since Open: the loaded code 777, the width 45 added before the
    // load, and the changed unit.
    d.reject();
    EXPECT_EQ(table.FindCode(777), -1);
    EXPECT_EQ(table.FindCode(45), -1);
    EXPECT_EQ(table.m_unit, 0);
}

TEST(CDialLineweights, OkTakesTheSelectedRow)
{
    CLineweightTable table;
    CDialLineweights d(table);
    d.Logic().Open();
    d.Prepare();
    d.CodeList()->setCurrentRow(d.Logic().RowOfCode(70));
    d.accept();
    EXPECT_EQ(table.m_chosenCode, 70);
    // Called on the logic after accept, it writes to the table directly. Colour 300 lies beyond
    // the 255 listed colours, and its presence must not keep colour 3 from getting its weight.
    d.Logic().ApplyToColors({3, 300}, 70);
    EXPECT_EQ(table.GetColorLineweight(3), 70);
    EXPECT_EQ(d.ColorList()->count(), 255);
}

// --- units -----------------------------------------------------------------------------

TEST(CDialUnitAndScale, ConfirmationAndOk)
{
    const fs::path uni = TestHome() / "u.uni";
    // The last field marks the common units. "Rare" has 0 there, so the box offers two units at
    // first and three once the common check is cleared.
    WriteBytes(uni, "\"Millimeters\",\"mm\",1,1\n\"Meters\",\"m\",1000,1\n\"Rare\",\"r\",3,0\n");
    GetOptions().TollUnits = 0.02;
    CDialUnitAndScale d(nullptr, uni);
    d.Logic().m_unitName = "Meters";
    d.Logic().m_scale = 0.5;
    d.Prepare();
    EXPECT_EQ(d.UnitCombo()->currentText().toStdString(), "Meters");
    EXPECT_EQ(d.UnitCombo()->count(), 2);
    d.CommonCheck()->setChecked(false);
    // The list is refilled by an explicit call, and the selected unit must survive it.
    d.FillUnits();
    EXPECT_EQ(d.UnitCombo()->count(), 3);
    EXPECT_EQ(d.UnitCombo()->currentText().toStdString(), "Meters");
    std::vector<int> asked;
    // Records the id of each question and answers no, which must stop accept before it writes any
    // options.
    d.m_ask = [&](int id, const std::string&) {
        asked.push_back(id);
        return false;
    };
    d.PrecisionEdit()->setText("0.5");
    d.accept();
    EXPECT_EQ(asked, std::vector<int>{63263});
    EXPECT_EQ(GetOptions().TollUnits, 0.02);
    // With scale 0.5 the first accept asked and was refused, leaving the precision at 0.02. With
    // scale 1 nothing is asked, so the count stays at 1 and the 0.5 typed earlier is now stored.
    d.ScaleEdit()->setText("1");
    d.accept();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(GetOptions().TollUnits, 0.5);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Later tests in the same process read these globals, so they are set back by hand.
    GetOptions().TollUnits = 0.02;
    GlobalDrawingScale() = 1.0;
}

TEST(CDialUnitaMisura, OkWritesTheCode)
{
    // accept writes the choice to the ini file, so the data folder is created beforehand.
    fs::create_directories(GetDataFolder());
    CUnitOfMeasure unit;
    CDialUnitaMisura d(unit);
    d.Prepare();
    d.InchButton()->setChecked(true);
    d.accept();
    EXPECT_TRUE(unit.IsInch());
    // The fallback is 0, so reading 1 shows that the entry was really written.
    EXPECT_EQ(IniFilePath().IniReadInt("UnitaMisura", "Codice", 0), 1);
    EXPECT_STREQ(CDialDimensionStylesManager::GetFileExtension(), ".qst");
}

// --- style boxes -----------------------------------------------------------------------

TEST(StyleCombos, ColourBoxKeepsANotedByCodeAndSelectsByCode)
{
    CColorPalette palette;
    QComboBox combo;
    FillColorCombo(&combo, palette, 3, false);
    ASSERT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.itemText(11).toStdString(), "  more Colors....");
    EXPECT_EQ(combo.currentIndex(), 0);  // nothing noted: the first item
    combo.setCurrentIndex(1);            // ByBlock
    // Refilling notes the code of the current item first and selects it again afterwards. ByBlock,
    // code -2, thus stays current although the list grows from 12 to 257 items.
    FillColorCombo(&combo, palette, 3, true);
    EXPECT_EQ(combo.count(), 257);
    EXPECT_EQ(combo.currentData().toInt(), -2);
    SelectComboColor(&combo, 200);
    EXPECT_EQ(combo.currentData().toInt(), 200);
    // A code that is not in the list leaves the selection alone, so 200 remains.
    SelectComboColor(&combo, 999);
    EXPECT_EQ(combo.currentData().toInt(), 200);
    FillColorComboFull(&combo, palette);
    EXPECT_EQ(combo.itemData(0).toInt(), -10);
    FillHatchColorCombo(&combo, palette, false);
    EXPECT_EQ(combo.itemText(0).toStdString(), "  ByBoundary");

    // The last argument is the margin: pixel (1, 1) lies outside it and is white, (3, 3) is on the
    // black border, and (10, 10) is inside and shows colour 1, red.
    const QImage swatch = DrawColorSwatch(palette, 1, 20, 20, 3).toImage();
    EXPECT_EQ(swatch.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(swatch.pixelColor(3, 3), QColor(0, 0, 0));
    EXPECT_EQ(swatch.pixelColor(1, 1), QColor(255, 255, 255));
}

TEST(StyleCombos, LineweightBoxSelectsTheFirstItemWhenNothingIsNoted)
{
    CLineweightTable table;
    QComboBox combo;
    FillLineweightCombo(&combo, table, false, 64, 20, 25, 50, 70);
    EXPECT_EQ(combo.count(), 31);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemData(30).toInt(), kLwManager);
    const QImage thick = DrawLineweightSample(200, 64, 20).toImage();
    const QImage thin = DrawLineweightSample(0, 64, 20).toImage();
    // Counts the black pixels down one column inside the 64 pixel wide sample, which gives the
    // line's thickness in rows. Weight 0 must still draw a line one pixel thick.
    int thickRows = 0, thinRows = 0;
    for (int y = 0; y < 20; ++y) {
        thickRows += thick.pixelColor(30, y) == QColor(0, 0, 0);
        thinRows += thin.pixelColor(30, y) == QColor(0, 0, 0);
    }
    EXPECT_GT(thickRows, thinRows);
    EXPECT_EQ(thinRows, 1);
}

// --- raster file types -----------------------------------------------------------------

TEST(RasterTypeCombos, TypesDepthsAndChooser)
{
    const CRasterFileTypes types;
    QComboBox typeCombo, depthCombo;
    // An empty box reports type 0, so callers get a usable number before the list is filled.
    EXPECT_EQ(GetSelectedType(&typeCombo), 0);
    FillTypeCombo(&typeCombo, types);
    EXPECT_EQ(typeCombo.count(), 7);
    // The extension is matched without regard to case: "PNG" finds type 4, whose own extension is
    // "png".
    SelectTypeByExtension(&typeCombo, types, "PNG");
    EXPECT_EQ(GetSelectedType(&typeCombo), 4);
    EXPECT_EQ(GetSelectedExtension(&typeCombo, types), "png");
    // Unlike the colour box, an unknown type does not keep the old selection but falls back to
    // type 0.
    SelectType(&typeCombo, 99);
    EXPECT_EQ(GetSelectedType(&typeCombo), 0);
    FillDepthCombo(&depthCombo, types, 1);
    ASSERT_EQ(depthCombo.count(), 3);
    EXPECT_EQ(depthCombo.itemText(2).toStdString(), "256 colors");
    EXPECT_EQ(depthCombo.itemData(2).toInt(), 2);

    bool prompted = false;
    const SaveFileDialog dialog = [&](const std::string& filter, const std::string& ext, const fs::path& initial,
                                      bool overwrite) -> std::optional<fs::path> {
        EXPECT_EQ(filter, "File JPEG (*.jpg)|*.jpg||");
        EXPECT_EQ(ext, "jpg");
        prompted = overwrite;
        // Handing back the proposed path makes the result show what ChooseFile supplies itself:
        // "out" comes back as "out.jpg".
        return initial;
    };
    EXPECT_EQ(ChooseFile(types, false, "out", 6, dialog), fs::path("out.jpg"));
    EXPECT_TRUE(prompted);
    // The seven types run from 0 to 6, so 7 and -1 are just outside on either side and give no
    // path.
    EXPECT_FALSE(ChooseFile(types, true, "out", 7, dialog).has_value());
    EXPECT_FALSE(ChooseFile(types, true, "out", -1, dialog).has_value());
}

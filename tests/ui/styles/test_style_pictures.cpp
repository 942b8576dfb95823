// The text style button of the dimension style sheet's Text page, and the
// pictures the style dialogs show: font faces, text style samples, snap kind
// markers and geometric tolerance symbols.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/commands/CommandDialogs.h"
#include "ui/views/MarkerCatalogue.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/styles/ProgramStyleTables.h"
#include "ui/styles/CDialGeomTolerance.h"

#include "tests/support/AnswerDialog.h"
#include "tests/support/WidgetInput.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/CSnapsSheet.h"
#include "ui/styles/CStileQuotaSheet.h"
#include "ui/styles/StylePreviewImage.h"
#include "ui/styles/TextStyleCombos.h"
#include "ui/styles/ToleranceSymbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Pixels darker than mid grey: what a black drawing on white leaves.
int DarkPixels(const QImage& image)
{
    // qGray folds a pixel to a single value from 0 to 255 and only values under 100 count. Pale
    // antialiased edges are therefore left out, and a blank white image gives exactly 0, which the
    // empty cell checks need.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// Brings every icon to one pixel format, because QImage equality also compares formats and the
// pictures it is checked against are converted the same way. An icon without a picture gives a
// null image, for which DarkPixels returns 0.
QImage IconImage(const QIcon& icon, QSize size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
}

// Switches the page as a user would, with a click in the middle of the tab. The events are then
// processed, so the page change has been handled before the caller looks up controls on it.
void ShowTab(QWidget* sheet, int index)
{
    QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QApplication::processEvents();
}

// The program's text styles for one test: "Standard" and "Narrow".
class ProgramTextStyles {
public:
    // Swaps the process-wide table for a known one. The old styles have to be noted before
    // RemoveAll, since afterwards the program table no longer has them.
    ProgramTextStyles()
    {
        CTextStyleTable& program = GetProgramStyleTables().textStyles;
        for (int i = 0; i < program.GetSize(); ++i)
            if (const CTextStyle* t = program.GetAt(i))
                m_saved.Add(*t);
        program.RemoveAll();
        program.EnsureStandard();
        CTextStyle narrow;
        narrow.name = "Narrow";
        narrow.height = 2.5f;
        narrow.widthFactor = 0.8f;
        program.Add(narrow);
    }
    // Runs on every way out of a test body, including the early return of a failed ASSERT. The
    // test's styles are removed first, so that none of them stays beside the restored ones, which
    // go back in their old order.
    ~ProgramTextStyles()
    {
        CTextStyleTable& program = GetProgramStyleTables().textStyles;
        program.RemoveAll();
        for (int i = 0; i < m_saved.GetSize(); ++i)
            if (const CTextStyle* t = m_saved.GetAt(i))
                program.Add(*t);
    }

private:
    // Filled in the constructor and read only by the destructor.
    CTextStyleTable m_saved;
};

}  // namespace

TEST(CStileQuotaSheet, TheTextStyleButtonEditsTheStylesTextStyleAndTheTextPageShowsIt)
{
    // One row per way of leaving the text style dialog. All rows make the same height and font
    // style edits; they differ in the button pressed and in the optional new name.
    struct Case {
        const char* name;
        bool confirm;
        const char* renameTo;  // nullptr keeps the name
        float height;          // the style's text height after the sheet
        uint8_t fontStyle;
        const char* nameAfter;
    };
    // In the confirmed row the height goes from 2.5 to 7.5 and one Down key moves the font style
    // from 0 to 1. The cancelled row types the same values and must still end at 2.5 and 0.
    const Case cases[] = {
        {"confirmed", true, nullptr, 7.5f, 1, "Narrow"},
        {"cancelled", false, nullptr, 2.5f, 0, "Narrow"},
        // A renamed style keeps its edits under its new name.
        {"renamed", true, "Wide", 7.5f, 1, "Wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew inside the loop, so each row starts from a "Narrow" with height 2.5. It must
        // exist before the lookup below, whose result is dereferenced.
        ProgramTextStyles program;
        CDimensionStyle style;
        style.name = "Work";
        // The dimension style holds its text style by value, so later edits of it need not touch
        // the program's table.
        style.textStyle = *GetProgramStyleTables().textStyles.FindByName("Narrow");
        bool answered = false;
        QString shownAfter;
        bool iconAfter = false;
        // exec() below blocks until the sheet closes, so the steps are queued beforehand and run
        // inside its event loop, when the sheet is the active modal widget. The captured locals
        // outlive the call because exec() returns before they go.
        QTimer::singleShot(0, [&] {
            auto* s = qobject_cast<CStileQuotaSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(s, nullptr);
            ShowTab(s, CStileQuotaSheet::Text);
            auto* combo = qobject_cast<QComboBox*>(s->Control(CStileQuotaSheet::Text, 1961));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentText(), QStringLiteral("  Narrow"));
            // The answer has to be arranged before the click on control 1886 that opens the
            // dialog. The flag it sets is checked at the end, so a dialog that never appeared
            // fails the test.
            AnswerDialog<CDialTextStyle>(
                [&c](CDialTextStyle& d) {
                    EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("Narrow"));
                    Retype(d.HeightEdit(), "7.5");
                    // The key press goes to the list with the focus set on it, and a single Down
                    // step is what turns font style 0 into 1.
                    d.FontStyles()->setFocus();
                    QTest::keyClick(d.FontStyles(), Qt::Key_Down);
                    if (c.renameTo)
                        Retype(d.NameEdit(), c.renameTo);
                    auto* buttons = d.findChild<QDialogButtonBox*>();
                    QTest::mouseClick(buttons->button(c.confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                                      Qt::LeftButton);
                },
                answered);
            QTest::mouseClick(qobject_cast<QPushButton*>(s->Control(CStileQuotaSheet::Text, 1886)), Qt::LeftButton);
            // Read while the sheet is still open, to show that the box follows the edit at once
            // and not only after the sheet is confirmed.
            shownAfter = combo->currentText();
            iconAfter = !combo->itemIcon(combo->currentIndex()).isNull();
            // The sheet itself is accepted in every row. Cancel in the cancelled row refuses the
            // inner dialog alone, so its edits must be absent even though the sheet's are taken.
            QTest::mouseClick(s->Button(1), Qt::LeftButton);
        });
        CStileQuotaSheet sheet(style, false);
        ASSERT_EQ(sheet.exec(), QDialog::Accepted);
        EXPECT_TRUE(answered);
        EXPECT_EQ(shownAfter, QStringLiteral("  ") + QString::fromLatin1(c.nameAfter));
        EXPECT_TRUE(iconAfter);
        EXPECT_EQ(style.textStyle.name, c.nameAfter);
        EXPECT_FLOAT_EQ(style.textStyle.height, c.height);
        EXPECT_EQ(style.textStyle.fontStyle, c.fontStyle);
        // The program's own list is not the sheet's to change.
        EXPECT_FLOAT_EQ(GetProgramStyleTables().textStyles.FindByName("Narrow")->height, 2.5f);
    }
}

TEST(TextStyleCombos, OutlineFacesShowTheirPictureAndUnknownFacesNone)
{
    // Qt returns -1 when the file cannot be loaded, hence the check for an id of at least 0 before
    // the id is used.
    const int id = QFontDatabase::addApplicationFont(
        QString::fromStdString((TestDataFolder() / "fonts" / "DejaVuSans.ttf").string()));
    ASSERT_GE(id, 0);
    // Other tests of this program add the same file.
    struct RemoveFont {
        int id;
        // Declared before the dialog and the sheet, so it is destroyed after them and the font
        // stays available as long as they live.
        ~RemoveFont() { QFontDatabase::removeApplicationFont(id); }
    } removeFont{id};
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    ASSERT_FALSE(family.isEmpty());

    // The reference picture for both font boxes below. Its lower left pixel must be white, which
    // shows that the picture has a light background and is not simply dark all over.
    const QImage mark = DrawOutlineFontPicture(16).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(DarkPixels(mark), 10);
    EXPECT_EQ(qGray(mark.pixel(0, 15)), 255);

    CTextStyle style;
    style.name = "Mine";
    style.fontFace = "No Such Face Here";
    CDialTextStyle dialog(style, nullptr);
    QComboBox* fonts = dialog.FontNames();
    const int outline = fonts->findText(family);
    ASSERT_GE(outline, 0);
    // Compared at 16 by 16, the size the reference was drawn in; at another size scaling could
    // change pixels and break exact equality.
    EXPECT_EQ(IconImage(fonts->itemIcon(outline), QSize(16, 16)), mark);
    // A face the system does not offer is kept, without a picture.
    EXPECT_EQ(fonts->currentText(), QStringLiteral("No Such Face Here"));
    EXPECT_TRUE(fonts->itemIcon(fonts->currentIndex()).isNull());

    // The multi-line text sheet's font and base style boxes.
    CTextStyleTable styles;
    styles.EnsureStandard();
    MultilineTextJob job;
    // The sheet receives the address of the table, which is therefore declared first and outlives
    // it.
    CDialTestoMultilineaSheet sheet(&styles, "Standard", job);
    QComboBox* sheetFonts = sheet.FontCombo();
    ASSERT_GE(sheetFonts->findText(family), 0);
    EXPECT_EQ(IconImage(sheetFonts->itemIcon(sheetFonts->findText(family)), QSize(16, 16)), mark);
    QComboBox* base = sheet.StyleCombo();
    ASSERT_EQ(base->currentText(), QStringLiteral("  Standard"));
    const QImage sample = IconImage(base->itemIcon(base->currentIndex()), QSize(75, 20));
    // An icon made from a pixmap is not enlarged on request, so getting the full 75 by 20 shows
    // that the sample was stored at least that large.
    EXPECT_EQ(sample.size(), QSize(75, 20));
    EXPECT_GT(DarkPixels(sample), 0);
}

TEST(CSnapsSheet, EachObjectSnapKindShowsItsOwnMarkerAndTheRadialPageItsGlyph)
{
    // Loaded before the sheet is built, as the expected pictures are marker drawings. Going up
    // twice from the data folder reaches the root: a folder such as root/tests/data leads to
    // root/ui/views/data.
    ASSERT_TRUE(LoadMarkerCatalogue(
        {TestDataFolder().parent_path().parent_path() / "ui" / "views" / "data" / kMarkerFileName}));
    CSnapsSheet sheet;
    std::set<QByteArray> distinct;
    for (const CSnapsSheet::ObjectKind& kind : CSnapsSheet::ObjectKinds()) {
        QCheckBox* box = nullptr;
        // The boxes are matched by control id rather than by caption, so changed wording does not
        // break the lookup.
        for (QCheckBox* b : sheet.findChildren<QCheckBox*>())
            if (CContextDialog::ControlId(b) == kind.id)
                box = b;
        ASSERT_NE(box, nullptr) << kind.text;
        const QImage picture = IconImage(box->icon(), box->iconSize()).convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(DarkPixels(picture), 0) << kind.text;
        EXPECT_EQ(picture, DrawSnapKindPicture(kind.bit, 16).convertToFormat(QImage::Format_RGB32)) << kind.text;
        // The constructor copies the pixels, which is needed because the image dies with this pass
        // of the loop. Rows of four-byte pixels carry no padding, so equal pictures give equal
        // keys and the set size counts the different ones.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    // The marker drawing gives the node and the extended self-intersection one marker.
    EXPECT_EQ(distinct.size(), CSnapsSheet::ObjectKinds().size() - 1);
    auto* radial = sheet.findChild<QLabel*>(QStringLiteral("RadialPicture"));
    ASSERT_NE(radial, nullptr);
    EXPECT_GT(DarkPixels(radial->pixmap().toImage()), 0);
}

TEST(CDialGeomTolerance, EverySymbolCellShowsItsOwnPictureAndTheEmptyCellNone)
{
    for (const bool symbols : {true, false}) {
        SCOPED_TRACE(symbols ? "symbols" : "material conditions");
        std::unique_ptr<CDialCodeGrid> grid;
        if (symbols)
            grid = std::make_unique<CDialToleranceSymbol>();
        else
            grid = std::make_unique<CDialMaterialCondition>();
        const std::vector<uint8_t>& codes = symbols ? CDialToleranceSymbol::Codes() : CDialMaterialCondition::Codes();
        std::set<QByteArray> distinct;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            // grab() renders the cell into a pixmap without the dialog being shown.
            const QImage picture =
                grid->Cell(static_cast<int>(i))->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Code 0 is the empty cell. It must stay blank and is kept out of the set, so the
            // count after the loop holds only if there is exactly one such code and all other
            // pictures differ.
            if (codes[i] == 0) {
                EXPECT_EQ(DarkPixels(picture), 0) << i;
                continue;
            }
            EXPECT_GT(DarkPixels(picture), 0) << char(codes[i]);
            distinct.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
        }
        EXPECT_EQ(distinct.size(), codes.size() - 1);
    }
    // The diameter and projected zone marks, and nothing for unknown codes.
    EXPECT_GT(DarkPixels(DrawToleranceCellPicture('n', 28, 28)), 0);
    EXPECT_GT(DarkPixels(DrawToleranceCellPicture('p', 28, 28)), 0);
    EXPECT_EQ(DarkPixels(DrawToleranceCellPicture('z', 28, 28)), 0);
}

TEST(CStileQuotaSheet, ArrowheadBoxesShowEachKindsPicture)
{
    CDimensionStyle style;
    style.name = "Work";
    // Collected while the sheet is open and compared after it has closed.
    std::vector<QImage> pictures;
    QTimer::singleShot(0, [&] {
        auto* s = qobject_cast<CStileQuotaSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(s, nullptr);
        ShowTab(s, CStileQuotaSheet::Arrows);
        auto* first = qobject_cast<QComboBox*>(s->Control(CStileQuotaSheet::Arrows, 1951));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->count(), 20);
        for (int i = 0; i < first->count(); ++i)
            pictures.push_back(IconImage(first->itemIcon(i), QSize(20, 20)));
        QTest::mouseClick(s->Button(1), Qt::LeftButton);
    });
    CStileQuotaSheet sheet(style, false);
    ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    // Guards the fixed indexes below, and also fails when the queued steps ended before all 20
    // pictures were taken.
    ASSERT_EQ(pictures.size(), 20u);
    // "None" is the bare line; the right angle kind draws no head either.
    const QImage& none = pictures[19];
    EXPECT_GT(DarkPixels(none), 0);
    // Kinds 0 to 18 are held against the bare line at index 19. Kind 9 is passed over because a
    // picture without a head cannot be required to differ from it.
    for (int kind = 0; kind < 19; ++kind)
        if (kind != 9) {
            EXPECT_NE(pictures[static_cast<std::size_t>(kind)], none) << kind;
        }
    // Filled and blank closed arrows differ.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_GT(DarkPixels(pictures[0]), DarkPixels(pictures[1]));
}

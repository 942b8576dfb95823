// The "Cut a text" dialog through its widgets: typing rebuilds the letters
// once after a pause, values are kept in range, the letters go to a drawing
// file, to the simple cut and to the wizard, and the settings come back.

#include <gtest/gtest.h>

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/IniFilePath.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "tests/support/FixtureTextFonts.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialCutText.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <set>

namespace {

// Drives the "Cut a text" dialog with key presses, mouse clicks and direct widget calls, then
// reads the outcome from its curves, its settings file and the calls it makes to the ports. Every
// dialog gets the fixture's settings store as a raw pointer, so the store must outlive it. Typing
// replaces the whole text and returns at once; a test then either waits for the delayed rebuild or
// presses a button that has to work on the new text straight away. The reporter supplies the
// answers and file names a user would give, and must be set before the click that needs them.
class CutTextDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no dialog is built
        // without its font.
        ASSERT_TRUE(m_fonts.ready);
        store = std::make_unique<IniFilePath>(TestHome() / "settings.ini");
        // Fixed before any dialog exists, because the dialog reads its settings when it is
        // constructed.
        store->IniWriteString("Font", "FontName", "DejaVu Sans");
        store->IniWriteDouble("Font", "Altezza", 20.0);
    }
    // The ports are shared by the whole process and the tests store lambdas in them that capture
    // locals by reference; left set, they would refer to dead variables.
    void TearDown() override { GetCutTextPorts() = CutTextPorts{}; }
    static void Type(CDialCutText& d, const QString& text)
    {
        auto* edit = d.findChild<QPlainTextEdit*>("Text");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            // Return goes between lines: "AB\nC" is sent as A, B, Return, C.
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, lines[i]);
        }
    }
    // Counts distinct part tags, not curves, so curves with the same tag count once. Equal letters
    // need tags of their own: "Demo text" repeats e and t and still gives 8.
    static int LetterCount(CDialCutText& d)
    {
        std::set<int32_t> groups;
        CQVKCurves& c = *d.Drawing()->GetCurves();
        for (int i = 0; i < c.GetSize(); ++i)
            groups.insert(c.GetAt(i)->GetCutAttributes().partTag);
        return static_cast<int>(groups.size());
    }
    std::unique_ptr<IniFilePath> store;

private:
    FixtureTextFonts m_fonts;
};

}  // namespace

TEST_F(CutTextDialog, TypingRebuildsOnceAfterAPause)
{
    CDialCutText d(nullptr, store.get());
    d.show();
    EXPECT_EQ(LetterCount(d), 8);  // "Demo text" without its blank
    // Opening has already built the letters, so the checks compare with this count.
    const int before = d.BuildCount();
    Type(d, "FOAM");
    EXPECT_EQ(d.BuildCount(), before);  // not at every key
    QTest::qWait(700);
    EXPECT_EQ(d.BuildCount(), before + 1);
    // The wait of 700 ms has to be longer than the dialog's pause.
    EXPECT_EQ(LetterCount(d), 4);
    // A second line after Enter: its letters lie below.
    QTest::keyClick(d.findChild<QPlainTextEdit*>("Text"), Qt::Key_Return);
    QTest::keyClicks(d.findChild<QPlainTextEdit*>("Text"), "CUT");
    QTest::qWait(700);
    // Four letters of "FOAM" and three of "CUT"; the line break adds none.
    EXPECT_EQ(LetterCount(d), 7);
    d.Preview()->repaint();
}

TEST_F(CutTextDialog, ValuesAreKeptInRangeAndSettingsReturn)
{
    {
        CDialCutText d(nullptr, store.get());
        d.show();
        // Selecting all first makes the typed digits replace the old value; 25 is above the range
        // and comes back as 20.
        auto* width = d.findChild<CEditRealPositive*>("WidthFactor");
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "25");
        auto* slant = d.findChild<CEditReal*>("ObliqueAngle");
        slant->setFocus();
        slant->selectAll();
        QTest::keyClicks(slant, "75");
        auto* height = d.findChild<CEditLengthPositive*>("FontHeight");
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "12.5");
        d.findChild<QComboBox*>("FontStyle")->setCurrentIndex(2);
        Type(d, "AB\nC");
        // Pressed without waiting for the pause, so leaving must itself take over the text just
        // typed.
        QTest::mouseClick(d.findChild<QPushButton*>("Exit"), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(d.Settings().widthFactor, 20.0);
        // Typed in degrees, kept in radians: 75 is cut to 60, which is pi / 3.
        EXPECT_NEAR(d.Settings().obliqueAngle, std::numbers::pi / 3, 1e-12);
    }
    // The line break is stored as a marker, which keeps the text on one line of the settings file.
    EXPECT_EQ(store->IniReadString("Testo", "Testo", ""), "AB@~@~@C");
    EXPECT_EQ(store->IniReadString("Font", "FontStyle", ""), "Italic");
    CDialCutText again(nullptr, store.get());
    EXPECT_DOUBLE_EQ(again.Settings().height, 12.5);
    EXPECT_EQ(again.findChild<QComboBox*>("FontStyle")->currentText(), "Italic");
    EXPECT_EQ(again.findChild<QPlainTextEdit*>("Text")->toPlainText(), "AB\nC");
    // Counted without showing the dialog or waiting: construction alone builds the letters.
    EXPECT_EQ(LetterCount(again), 3);
}

TEST_F(CutTextDialog, LettersGoToAFileTheSimpleCutAndTheWizard)
{
    CDialCutText d(nullptr, store.get());
    d.show();
    Type(d, "Ai");
    // To a drawing file, proposed as "Text.vk1".
    const std::filesystem::path file = TestHome() / "letters.vk1";
    TestReporter().chosenSaveFile = file.string();
    QTest::mouseClick(d.findChild<QPushButton*>("SaveToFile"), Qt::LeftButton);
    ASSERT_EQ(TestReporter().proposedSaveFiles, std::vector<std::string>{"Text.vk1"});
    CCadDrawing reopened;
    ASSERT_TRUE(reopened.ReadFile(file.string(), false));
    // Saving follows the typing at once, so the file must hold "Ai" and not the letters built
    // before it.
    EXPECT_EQ(reopened.GetCurves()->GetSize(), d.Drawing()->GetCurves()->GetSize());
    EXPECT_EQ(reopened.GetCurves()->GetSize(), 3);  // A, the stem and the dot of i

    // Unset ports say so; set ones get the letters.
    QTest::mouseClick(d.findChild<QPushButton*>("SimpleCutting"), Qt::LeftButton);
    ASSERT_FALSE(TestReporter().messages.empty());
    int cutLetters = 0;
    GetCutTextPorts().simpleCut = [&](QWidget*, CCadDrawing& letters) { cutLetters = letters.GetCurves()->GetSize(); };
    QTest::mouseClick(d.findChild<QPushButton*>("SimpleCutting"), Qt::LeftButton);
    EXPECT_EQ(cutLetters, 3);

    // "i" is two pieces of one letter: the question, and its answer decides the grouping.
    std::vector<bool> grouping;
    GetCutTextPorts().wizard = [&](QWidget*, CQVKCurves& letters, bool grouped) {
        grouping.push_back(grouped);
        return letters.GetSize() == 3;
    };
    for (const bool yes : {true, false}) {
        TestReporter().messages.clear();
        TestReporter().answer = yes;
        QTest::mouseClick(d.findChild<QPushButton*>("AdvancedCutting"), Qt::LeftButton);
        // Cleared in every round, so the size counts the questions of this click alone.
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 64603);
    }
    EXPECT_EQ(grouping, (std::vector<bool>{true, false}));

    // No letter shares a group: no question.
    Type(d, "AB");
    TestReporter().messages.clear();
    QTest::mouseClick(d.findChild<QPushButton*>("AdvancedCutting"), Qt::LeftButton);
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(grouping.back(), false);
}

// The Simple cut dialog and the Smart Regions dialogs through their widgets:
// typed values, clicks and keys as the user gives them.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/SimpleCutLogic.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"
#include "tests/cam/hotwire/HotwireFixtures.h"

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialSimpleCut.h"
#include "ui/cam/SmartRegionsDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared start for the dialog tests: reset options, unit code 0 and two separate squares of side
// 10. Options and settings are process-wide, so each test must begin from known values. Open() may
// be called several times in one test, and each call makes a new dialog on the same drawing.
class SimpleCutDialog : public testing::Test {
protected:
    void SetUp() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
        std::filesystem::create_directories(GetDataFolder());
        // The curves have to be attached first, because the squares are added through GetCurves().
        // They span 0 to 10 and 20 to 30 in X, so the frame is 30 x 10, from which the tests work
        // out their block sizes.
        m_parts.Attach("", std::make_unique<CQVKCurves>());
        AddSquare(*m_parts.GetCurves(), 0, 0, 10);
        AddSquare(*m_parts.GetCurves(), 20, 0, 10);
    }
    void TearDown() override { GetOptions() = COpzioni(); }
    // A dialog on the two squares, shown as the caller shows it.
    std::unique_ptr<CDialSimpleCut> Open()
    {
        auto d = std::make_unique<CDialSimpleCut>();
        d->SetSourceDrawing(&m_parts);
        d->show();
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value. A dialog that is not exposed is still handed back, with the test marked
        // as failed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // The dialog is given a pointer to this drawing. The tests keep their dialogs in local
    // variables, which are destroyed before the fixture and its members.
    CCadDrawing m_parts;
};

using dialog_test::Control;
using dialog_test::Type;

// Presses the left button at the centre of the control with this id. For an unknown id the
// assertion leaves only this function, so the calling test goes on with a failure recorded.
void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

TEST_F(SimpleCutDialog, ScaleIsClampedAndShownWithTwoDecimals)
{
    // The accepted range runs from 0.000001 to 1000000. At two decimals the lower limit reads
    // "0.00", just like a real zero, so the text alone can't show that clamping took place.
    const std::pair<QString, QString> cases[] = {
        {"0", "0.00"}, {"5000000", "1000000.00"}, {"2.5", "2.50"}, {"0.0000001", "0.00"}};
    auto d = Open();
    for (const auto& [typed, shown] : cases) {
        Type(*d, 2260, typed);
        Click(*d, 2250);
        EXPECT_EQ(Control<QLineEdit>(*d, 2260)->text(), shown) << typed.toStdString();
    }
    // The last case typed 0.0000001, and the value kept is ten times larger: the lower limit
    // itself, not zero.
    EXPECT_EQ(d->Logic().values.scale, 0.000001);
}

TEST_F(SimpleCutDialog, EachOpeningStartsAtScaleOneAndFullDisplacement)
{
    // A stored scale that differs from 1 shows that opening doesn't take it over. The second round
    // repeats this with the 3 that the first round's path command stored.
    IniFilePath().IniWriteDouble("SimpleCut", "Scale", 4.0);
    for (int opening = 0; opening < 2; ++opening) {
        auto d = Open();
        EXPECT_EQ(Control<QLineEdit>(*d, 2260)->text(), "1.00") << opening;
        EXPECT_EQ(Control<QLineEdit>(*d, 2265)->text(), "100.00") << opening;
        EXPECT_EQ(Control<QLineEdit>(*d, 2266)->text(), "100.00") << opening;
        // The parts' frame with the stored kerf of 2.
        EXPECT_EQ(Control<QLabel>(*d, 1196)->text(), "Minimal foam block size = 32 mm x 12 mm");
        Type(*d, 2260, "3");
        Type(*d, 2265, "150");
        Click(*d, 2250);
        // 150 % in X moves the centres from 5 and 25 to 7.5 and 37.5; then three
        // times, and the kerf around.
        EXPECT_EQ(Control<QLabel>(*d, 1196)->text(), "Minimal foam block size = 122 mm x 32 mm") << opening;
        d->Logic().Engine().ClearEdited();
        d->reject();
    }
    EXPECT_EQ(IniFilePath().IniReadDouble("SimpleCut", "Scale", 0), 3.0);
}

TEST_F(SimpleCutDialog, SettingsButtonOnlyForModesOneAndTwoAndEscapeNeverCloses)
{
    auto d = Open();
    auto* type = Control<QComboBox>(*d, 2215);
    // Ends on mode 0 again, which checks that the button is hidden after having been shown, and
    // the path below is requested in that mode.
    for (int mode : {0, 1, 2, 0}) {
        type->setCurrentIndex(mode);
        EXPECT_EQ(Control(*d, 1009)->isVisible(), mode != 0) << mode;
    }
    // Before a path the path commands are off.
    for (int id : {2258, 1917, 1918, 2264, 1919, 1142, 1449, 1026})
        EXPECT_FALSE(Control(*d, id)->isEnabled()) << id;
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    Click(*d, 2250);
    for (int id : {2258, 1917, 1918, 2264, 1919, 1142})
        EXPECT_TRUE(Control(*d, id)->isEnabled()) << id;
    // The key is sent to a child control this time, because a key that a child leaves unhandled
    // travels up to the dialog.
    QTest::keyClick(Control(*d, 2245), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    // The engine's mode is shown after the path was made.
    EXPECT_EQ(type->currentIndex(), d->Logic().Engine().GetMode());
    // Unchanged path: Close closes without asking.
    TestReporter().messages.clear();
    Click(*d, 2);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(SimpleCutDialog, SettingsOkStoresThemAndRebuildsTheFinalPathCancelKeepsIt)
{
    struct Case {
        const char* name;
        int button;       // of the settings dialog: 1 OK, 2 Cancel
        int bottomSlice;  // the engine's and the stored switch after it
    };
    // Cancel goes first, as OK leaves the stored switch at 1 while the Cancel case expects to find
    // 0 there.
    const Case cases[] = {{"Cancel", 2, 0}, {"OK", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Open();
        Control<QComboBox>(*d, 2215)->setCurrentIndex(1);
        Click(*d, 2250);
        CCuttingPath& engine = d->Logic().Engine();
        ASSERT_EQ(engine.GetMode(), 1);
        ASSERT_EQ(engine.Options().cutBottomSlice, 0);
        const int pathElements = engine.GetPath().GetSize();
        const int previewCurves = d->Logic().Preview().GetCurves()->GetSize();
        ASSERT_GT(pathElements, 0);
        bool answered = false;
        // The answer is scheduled before the click on 1009, because that click doesn't return
        // while the modal settings dialog is open. The timer fires inside that dialog's own event
        // loop. The captured locals stay alive, as the click ends within this same round.
        QTimer::singleShot(50, [&] {
            QWidget* settings = QApplication::activeModalWidget();
            if (settings == nullptr || settings == d.get())
                return;
            // "Cut also Bottom Slice", by key: the box is wider than its text.
            QWidget* slice = Control(*settings, 1145);
            slice->setFocus();
            QTest::keyClick(slice, Qt::Key_Space);
            Click(*settings, c.button);
            answered = true;
        });
        Click(*d, 1009);
        // Proves that the lambda found the settings dialog. Without it, the Cancel case could pass
        // with no dialog ever shown.
        ASSERT_TRUE(answered);
        EXPECT_EQ(engine.Options().cutBottomSlice, c.bottomSlice);
        // The default of -1 tells a missing entry from a stored 0.
        EXPECT_EQ(IniFilePath().IniReadInt("DialSimpleCut", "TagliaSotto", -1), c.bottomSlice);
        // The slice's moves join the final path and its preview at once.
        const int added = engine.GetPath().GetSize() - pathElements;
        EXPECT_EQ(added > 0, c.bottomSlice == 1) << added;
        // The preview holds one curve per added path element, so both counts must grow by the same
        // number; after Cancel that number is 0.
        EXPECT_EQ(d->Logic().Preview().GetCurves()->GetSize() - previewCurves, added);
        engine.ClearEdited();
        d->reject();
    }
}

TEST_F(SimpleCutDialog, VertexNumbersAreOffWhileTheDialogIsOpen)
{
    GetOptions().MOSTRA_INDICE_VERTICI = 1;
    {
        auto d = Open();
        EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 0);
        Click(*d, 2);
        // Checked while the dialog object still exists, so closing must bring the option back, not
        // the destructor. The check after the block shows that destruction leaves it alone.
        EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 1);
    }
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 1);
}

TEST(SmartRegionsDialogs, QuestionAnswersByButtonAndKey)
{
    struct Case {
        const char* name;
        int button;  // 0: a key instead
        Qt::Key key;
        int result;
    };
    const Case cases[] = {
        {"Yes", 1, Qt::Key_unknown, QDialog::Accepted},
        {"Enter", 0, Qt::Key_Return, QDialog::Accepted},
        {"No", 2, Qt::Key_unknown, QDialog::Rejected},
        {"Escape", 0, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        CDialSmartRegions d("Will you convert this element to Region?");
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Rejected is 0, which is also a new dialog's result. Starting from -1 makes No and Escape
        // prove that they really set it.
        d.setResult(-1);
        if (c.button != 0)
            Click(d, c.button);
        else
            QTest::keyClick(&d, c.key);
        EXPECT_FALSE(d.isVisible()) << c.name;
        EXPECT_EQ(d.result(), c.result) << c.name;
        EXPECT_EQ(Control<QLabel>(d, 1021)->text(), "Will you convert this element to Region?");
    }
}

TEST(SmartRegionsDialogs, CustomizationStoresFiveChoicesOnOkOnly)
{
    GetOptions() = COpzioni();
    // Cancel runs first and must leave all five options at 1, which is also what the second dialog
    // needs for its starting check.
    for (const char* button : {"cancel", "ok"}) {
        CDialSmartRegionsSettings d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Every combo starts at "Ask"; choose Never, Always, Never, Always, Never by key.
        for (int i = 0; i < 5; ++i) {
            QComboBox* combo = d.Combo(i);
            ASSERT_EQ(combo->currentIndex(), 1) << button << i;
            combo->setFocus();
            // From index 1, Up gives 0 (Never) and Down gives 2 (Always). Even positions go up and
            // odd ones down, hence 0, 2, 0, 2, 0. Neighbours differ, so a swap of two adjacent
            // options would show.
            QTest::keyClick(combo, i % 2 == 0 ? Qt::Key_Up : Qt::Key_Down);
        }
        Click(d, std::string(button) == "ok" ? 1 : 2);
        EXPECT_FALSE(d.isVisible());
        const COpzioni& o = GetOptions();
        // Listed in the order of Combo(0) to Combo(4), as the comparison goes by position.
        const std::array<int32_t, 5> stored = {o.SmartRegionTipoImportazioneCreaRegioni,
                                               o.SmartRegionTipoImportazioneSoloRegioni, o.SmartRegionTipoTesto,
                                               o.SmartRegionTipoIsola, o.SmartRegionTipoRegione};
        const std::array<int32_t, 5> expected =
            std::string(button) == "ok" ? std::array<int32_t, 5>{0, 2, 0, 2, 0} : std::array<int32_t, 5>{1, 1, 1, 1, 1};
        EXPECT_EQ(stored, expected) << button;
    }
    GetOptions() = COpzioni();
}

// "Export Picture to .VK1": the dialog's parts on the locked layer, the block
// and the path, in the file the user chose; cancelled, nothing is written.
TEST_F(SimpleCutDialog, ExportPictureWritesThePartsLockedTheBlockAndThePath)
{
    const std::filesystem::path file = GetDataFolder() / "pictures" / "cut.vk1";
    std::filesystem::create_directories(file.parent_path());
    // A file left by an earlier run would make the check after the cancelled export fail.
    std::filesystem::remove(file);
    auto d = Open();
    Click(*d, 2250);
    ASSERT_GT(d->Logic().Engine().GetPath().GetSize(), 0);
    // An empty choice stands for a cancelled file dialog; the same button is then pressed again
    // with a real path.
    TestReporter().chosenSaveFile.clear();
    Click(*d, 2476);
    EXPECT_FALSE(std::filesystem::exists(file));
    TestReporter().chosenSaveFile = file.string();
    Click(*d, 2476);
    CCadDrawing written;
    ASSERT_NE(written.LoadFile(file.string()), 0);
    CQVKCurves& shown = *written.GetCurves();
    // The layer is looked up in the loaded drawing's own table, so the name and the lock must both
    // have survived saving and loading.
    CLayer* locked = shown.GetLayerTable()->FindLayer(CCuttingPath::kPictureLockedLayer);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->lock, 1);
    int onLocked = 0;
    // A curve holds its layer as a table key, so it is resolved to a layer object before
    // comparing. Erased curves are left out to match CountLive() below, where the one extra curve
    // is the path, outside the locked layer.
    for (int i = 0; i < shown.GetSize(); ++i)
        if (!shown.GetAt(i)->IsErased() && shown.GetLayerTable()->GetLayer(shown.GetAt(i)->layer) == locked)
            ++onLocked;
    EXPECT_EQ(onLocked, 3) << "two parts and the block";
    EXPECT_EQ(shown.CountLive(), 4) << "and the path";
    d->Logic().Engine().ClearEdited();
    d->reject();
}

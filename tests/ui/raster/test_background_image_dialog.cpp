// The background image dialog through its real widgets: sizes from the
// resolution, given sizes checked, and files that are no image reported with
// OK disabled.

#include "platform/image/TiffEncoder.h"
#include "tests/support/TestSupport.h"
#include "ui/raster/CDialAddBackgroundImage.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Writes a blank scan, every pixel the white entry, and returns its path. The picture does not
// matter to these tests, only its size in pixels and the resolution stored with it.
std::filesystem::path WriteScan(const std::string& name, int32_t w, int32_t h, double dpi)
{
    const std::filesystem::path file = TestHome() / name;
    const std::vector<uint8_t> tiff =
        EncodePaletteTiff(std::vector<uint8_t>(static_cast<std::size_t>(w) * h, 0), w, h, {0xffffff, 0}, dpi);
    WriteBytes(file, std::string(tiff.begin(), tiff.end()));
    return file;
}

void Browse(CDialAddBackgroundImage& dialog, const std::filesystem::path& file)
{
    // The dialog's file question is replaced by a function that answers at once, so no file window
    // opens and blocks the test. The path is captured by value because the dialog holds on to the
    // function after this helper returns.
    dialog.chooseFile = [file](const std::string&) { return file.string(); };
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    QApplication::processEvents();
}

}  // namespace

TEST(BackgroundImageDialog, BrowsingShowsTheSizeAndTypingOnlyEnablesOk)
{
    // 1000 by 500 pixels at 100 dots per inch are 10 by 5 inches, hence the 254.00 by 127.00 mm
    // expected after browsing.
    const auto file = WriteScan("scan.tif", 1000, 500, 100.0);
    CDialAddBackgroundImage dialog(1.0, "mm");
    dialog.show();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.FileEdit(), QString::fromStdString(file.string()));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_EQ(dialog.WidthEdit()->text().toStdString(), "0.00") << "typing does not load the image";
    Browse(dialog, file);
    EXPECT_EQ(dialog.WidthEdit()->text().toStdString(), "254.00");
    EXPECT_EQ(dialog.HeightEdit()->text().toStdString(), "127.00");
    // The size follows from the resolution here, so the width is shown but cannot be edited.
    EXPECT_FALSE(dialog.WidthEdit()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FileName(), file.string());
}

TEST(BackgroundImageDialog, GivenSizesBelowAHundredTolerancesAreRefused)
{
    const auto file = WriteScan("scan.tif", 100, 50, 0.0);
    // With a tolerance of 0.02 the smallest size allowed is 100 x 0.02 = 2.0. Each direction is
    // tried just below the limit and exactly on it, and a message of 0 means that the size is
    // accepted.
    const struct {
        BackgroundImageMode mode;
        double size;
        int message;
    } cases[] = {{BackgroundImageMode::GivenWidth, 1.99, 64007},
                 {BackgroundImageMode::GivenWidth, 2.0, 0},
                 {BackgroundImageMode::GivenHeight, 1.99, 64008},
                 {BackgroundImageMode::GivenHeight, 2.0, 0}};
    for (const auto& c : cases) {
        // The reporter is shared by all cases, so it is emptied each time. Otherwise the refusal
        // from the first case would be counted in the later ones.
        TestReporter().messages.clear();
        CDialAddBackgroundImage dialog(1.0, "mm");
        dialog.lengthTolerance = [] { return 0.02; };
        dialog.show();
        QApplication::processEvents();
        Browse(dialog, file);
        // On the round indicator: a radio button takes clicks on its indicator and text only.
        QAbstractButton* mode = dialog.ModeButton(c.mode);
        QTest::mouseClick(mode, Qt::LeftButton, Qt::NoModifier, QPoint(6, mode->height() / 2));
        // The edit has to match the mode, since the typed number counts only for the side the user
        // gives. The ASSERT below makes sure that the mode click took effect before anything is
        // typed.
        QDoubleSpinBox* edit = c.mode == BackgroundImageMode::GivenWidth ? dialog.WidthEdit() : dialog.HeightEdit();
        ASSERT_TRUE(edit->isEnabled());
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(c.size, 'f', 2));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(TestReporter().messages[0].id, c.message);
            // A refusal keeps the dialog open, so the user can correct the number.
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(TestReporter().messages.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST(BackgroundImageDialog, FilesThatAreNoImageAreReportedAndOkStaysDisabled)
{
    const std::filesystem::path cut = TestHome() / "cut.png";
    CommandOutput("/usr/bin/convert -size 64x64 xc:gray " + cut.string());
    const std::string bytes = ReadBytes(cut);
    // Half of the bytes are kept, so the file begins like a genuine PNG and breaks off in the
    // middle. Looking at its start alone would not reveal the damage.
    WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
    const std::filesystem::path empty = TestHome() / "empty.png";
    WriteBytes(empty, "");
    const std::filesystem::path text = TestHome() / "text.tif";
    WriteBytes(text, "plain text");
    for (const auto& file : {cut, empty, text}) {
        // Each file goes through two separate dialogs, one browsing and one typing, so the reason
        // shown in the second cannot be left over from the first.
        CDialAddBackgroundImage dialog(1.0, "mm");
        dialog.show();
        Browse(dialog, file);
        EXPECT_FALSE(dialog.OkButton()->isEnabled()) << file;
        EXPECT_FALSE(dialog.ReasonLabel()->text().isEmpty()) << file;
        // Typed, OK is offered; pressing it decodes and refuses the same way.
        CDialAddBackgroundImage typed(1.0, "mm");
        typed.show();
        QTest::keyClicks(typed.FileEdit(), QString::fromStdString(file.string()));
        // The checks below must hold whether or not OK was offered for the typed path, so the
        // press is left to the state of the button.
        if (typed.OkButton()->isEnabled())
            QTest::mouseClick(typed.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(typed.isVisible()) << file;
        EXPECT_NE(typed.result(), QDialog::Accepted) << file;
        EXPECT_FALSE(typed.ReasonLabel()->text().isEmpty()) << file;
    }
}

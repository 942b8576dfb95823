// The AutoTrace dialog through its real widgets: preprocessing, tracing all,
// tracing by a click in the preview, deleting, the questions on leaving, the
// picture shown behind the elements, a zone picked in the preview, and the
// raster's transparency.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/image/TiffEncoder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/raster/RasterDialogTestSupport.h"
#include "ui/raster/CDialAutotraceElements.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A white scan with two black rings (radius 30 px) at 0.1 mm per pixel.
std::unique_ptr<CCadDrawing> ScanWithRings()
{
    // The scan is 200 by 100 pixels and starts as all index 0, the white entry of the palette
    // below. The ring centres lie at (50, 50) and (150, 50), far enough apart that no pixel
    // belongs to both.
    const int32_t w = 200, h = 100;
    std::vector<uint8_t> indexes(static_cast<std::size_t>(w) * h, 0);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            // The added 0.5 measures from the middle of a pixel. Pixel (121, 50) lies hypot(28.5,
            // 0.5), about 28.5, from the right centre and so turns black.
            const double a = std::hypot(c + 0.5 - 50, r + 0.5 - 50);
            const double b = std::hypot(c + 0.5 - 150, r + 0.5 - 50);
            // The black band reaches from 26 to 32 pixels, so its middle line runs at radius 29.
            // The expected positions in the tests follow from that 29.
            if ((a >= 26 && a <= 32) || (b >= 26 && b <= 32))
                indexes[static_cast<std::size_t>(r) * w + c] = 1;
        }
    auto d = std::make_unique<CCadDrawing>();
    d->Attach("", nullptr);
    d->rasterFile = "scan.tif";
    // At 254 dots per inch a pixel measures 25.4 / 254 = 0.1 mm, so the whole scan is 20 by 10 mm.
    // Changing this number shifts the millimetre values the tests expect.
    d->rasterBytes = EncodePaletteTiff(indexes, w, h, {0xffffff, 0x000000}, 254.0);
    // An ASSERT cannot be used here because it needs a function that returns void. A failed load
    // is therefore recorded while the drawing is still returned.
    EXPECT_TRUE(d->LoadRaster(true));
    return d;
}

// Each test calls Open() first and then drives the real widgets, reading the outcome from the
// dialog, its engine and the preview. Until Open() has run, m_dialog is null and the other helpers
// must not be used.
class AutotraceDialog : public ::testing::Test {
protected:
    void Open()
    {
        m_source = ScanWithRings();
        // The settings come from a file in the test's home directory, so these runs do not depend
        // on the user's own settings.
        m_dialog = std::make_unique<CDialAutotraceElements>(*m_source, nullptr, TestHome() / "settings.ini");
        ShowFitted(*m_dialog, *m_dialog->Preview());
    }
    void ClickPreview(const CPoint2D& world)
    {
        // The position depends on how the preview is fitted at this moment, so it is worked out
        // anew for every click. The events go to the viewport, the widget that receives the mouse
        // in a Qt scroll area.
        const QPoint at = m_dialog->Preview()->WorldToClient(world);
        QTest::mouseMove(m_dialog->Preview()->viewport(), at);
        QTest::mouseClick(m_dialog->Preview()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // Foreground pixels of the picture the preview shows (the darker entry).
    std::size_t ShownInk()
    {
        // The engine is asked for its picture on every call, so two calls around a click compare
        // what was shown before and after it.
        const CCadDrawing& shown = *m_dialog->Engine().Result();
        std::size_t n = 0;
        // Red alone tells the two palette entries apart: it is 0 in black and 255 in white, and
        // 128 splits them.
        for (int32_t y = 0; y < shown.rasterImage->Height(); ++y)
            for (int32_t x = 0; x < shown.rasterImage->Width(); ++x)
                n += shown.rasterImage->At(x, y).r < 128 ? 1 : 0;
        return n;
    }
    // The entry is chosen by keyboard as a user would do it: Home goes to entry 0, then one Down
    // per step, so index 2 takes two presses. The closing ASSERT leaves only this helper when it
    // fails, and the calling test runs on.
    void ChooseImage(int index)
    {
        QComboBox* combo = m_dialog->ImageCombo();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_EQ(combo->currentIndex(), index);
    }
    // Members are destroyed in reverse order, so the dialog goes before the drawing it was given
    // by reference. Swapping these two declarations would turn that round.
    std::unique_ptr<CCadDrawing> m_source;
    std::unique_ptr<CDialAutotraceElements> m_dialog;
};

TEST_F(AutotraceDialog, PreprocessTraceAllAndKeepTheList)
{
    Open();
    // The first values come from the image: mostly white, so mean lines.
    EXPECT_EQ(m_dialog->Engine().enhanceMode, EnhanceMode::AllMeanLines);
    EXPECT_FALSE(m_dialog->ThresholdEdit()->isEnabled()) << "a two-colour scan has nothing to threshold";
    EXPECT_EQ(m_dialog->Info()->text().toStdString(), "Apply raster Preprocessing before Tracing elements!");
    // Tracing first is refused.
    Click(m_dialog->TraceAllButton());
    // The count must be exactly one before the first message is read, since indexing an empty
    // vector is undefined.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64617);
    EXPECT_EQ(m_dialog->List()->count(), 0);

    Click(m_dialog->ModeButton(EnhanceMode::ClosedMeanLines));
    Click(m_dialog->PreprocessButton());
    EXPECT_TRUE(m_dialog->Engine().preprocessed);
    EXPECT_EQ(m_dialog->Engine().resultState, 3);
    Click(m_dialog->TraceAllButton());
    ASSERT_EQ(m_dialog->List()->count(), 2);
    // Each ring's skeleton is one closed element.
    EXPECT_EQ(m_dialog->List()->item(0)->text().left(5).toStdString(), "#1 - ");
    EXPECT_TRUE(m_dialog->Result()->GetAt(0)->IsClosed());
    EXPECT_EQ(m_dialog->List()->currentRow(), 1) << "the last row is selected after a trace";
    EXPECT_EQ(m_dialog->Result()->GetSize(), 2);
    // The selected row is the last one, so this removes the second ring and leaves the first.
    Click(m_dialog->DeleteButton());
    EXPECT_EQ(m_dialog->List()->count(), 1);
    Click(m_dialog->DeleteAllButton());
    EXPECT_EQ(m_dialog->List()->count(), 0);
    EXPECT_FALSE(m_dialog->DeleteAllButton()->isEnabled());
    // The pixels stay walked until they are reset.
    Click(m_dialog->TraceAllButton());
    // Deleting took the elements out of the list but did not free their pixels, so a second trace
    // finds nothing to start from.
    EXPECT_EQ(m_dialog->List()->count(), 0);
    Click(m_dialog->ResetPixelsButton());
    Click(m_dialog->TraceAllButton());
    EXPECT_EQ(m_dialog->List()->count(), 2);
    Click(m_dialog->OkButton());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // The elements are read after the dialog has closed: OK must leave them in the result for the
    // caller to fetch.
    EXPECT_EQ(m_dialog->Result()->GetSize(), 2);
}

TEST_F(AutotraceDialog, AClickInThePreviewTracesTheElementUnderIt)
{
    Open();
    Click(m_dialog->ModeButton(EnhanceMode::AllMeanLines));
    Click(m_dialog->PreprocessButton());
    ASSERT_TRUE(m_dialog->Engine().preprocessed);
    // The right ring's leftmost point: pixel column 121, row 50.
    const CPoint2D world = m_dialog->Engine().PixelToDrawing({121, 50});
    const QPoint at = m_dialog->Preview()->WorldToClient(world);
    QTest::mouseMove(m_dialog->Preview()->viewport(), at);
    QTest::mouseClick(m_dialog->Preview()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    // The picked point is copied out for the failure text, which sets it beside the clicked
    // position to show where a miss came from.
    const CPoint2D got = m_dialog->Preview()->pickedPoint;
    ASSERT_EQ(m_dialog->List()->count(), 1)
        << "clicked at " << at.x() << "," << at.y() << " world " << world.x << "," << world.y << " picked " << got.x
        << "," << got.y << " pixel " << m_dialog->Preview()->pickedPixel.first << ","
        << m_dialog->Preview()->pickedPixel.second;
    CCurve* traced = m_dialog->Result()->GetAt(0);
    // Column 121 at 0.1 mm per pixel gives 12.1. The left ring would start near column 50 - 29 =
    // 21, or 2.1 mm, far outside the tolerance of 0.5.
    EXPECT_NEAR(traced->GetExtents().left, 12.1, 0.5) << "the right ring, not the left one";
    // A click far from any foreground traces nothing.
    const QPoint empty = m_dialog->Preview()->WorldToClient(m_dialog->Engine().PixelToDrawing({100, 5}));
    QTest::mouseMove(m_dialog->Preview()->viewport(), empty);
    QTest::mouseClick(m_dialog->Preview()->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QApplication::processEvents();
    EXPECT_EQ(m_dialog->List()->count(), 1);
}

TEST_F(AutotraceDialog, LeavingWithTracedElementsAsksFirstAndEscapeNeverCloses)
{
    Open();
    // Nothing has been traced yet, so this shows that Escape leaves the dialog open even when
    // there is nothing to lose.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible());
    Click(m_dialog->PreprocessButton());
    Click(m_dialog->TraceAllButton());
    ASSERT_GT(m_dialog->List()->count(), 0);
    // The reporter answers the dialog's question with this value, so it has to be set before
    // reject() is called. False stands for staying, true for leaving.
    TestReporter().answer = false;
    m_dialog->reject();
    EXPECT_TRUE(m_dialog->isVisible());
    // Calling back() on an empty vector is undefined, so the test stops here if no question was
    // asked.
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 64620);
    TestReporter().answer = true;
    m_dialog->reject();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

TEST_F(AutotraceDialog, TheComboShowsTheOriginalTheMapAndTheMapWithoutTracedPixels)
{
    Open();
    EXPECT_EQ(m_dialog->ImageCombo()->currentText().toStdString(), "Show the original image");
    // The two bands cover about 2 x pi x (32² - 26²), or 2187 pixels. This count is the yardstick
    // for the pictures below.
    const std::size_t original = ShownInk();
    ASSERT_GT(original, 0u);
    Click(m_dialog->ModeButton(EnhanceMode::AllMeanLines));
    Click(m_dialog->PreprocessButton());
    // Mean lines show the whole map; a skeleton holds far fewer pixels than the rings.
    EXPECT_EQ(m_dialog->ImageCombo()->currentIndex(), 1);
    const std::size_t skeleton = ShownInk();
    EXPECT_GT(skeleton, 0u);
    // A line one pixel wide round both rings takes at most about 2 x 2 x pi x 29 = 364 pixels,
    // well below a third of the original, about 729.
    EXPECT_LT(skeleton, original / 3);
    Click(m_dialog->TraceAllButton());
    ASSERT_EQ(m_dialog->List()->count(), 2);
    EXPECT_EQ(ShownInk(), skeleton) << "the whole map keeps the traced pixels";
    ChooseImage(2);
    // The bound is a tenth and not zero, so a few pixels the trace did not walk may remain without
    // failing the test.
    EXPECT_LT(ShownInk(), skeleton / 10) << "traced pixels are gone from this picture";
    // Entry 2 is still chosen, so the count below also shows that the picture on screen is renewed
    // by the reset itself, with no new preprocessing.
    Click(m_dialog->ResetPixelsButton());
    EXPECT_EQ(ShownInk(), skeleton) << "reset pixels are traceable, and shown, again";
    ChooseImage(0);
    // Preprocessing and tracing work on the map: the original shows the same number of dark pixels
    // as at the start.
    EXPECT_EQ(ShownInk(), original);
    // Borders show the map without the traced pixels at once.
    Click(m_dialog->ModeButton(EnhanceMode::Borders));
    Click(m_dialog->PreprocessButton());
    EXPECT_EQ(m_dialog->ImageCombo()->currentIndex(), 2);
}

TEST_F(AutotraceDialog, AZonePickedInThePreviewIsTheOnlyPartPreprocessed)
{
    Open();
    Click(m_dialog->ModeButton(EnhanceMode::ClosedMeanLines));
    // With this box ticked the preprocess button only starts a pick of two corners, and the second
    // corner sets off the run.
    Click(m_dialog->AskZoneCheck());
    Click(m_dialog->PreprocessButton());
    EXPECT_FALSE(m_dialog->Engine().preprocessed) << "the run waits for the zone";
    EXPECT_EQ(m_dialog->Info()->text().toStdString(),
              "Click the opposite vertices of the rectangular zone you want to preprocess.....");
    // Escape gives the pick up.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dialog->Preview()->rectanglePickMode, 0);
    EXPECT_TRUE(m_dialog->isVisible());
    // The box is still ticked after the pick was given up, so pressing the button again starts a
    // fresh pick.
    Click(m_dialog->PreprocessButton());
    // From outside the image's top left corner to the middle: the left ring only.
    ClickPreview(m_dialog->Engine().PixelToDrawing({-5, -5}));
    ClickPreview(m_dialog->Engine().PixelToDrawing({95, 95}));
    ASSERT_TRUE(m_dialog->Engine().preprocessed);
    const CRect2D& zone = m_dialog->Engine().zone;
    const CRect2D& frame = m_dialog->Engine().rasterFrame;
    EXPECT_NEAR(zone.left, frame.left, 1e-9) << "clipped to the image";
    // A corner on pixel 95 takes in columns 0 to 95. That makes 96 columns, or 9.6 mm from the
    // left edge of the frame.
    EXPECT_NEAR(zone.right, frame.left + 96 * 0.1, 1e-6) << "widened by one pixel";
    Click(m_dialog->TraceAllButton());
    ASSERT_EQ(m_dialog->List()->count(), 1);
    // The left ring's mean line ends near column 50 + 29 = 79, or 7.9 mm. The right ring's black
    // only begins at 11.8 mm, so a limit of 10 separates them.
    EXPECT_LT(m_dialog->Result()->GetAt(0)->GetExtents().right, 10.0) << "the left ring";
}

TEST_F(AutotraceDialog, TheSliderSetsTheRasterTransparencyWhenLetGoAndVerticesShow)
{
    Open();
    QSlider* slider = m_dialog->TransparencySlider();
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 255);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(m_dialog->Preview()->rasterLevel, 0);
    // QSlider fills such an option only in a protected method, so the test copies the range and
    // position by hand. The style needs them to say where the handle is.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    // The press must hit the handle to begin a drag. On the groove the style would decide what
    // happens, often a step by one page.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle.center());
    // Three quarters of the width corresponds to roughly 255 x 3 / 4 = 191, which leaves ample
    // room above the 100 asked for below.
    QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, handle.center().y()));
    EXPECT_EQ(m_dialog->Preview()->rasterLevel, 0) << "nothing drawn again while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, handle.center().y()));
    QApplication::processEvents();
    // This proves that the drag moved the slider. Without it the next comparison would also hold
    // if both values had stayed 0.
    EXPECT_GT(slider->value(), 100);
    EXPECT_EQ(m_dialog->Preview()->rasterLevel, slider->value());
    Click(m_dialog->VerticesCheck());
    EXPECT_EQ(m_dialog->Preview()->showVertexMarkers, 1);
}

}  // namespace

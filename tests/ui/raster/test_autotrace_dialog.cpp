// The AutoTrace dialog through its real widgets: preprocessing, tracing all,
// tracing by a click in the preview, deleting, and the questions on leaving.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/image/TiffEncoder.h"
#include "tests/support/TestSupport.h"
#include "ui/raster/CDialAutotraceElements.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A white scan with two black rings (radius 30 px) at 0.1 mm per pixel.
std::unique_ptr<CCadDrawing> ScanWithRings()
{
    const int32_t w = 200, h = 100;
    std::vector<uint8_t> indexes(static_cast<std::size_t>(w) * h, 0);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const double a = std::hypot(c + 0.5 - 50, r + 0.5 - 50);
            const double b = std::hypot(c + 0.5 - 150, r + 0.5 - 50);
            if ((a >= 26 && a <= 32) || (b >= 26 && b <= 32))
                indexes[static_cast<std::size_t>(r) * w + c] = 1;
        }
    auto d = std::make_unique<CCadDrawing>();
    d->Attach("", nullptr);
    d->rasterFile = "scan.tif";
    d->rasterBytes = EncodePaletteTiff(indexes, w, h, {0xffffff, 0x000000}, 254.0);
    EXPECT_TRUE(d->LoadRaster(true));
    return d;
}

class AutotraceDialog : public ::testing::Test {
protected:
    void Open()
    {
        m_source = ScanWithRings();
        m_dialog = std::make_unique<CDialAutotraceElements>(*m_source, nullptr, TestHome() / "settings.ini");
        m_dialog->resize(1000, 700);
        m_dialog->show();
        QApplication::processEvents();
        m_dialog->Preview()->ZoomExtents();
        QApplication::processEvents();
    }
    void Click(QAbstractButton* b)
    {
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        // Radio buttons take clicks on their indicator and text only.
        if (qobject_cast<QRadioButton*>(b))
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
        else
            QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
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
    Click(m_dialog->DeleteButton());
    EXPECT_EQ(m_dialog->List()->count(), 1);
    Click(m_dialog->DeleteAllButton());
    EXPECT_EQ(m_dialog->List()->count(), 0);
    EXPECT_FALSE(m_dialog->DeleteAllButton()->isEnabled());
    // The pixels stay walked until they are reset.
    Click(m_dialog->TraceAllButton());
    EXPECT_EQ(m_dialog->List()->count(), 0);
    Click(m_dialog->ResetPixelsButton());
    Click(m_dialog->TraceAllButton());
    EXPECT_EQ(m_dialog->List()->count(), 2);
    Click(m_dialog->OkButton());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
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
    const CPoint2D got = m_dialog->Preview()->pickedPoint;
    ASSERT_EQ(m_dialog->List()->count(), 1)
        << "clicked at " << at.x() << "," << at.y() << " world " << world.x << "," << world.y << " picked " << got.x
        << "," << got.y << " pixel " << m_dialog->Preview()->pickedPixel.first << ","
        << m_dialog->Preview()->pickedPixel.second;
    CCurve* traced = m_dialog->Result()->GetAt(0);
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
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible());
    Click(m_dialog->PreprocessButton());
    Click(m_dialog->TraceAllButton());
    ASSERT_GT(m_dialog->List()->count(), 0);
    TestReporter().answer = false;
    m_dialog->reject();
    EXPECT_TRUE(m_dialog->isVisible());
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, 64620);
    TestReporter().answer = true;
    m_dialog->reject();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

}  // namespace

// A DXF drawing of texts whose styles name fonts that are not installed, a
// rotated text, a CJK text and a multi-line heading (tests/data/dxf/texts),
// opened with File > Open, saved with File > Save as to a drawing file and
// opened again: every text is painted in its box each time.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pixels a glyph may stand off the box ezdxf estimates.
constexpr int kInkTolerance = 3;
constexpr int kMinInk = 10;

struct NamedBox {
    std::string name;
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
};

std::vector<NamedBox> Boxes()
{
    std::vector<NamedBox> out;
    QFile file(QString::fromStdString((TestDataFolder() / "dxf" / "texts" / "texts.json").string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).object()["texts"].toArray()) {
        const QJsonObject t = v.toObject();
        const QJsonArray b = t["box"].toArray();
        out.push_back(
            {t["name"].toString().toStdString(), b[0].toDouble(), b[1].toDouble(), b[2].toDouble(), b[3].toDouble()});
    }
    return out;
}

void Trigger(CMainFrame& frame, const char* action)
{
    QAction* a = frame.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

void ExpectInkInEveryBox(CViewCad& view)
{
    const QImage picture = view.PaintNow().convertToFormat(QImage::Format_RGB32);
    const QRgb background = picture.pixel(1, 1);
    for (const NamedBox& b : Boxes()) {
        const QPoint low = view.WorldToClient(b.left, b.bottom), high = view.WorldToClient(b.right, b.top);
        const int x0 = std::max(0, std::min(low.x(), high.x()) - kInkTolerance);
        const int x1 = std::min(picture.width() - 1, std::max(low.x(), high.x()) + kInkTolerance);
        const int y0 = std::max(0, std::min(low.y(), high.y()) - kInkTolerance);
        const int y1 = std::min(picture.height() - 1, std::max(low.y(), high.y()) + kInkTolerance);
        int ink = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (picture.pixel(x, y) != background)
                    ++ink;
        EXPECT_GE(ink, kMinInk) << b.name << " in " << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
}

}  // namespace

TEST(DxfTextFiles, TextsArePaintedAfterOpeningAndAfterSaveAs)
{
    CMainFrame frame("Ombrix");
    frame.resize(1200, 900);
    frame.show();
    const fs::path dxf = TestHome() / "texts.dxf";
    fs::copy_file(TestDataFolder() / "dxf" / "texts" / "texts.dxf", dxf, fs::copy_options::overwrite_existing);
    frame.chooseOpenFile = [&] { return dxf.string(); };
    Trigger(frame, "FileOpen");
    CChildFrameCad* child = frame.ActiveCadFrame();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetView(), nullptr);
    {
        SCOPED_TRACE("opened");
        ExpectInkInEveryBox(*child->GetView());
    }

    const fs::path saved = TestHome() / "texts-saved.vk1";
    frame.chooseSaveFile = [&](const std::string&, const std::string&) { return saved.string(); };
    Trigger(frame, "FileSaveAs");
    ASSERT_TRUE(fs::exists(saved));
    Trigger(frame, "FileClose");
    ASSERT_TRUE(frame.MdiArea()->subWindowList().isEmpty());

    frame.chooseOpenFile = [&] { return saved.string(); };
    Trigger(frame, "FileOpen");
    child = frame.ActiveCadFrame();
    ASSERT_NE(child, nullptr);
    {
        SCOPED_TRACE("reopened");
        ExpectInkInEveryBox(*child->GetView());
    }
    EXPECT_TRUE(TestReporter().messages.empty());
}

// The texts of tests/data/dxf/texts (styles whose fonts are not installed, a
// rotated text, a CJK text, a multi-line heading) painted on an image: by the
// DXF painter, by the drawing after the import, and by the drawing after a
// "Save as" to a drawing file and reopening. Each text leaves ink inside the
// box ezdxf gives it (texts.json), centred in that box, and nothing is drawn
// outside the drawing's extents.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CDrawContext.h"
#include "core/settings/CColorPalette.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/dxf/DxfPainter.h"
#include "platform/gdi/FontFallback.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/support/TestSupport.h"

// Qt's headers after the model's, whose members Qt's keywords would take.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Device pixels per drawing unit, and the margin around the drawing's extents.
constexpr double kScale = 5.0;
constexpr int kMarginX = 150;
constexpr int kMarginY = 100;
// Pixels a glyph may stand off the estimated box (font metrics differ).
constexpr double kInkTolerance = 4.0;
// The smallest ink a text of these heights leaves.
constexpr int kMinInk = 40;

struct Point {
    double x = 0.0, y = 0.0;
};

struct TextBox {
    std::string name;
    double height = 0.0;
    std::array<Point, 4> corners;  // drawing units
};

struct Fixture {
    std::array<double, 4> extents{};  // left, bottom, right, top
    std::vector<TextBox> texts;
};

std::filesystem::path Folder()
{
    return TestDataFolder() / "dxf" / "texts";
}

Fixture ReadFixture()
{
    Fixture f;
    QFile file(QString::fromStdString((Folder() / "texts.json").string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray e = root["extents"].toArray();
    for (int i = 0; i < 4; ++i)
        f.extents[static_cast<std::size_t>(i)] = e[i].toDouble();
    for (const QJsonValue& v : root["texts"].toArray()) {
        const QJsonObject t = v.toObject();
        TextBox b;
        b.name = t["name"].toString().toStdString();
        b.height = t["height"].toDouble();
        const QJsonArray corners = t["corners"].toArray();
        for (int i = 0; i < 4; ++i)
            b.corners[static_cast<std::size_t>(i)] = {corners[i].toArray()[0].toDouble(),
                                                      corners[i].toArray()[1].toDouble()};
        f.texts.push_back(b);
    }
    return f;
}

int Width(const Fixture& f)
{
    return static_cast<int>((f.extents[2] - f.extents[0]) * kScale) + 2 * kMarginX;
}

int Height(const Fixture& f)
{
    return static_cast<int>((f.extents[3] - f.extents[1]) * kScale) + 2 * kMarginY;
}

// Drawing point to image pixel (the centre of the pixel's square).
Point ToImage(const Fixture& f, const Point& p)
{
    return {(p.x - f.extents[0]) * kScale + kMarginX, Height(f) - kMarginY - (p.y - f.extents[1]) * kScale};
}

// Signed distance in pixels from the image point to the convex outline
// (negative inside).
double OutsideBy(const std::array<Point, 4>& q, const Point& p)
{
    double area = 0.0;
    for (std::size_t i = 0; i < 4; ++i)
        area += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    const double sense = area > 0 ? 1.0 : -1.0;
    double worst = -1e300;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Positive on the outer side of edge a-b.
        const double d = -sense * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
        worst = std::max(worst, d);
    }
    return worst;
}

bool Ink(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 200;
}

// Ink inside each text's box, the ink around it centred in the box, and none
// outside the extents.
// grow scales each box about its first corner (the start of its baseline's
// descender line), for a painter whose characters are larger than the height.
void ExpectTextsInTheirBoxes(const QImage& image, const Fixture& f, double grow = 1.0)
{
    const Point lo = ToImage(f, {f.extents[0], f.extents[1]});
    const Point hi = ToImage(f, {f.extents[2], f.extents[3]});
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Ink(image, x, y) && (x < lo.x - 2 || x > hi.x + 2 || y > lo.y + 2 || y < hi.y - 2))
                ++outside;
    EXPECT_EQ(outside, 0) << "ink outside the drawing's extents";

    for (const TextBox& t : f.texts) {
        SCOPED_TRACE(t.name);
        std::array<Point, 4> q;
        for (std::size_t i = 0; i < 4; ++i)
            q[i] = ToImage(f, {t.corners[0].x + grow * (t.corners[i].x - t.corners[0].x),
                               t.corners[0].y + grow * (t.corners[i].y - t.corners[0].y)});
        // Around the box: as far as one and a half text heights.
        const double around = 1.5 * t.height * kScale;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Point& p : q) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // CJK glyphs fill the em square, above the cap height the box ends at.
        const double glyphSlack = kInkTolerance + 0.3 * t.height * kScale;
        int inside = 0, near = 0, roughlyInside = 0;
        double sx = 0.0, sy = 0.0;
        for (int y = std::max(0, int(y0 - around)); y <= std::min(image.height() - 1, int(y1 + around)); ++y)
            for (int x = std::max(0, int(x0 - around)); x <= std::min(image.width() - 1, int(x1 + around)); ++x) {
                if (!Ink(image, x, y))
                    continue;
                const double d = OutsideBy(q, {x + 0.5, y + 0.5});
                if (d > around)
                    continue;
                ++near;
                sx += x + 0.5;
                sy += y + 0.5;
                if (d <= kInkTolerance)
                    ++inside;
                if (d <= glyphSlack)
                    ++roughlyInside;
            }
        EXPECT_GE(inside, kMinInk) << "no text in its box";
        if (near > 0) {
            const Point centre{sx / near, sy / near};
            EXPECT_LE(OutsideBy(q, centre), 0.0) << "ink centred at " << centre.x << ", " << centre.y;
        }
        // Almost all the ink near the box is inside it.
        EXPECT_GE(roughlyInside, near * 9 / 10) << roughlyInside << " of " << near << " pixels inside";
    }
}

QImage PaintDrawing(const CCadDrawing& d, const Fixture& f)
{
    CQImageDevice device(Width(f), Height(f));
    CViewMapping mapping;
    mapping.scaleX = kScale;
    mapping.scaleY = -kScale;
    mapping.originX = f.extents[0] - kMarginX / kScale;
    mapping.originY = f.extents[3] + kMarginY / kScale;
    CColorPalette palette;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    dc.linePatterns = d.GetCurves()->GetLinePatternTable();
    const CRect2D box(mapping.originX, mapping.originY, mapping.originX + Width(f) / kScale,
                      mapping.originY - Height(f) / kScale);
    dc.visibleBox = &box;
    dc.Begin();
    d.GetCurves()->DrawAll(dc);
    dc.End();
    return device.Image().convertToFormat(QImage::Format_RGB32);
}

void SaveOnFailure(const QImage& image, const std::string& name)
{
    if (!::testing::Test::HasFailure())
        return;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix-dxf-texts";
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()));
}

class DxfTextRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The styles' fonts fall back to the metric twins, and the CJK text to the one face with its characters.
        if (!SystemFontCatalogue().HasFamily("Liberation Sans"))
            GTEST_SKIP() << "fonts-liberation2 is not installed (tools/install-deps.sh installs it)";
        if (!SystemFontCatalogue().HasFamily("WenQuanYi Zen Hei"))
            GTEST_SKIP() << "fonts-wqy-zenhei is not installed (tools/install-deps.sh installs it)";
        fixture = ReadFixture();
        ASSERT_EQ(fixture.texts.size(), 7u);
        SetTempFolder(TestHome() / "Temp");
    }
    Fixture fixture;
};

}  // namespace

TEST_F(DxfTextRender, PainterDrawsEveryTextInItsBox)
{
    CDxfDrawing dxf;
    dxf.Create();
    ASSERT_TRUE(dxf.LoadDxf(Folder() / "texts.dxf"));
    dxf.SetViewWindow(0, 0, Width(fixture), Height(fixture));
    DxfViewRecord view = dxf.GetView();
    view.zoom = kScale / view.base_scale;
    view.origin_x = fixture.extents[0] - kMarginX / kScale;
    view.origin_y = fixture.extents[1] - kMarginY / kScale;
    dxf.SetView(view);
    CQImageDevice device(Width(fixture), Height(fixture));
    dxf.Paint(device);
    const QImage image = device.Image().convertToFormat(QImage::Format_RGB32);
    // The painter draws a text of height h with characters 1.5 h high.
    ExpectTextsInTheirBoxes(image, fixture, 1.5);
    SaveOnFailure(image, "dxf-painter-texts");
}

TEST_F(DxfTextRender, ImportedDrawingDrawsEveryTextInItsBoxBeforeAndAfterTheDrawingFile)
{
    CCadDrawing imported;
    imported.Attach("", nullptr);
    std::string path = (Folder() / "texts.dxf").string();
    ASSERT_EQ(LoadDxfFile(imported, path, true), 1);
    {
        SCOPED_TRACE("imported");
        const QImage image = PaintDrawing(imported, fixture);
        ExpectTextsInTheirBoxes(image, fixture);
        SaveOnFailure(image, "imported-texts");
    }
    const std::string saved = (TestHome() / "texts-render.vk1").string();
    ASSERT_TRUE(imported.SaveFile(saved, false));
    CCadDrawing reopened;
    reopened.Attach("", nullptr);
    ASSERT_NE(reopened.ReadFile(saved, false), 0);
    {
        SCOPED_TRACE("reopened");
        const QImage image = PaintDrawing(reopened, fixture);
        ExpectTextsInTheirBoxes(image, fixture);
        SaveOnFailure(image, "reopened-texts");
    }
}

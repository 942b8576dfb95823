// Hatches and linear dimensions of files ezdxf writes, taken through the real
// DXF import and drawn by the painter device: the pattern's lines must stand
// inside the hatch's boundary, the dimension must show its text and both
// arrows; the same after the drawing went through a ".vk1" file and back.
// Where to look comes from ezdxf (see tests/data/dxf/hatchdim/make.py).

#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CDrawContext.h"
#include "exchange/dxf/DxfImport.h"
#include "platform/qt/QPainterDevice.h"
#include "tests/platform/qt/FixtureFont.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drawing units 0..60 x 0..40 at ten pixels a unit.
constexpr double kPixelsPerUnit = 10.0;
constexpr int kWidth = 600;
constexpr int kHeight = 400;

fs::path Fixture(const std::string& name)
{
    return TestDataFolder() / "dxf" / "hatchdim" / name;
}

struct Segment {
    double x1, y1, x2, y2;
};

// What ezdxf lists beside a fixture, by the first word of each line.
struct Listing {
    std::vector<std::vector<double>> boundary, texts, arrows;
    std::vector<Segment> lines;
};

Listing ReadListing(const fs::path& file)
{
    Listing out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::vector<double> v;
        double x = 0.0;
        while (words >> x)
            v.push_back(x);
        if (word == "BOUNDARY")
            out.boundary.push_back(v);
        else if (word == "TEXT")
            out.texts.push_back(v);
        else if (word == "ARROW")
            out.arrows.push_back(v);
        else if (word == "LINE" && v.size() == 4)
            out.lines.push_back({v[0], v[1], v[2], v[3]});
    }
    return out;
}

// The drawing as the view draws it, on a light or a dark background.
class Picture {
public:
    Picture(CCadDrawing& drawing, ColorRef background) : m_device(kWidth, kHeight), m_background(background)
    {
        m_device.SetFaceSubstitute(m_font.face);
        m_device.FillSolidRect(DeviceRect{0, 0, kWidth, kHeight}, background);
        CViewMapping mapping;
        mapping.scaleX = kPixelsPerUnit;
        mapping.scaleY = -kPixelsPerUnit;
        mapping.originY = kHeight / kPixelsPerUnit;
        CDrawContext dc;
        dc.device = &m_device;
        dc.mapping = &mapping;
        dc.backgroundColor = background;
        dc.UpdateContrastColors();
        const CRect2D box(0, kHeight / kPixelsPerUnit, kWidth / kPixelsPerUnit, 0);
        dc.visibleBox = &box;
        // The drawing opens the pass itself, with its own palette.
        drawing.Draw(dc);
        m_image = m_device.Image().copy();
    }

    bool FontReady() const { return m_font.servicesReady && !m_font.face.empty(); }

    // Pixels not of the background in the drawing rectangle [x0, x1] x [y0, y1].
    int InkIn(double x0, double y0, double x1, double y1) const
    {
        const int c0 = static_cast<int>(std::floor(x0 * kPixelsPerUnit));
        const int c1 = static_cast<int>(std::ceil(x1 * kPixelsPerUnit));
        const int r0 = static_cast<int>(std::floor(kHeight - y1 * kPixelsPerUnit));
        const int r1 = static_cast<int>(std::ceil(kHeight - y0 * kPixelsPerUnit));
        const QRgb background = qRgb(RedOf(m_background), GreenOf(m_background), BlueOf(m_background));
        int ink = 0;
        for (int r = std::max(r0, 0); r <= std::min(r1, kHeight - 1); ++r)
            for (int c = std::max(c0, 0); c <= std::min(c1, kWidth - 1); ++c)
                if ((m_image.pixel(c, r) & 0xFFFFFF) != (background & 0xFFFFFF))
                    ++ink;
        return ink;
    }
    // Ink within a pixel and a half of the drawing point.
    bool InkAt(double x, double y) const
    {
        const double r = 1.5 / kPixelsPerUnit;
        return InkIn(x - r, y - r, x + r, y + r) > 0;
    }
    // Where a failed picture is kept for a look.
    std::string Save(const std::string& name) const
    {
        const fs::path folder = fs::temp_directory_path() / "ombrix-render";
        fs::create_directories(folder);
        m_image.save(QString::fromStdString((folder / name).string()));
        return (folder / name).string();
    }

private:
    FixtureFontScope m_font;
    CQImageDevice m_device;
    ColorRef m_background;
    QImage m_image;
};

// The fixture imported as the File menu opens a DXF file, then the checks on
// its picture on a white and on a black background; then written to a ".vk1"
// file, read back into a new drawing and checked again.
void CheckImportedAndRoundTrip(const std::string& dxf, const std::function<void(const Picture&)>& check)
{
    const struct {
        const char* name;
        ColorRef colour;
    } backgrounds[] = {{"white", DeviceRgb(255, 255, 255)}, {"black", DeviceRgb(0, 0, 0)}};
    auto draw = [&](CCadDrawing& drawing, const std::string& stage) {
        for (const auto& b : backgrounds) {
            SCOPED_TRACE(dxf + " " + stage + " on " + b.name);
            const Picture picture(drawing, b.colour);
            ASSERT_TRUE(picture.FontReady());
            const bool failedBefore = ::testing::Test::HasFailure();
            check(picture);
            if (!failedBefore && ::testing::Test::HasFailure())
                ADD_FAILURE() << "picture: " << picture.Save(dxf + "." + stage + "." + b.name + ".png");
        }
    };
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    std::string path = Fixture(dxf).string();
    ASSERT_EQ(LoadDxfFile(drawing, path, true), 1) << dxf;
    draw(drawing, "imported");
    const fs::path saved = TestHome() / (fs::path(dxf).stem().string() + ".vk1");
    ASSERT_TRUE(drawing.SaveFile(saved.string(), false));
    CCadDrawing reread;
    reread.Attach("", nullptr);
    ASSERT_NE(reread.LoadFile(saved.string()), 0);
    draw(reread, "reread");
}

TEST(DxfRender, Ansi31HatchLinesStandInsideTheBoundary)
{
    const Listing ezdxf = ReadListing(Fixture("hatch_ansi31.txt"));
    ASSERT_EQ(ezdxf.boundary.size(), 1u);
    ASSERT_GE(ezdxf.lines.size(), 10u);
    const std::vector<double>& b = ezdxf.boundary.front();
    CheckImportedAndRoundTrip("hatch_ansi31.dxf", [&](const Picture& picture) {
        // The middle of every pattern line ezdxf lays out, a unit or more
        // inside the boundary, is inked; not only the boundary is drawn.
        int inside = 0;
        for (const Segment& s : ezdxf.lines) {
            const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
            if (mx < b[0] + 1 || mx > b[2] - 1 || my < b[1] + 1 || my > b[3] - 1)
                continue;
            ++inside;
            EXPECT_TRUE(picture.InkAt(mx, my)) << "pattern line through " << mx << ", " << my;
        }
        EXPECT_GE(inside, 5);
        // Half-way between two neighbouring lines stays blank: lines, not a fill.
        const Segment& a = ezdxf.lines[5];
        const Segment& c = ezdxf.lines[6];
        EXPECT_FALSE(picture.InkAt((a.x1 + a.x2 + c.x1 + c.x2) / 4, (a.y1 + a.y2 + c.y1 + c.y2) / 4));
        // Clipped to the boundary: nothing beyond it.
        EXPECT_EQ(picture.InkIn(b[2] + 0.5, 0, 60, 40), 0);
        EXPECT_EQ(picture.InkIn(0, b[3] + 0.5, 60, 40), 0);
        EXPECT_EQ(picture.InkIn(0, 0, b[0] - 0.5, 40), 0);
        EXPECT_EQ(picture.InkIn(0, 0, 60, b[1] - 0.5), 0);
    });
}

TEST(DxfRender, LinearDimensionShowsItsTextAndBothArrows)
{
    // In a style of closed filled arrows and text above the line, and in the
    // style ezdxf sets up by itself (ticks, text placed by the user).
    for (const char* name : {"dim_linear", "dim_ezdxf_style"}) {
        const Listing ezdxf = ReadListing(Fixture(std::string(name) + ".txt"));
        ASSERT_EQ(ezdxf.texts.size(), 1u) << name;
        ASSERT_EQ(ezdxf.arrows.size(), 2u) << name;
        const std::vector<double>& t = ezdxf.texts.front();  // x y height
        CheckImportedAndRoundTrip(std::string(name) + ".dxf", [&](const Picture& picture) {
            // The text stands above the dimension line where ezdxf puts it
            // (its middle), and not at either end.
            const double h = t[2];
            EXPECT_GT(picture.InkIn(t[0] - h, t[1] - 0.5 * h, t[0] + h, t[1] + 0.5 * h), 20)
                << "text near " << t[0] << ", " << t[1];
            // Each arrow is wider than the line: ink two pixels and more above
            // and below it near the tip (the extension line left out).
            for (const std::vector<double>& a : ezdxf.arrows) {
                auto beside = [&](double y0, double y1) {
                    return picture.InkIn(a[0] - 2.2, a[1] + y0, a[0] - 0.2, a[1] + y1) +
                           picture.InkIn(a[0] + 0.2, a[1] + y0, a[0] + 2.2, a[1] + y1);
                };
                EXPECT_GT(beside(0.2, 0.35), 0) << "arrow at " << a[0] << ", " << a[1];
                EXPECT_GT(beside(-0.35, -0.2), 0) << "arrow at " << a[0] << ", " << a[1];
                // No text over the arrow.
                EXPECT_EQ(picture.InkIn(a[0] - 2.2, a[1] + 0.6, a[0] - 0.2, a[1] + 2.5) +
                              picture.InkIn(a[0] + 0.2, a[1] + 0.6, a[0] + 2.2, a[1] + 2.5),
                          0)
                    << "beside the arrow at " << a[0] << ", " << a[1];
            }
        });
    }
}

}  // namespace

/*
 * Checks a two-colour palette picture and the drawing device that writes into it. Pictures are
 * written as rows of characters, turned into palette indexes, run through a filter, fill or
 * stroke, and turned back into rows, so that a failure shows the whole picture. The device tests
 * draw through the device but read the result from the picture it was built on, so both must work
 * on the same pixels. Which index is dark differs between tests, and the row characters have to be
 * read accordingly.
 */
#include "platform/image/BitImage.h"
#include "platform/image/BitImageDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);

// Rows of '#' (black) and '.' (white) as a picture with black at index 0.
CBitImage FromRows(const std::vector<std::string>& rows)
{
    // The first row sets the width, so the other rows must be as long and there must be at least
    // one row. The loop below then overwrites each pixel of the new picture.
    auto image =
        CBitImage::Create(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), kBlack, kWhite, 1);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->SetIndex(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 0 : 1);
    return *image;
}

// Turns a picture back into the form FromRows takes. It tests for index 0, so it suits pictures
// whose dark entry comes first.
std::vector<std::string> ToRows(const CBitImage& image)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < image.Width(); ++x)
            row += image.GetIndex(x, y) == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(BitImage, CreationRefusesEmptyAndOversizedPictures)
{
    // The last two sizes bracket the limit: 8192 x 8192 is 67,108,864 pixels and is made, while
    // 16384 x 8192 is twice that and is refused.
    struct Case {
        int32_t w, h;
        bool made;
    } cases[] = {{1, 1, true}, {0, 5, false}, {5, -1, false}, {1 << 13, 1 << 13, true}, {1 << 14, 1 << 13, false}};
    for (const Case& c : cases) {
        auto image = CBitImage::Create(c.w, c.h, kBlack, kWhite);
        EXPECT_EQ(image.has_value(), c.made) << c.w << " x " << c.h;
        if (image) {
            EXPECT_TRUE(image->IsValid());
        }
    }
}

TEST(BitImage, PaletteQueriesFindTheNearestAndTheDarkEntry)
{
    // White comes first here, so the dark entry is index 1, the reverse of FromRows. A query that
    // simply answered 0 would fail.
    auto image = CBitImage::Create(2, 2, kWhite, kBlack);
    EXPECT_EQ(image->GetNearestIndex(DeviceRgb(250, 240, 255)), 0);
    EXPECT_EQ(image->GetNearestIndex(DeviceRgb(10, 0, 30)), 1);
    EXPECT_EQ(image->GetDarkIndex(), 1);
    EXPECT_EQ(image->GetTransparentIndex(), -1);
    image->SetTransparentIndex(image->GetNearestIndex(kWhite));
    EXPECT_EQ(image->GetTransparentIndex(), 0);
    // Reads and writes outside the picture do nothing.
    image->SetIndex(5, 5, 1);
    EXPECT_EQ(image->GetIndex(-1, 0), 0);
}

TEST(BitImage, RankFiltersGrowTheDarkOrTheLightSide)
{
    // Kernel 2 reaches one pixel up and left: a dot at column 2 also darkens column 3, and a bar
    // on rows 1 to 3 loses row 1, whose upper neighbour is light. The bar keeps its column 0, so
    // pixels beyond the border do not count as light.
    struct Case {
        const char* name;
        std::vector<std::string> in;
        bool erode;
        int32_t kernel;
        std::vector<std::string> out;
    } cases[] = {
        {"erode 2 grows a dot down and right",
         {".....", ".....", "..#..", ".....", "....."},
         true,
         2,
         {".....", ".....", "..##.", "..##.", "....."}},
        {"erode 3 grows a dot all round",
         {".....", ".....", "..#..", ".....", "....."},
         true,
         3,
         {".....", ".###.", ".###.", ".###.", "....."}},
        {"dilate 3 removes a thin line",
         {".....", ".....", "#####", ".....", "....."},
         false,
         3,
         {".....", ".....", ".....", ".....", "....."}},
        {"dilate 2 thins a thick bar",
         {".....", "#####", "#####", "#####", "....."},
         false,
         2,
         {".....", ".....", "#####", "#####", "....."}},
        {"kernel 1 changes nothing",
         {"#....", ".#...", "..#..", "...#.", "....#"},
         true,
         1,
         {"#....", ".#...", "..#..", "...#.", "....#"}},
    };
    for (const Case& c : cases) {
        CBitImage image = FromRows(c.in);
        ASSERT_TRUE(c.erode ? image.Erode(c.kernel) : image.Dilate(c.kernel)) << c.name;
        EXPECT_EQ(ToRows(image), c.out) << c.name;
    }
    CBitImage image = FromRows({"..", ".."});
    // Kernel sizes run from 1 to kMaxKernel; the sizes just outside are refused.
    EXPECT_FALSE(image.Erode(0));
    EXPECT_FALSE(image.Dilate(CBitImage::kMaxKernel + 1));
}

TEST(BitImage, FloodFillStaysInsideTheConnectedArea)
{
    CBitImage image = FromRows({"......", ".####.", ".#..#.", ".####.", "......"});
    // The fill starts in the white margin and runs round the frame. The two white pixels at
    // columns 2 and 3 of row 2 are walled in and must stay.
    ASSERT_TRUE(image.FloodFill(0, 0, kBlack, 0));
    EXPECT_EQ(ToRows(image), (std::vector<std::string>{"######", "######", "##..##", "######", "######"}));
    // A fill of the colour the area already has changes nothing and ends.
    ASSERT_TRUE(image.FloodFill(2, 2, kWhite, 0));
    EXPECT_EQ(ToRows(image)[2], "##..##");
    EXPECT_FALSE(image.FloodFill(-1, 0, kBlack, 0));
    // With a tolerance that spans both entries everything is filled.
    CBitImage all = FromRows({"#.#", ".#.", "#.#"});
    // Black and white differ by 255 in each channel, so this tolerance lets the fill cross from
    // the white start pixel into black ones.
    ASSERT_TRUE(all.FloodFill(1, 0, kBlack, 255));
    EXPECT_EQ(ToRows(all), (std::vector<std::string>{"###", "###", "###"}));
}

TEST(BitImage, EdgeFilterKeepsTheRimOfLightAreas)
{
    CBitImage image = FromRows({"#######", "#.....#", "#.....#", "#.....#", "#######"});
    // A light pixel survives where it touches a dark one. Of the 5 x 3 white area that leaves the
    // outer ring, and the three pixels in its middle turn dark.
    image.EdgeFilter();
    EXPECT_EQ(ToRows(image), (std::vector<std::string>{"#######", "#.....#", "#.###.#", "#.....#", "#######"}));
}

TEST(BitImageDevice, StrokesLandInTheDarkEntryOnePixelWide)
{
    auto image = CBitImage::Create(8, 6, kWhite, kBlack);
    CBitImageDevice device(*image);
    // Neither the width of 5 nor the red reaches the picture: strokes come out one pixel wide in
    // index 1.
    device.SetPen(Pen{PenStyle::Solid, 5, DeviceRgb(255, 0, 0)});
    device.MoveTo(1, 1);
    device.LineTo(6, 1);
    device.Rectangle(DeviceRect{1, 3, 4, 5});
    device.TextOut(0, 0, "ignored");
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image->Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < image->Width(); ++x)
            row += image->GetIndex(x, y) == 1 ? '#' : '.';
        rows.push_back(row);
    }
    // Both ends of a stroke are drawn: the line covers columns 1 to 6, and the rectangle includes
    // its right column 4 and bottom row 5.
    EXPECT_EQ(rows, (std::vector<std::string>{"........", ".######.", "........", ".####...", ".#..#...", ".####..."}));
    // The rectangle and the text leave the position where LineTo put it.
    EXPECT_EQ(device.GetCurrentPosition(), (DevicePoint{6, 1}));
    EXPECT_EQ(device.GetPixel(1, 1), std::optional<ColorRef>(kBlack));
    EXPECT_EQ(device.GetPixel(9, 1), std::nullopt);
    // Strokes far outside the picture are clipped, not walked.
    device.MoveTo(-2000000000, -2000000000);
    // The line spans 4,000,000,000 pixels, more than a signed 32-bit difference can hold.
    device.LineTo(2000000000, -2000000000);
    EXPECT_EQ(image->GetIndex(0, 0), 0);
}

TEST(BitImageDevice, CirclesCloseOnThemselves)
{
    auto image = CBitImage::Create(40, 40, kBlack, kWhite, 1);
    CBitImageDevice device(*image);
    device.Ellipse(DeviceRect{5, 5, 35, 35});
    // Filling from the corner is the gap test: one missing ring pixel could let black leak to the
    // centre.
    ASSERT_TRUE(image->FloodFill(0, 0, kBlack, 0));
    // The inside stays white: the drawn ring has no gap.
    EXPECT_EQ(image->GetIndex(20, 20), 1);
    // This pixel lies left of the ring, which shows that the fill did run round it.
    EXPECT_EQ(image->GetIndex(2, 20), 0);
}

}  // namespace

// Formatted-text pictures and raster images: records, frames, drawing; and the
// layer repair of collections when they are read.

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/RichTextRenderer.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Checks framed pictures from their stored records to the calls that draw them, and the layer
// numbers of collections that are read back. The record tests write an entity with RecordBytes,
// read the bytes into a fresh one, and compare the two or damage the bytes first. The drawing
// tests send an entity to a recording device and look at the calls it collected. MakeImage
// supplies the raster images for both, with PictureBytes as the embedded picture.
std::vector<uint8_t> PictureBytes()
{
    const std::string s = ReadBytes(TestDataFolder() / "render" / "picture.png");
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> RecordBytes(const CCurve& c)
{
    CMioMemFile f;
    c.WriteToMemFile(f);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

std::unique_ptr<CCurve> MakeImage(bool embedded, const std::string& fileName, double angle, bool sheared)
{
    auto data = std::make_unique<CRasterImageData>();
    data->reference = CPoint2D(10, 20);
    data->width = 16;
    data->height = 12;
    data->angle = angle;
    data->fileName = fileName;
    data->embedded = embedded ? 1 : 0;
    // A value other than 0, so that a record which loses this field shows up when it is read back.
    data->reserved = 77;
    // A linked image gets no pixels here and carries only its file name, which lets a test point
    // it at a missing file.
    if (embedded)
        data->image.Decode(PictureBytes(), ImageFormat::Png);
    if (sheared)
        data->transform.Shear(0.0, 0.3);
    auto c = std::make_unique<CCurve>();
    // The data moves into the entity here, so its fields have to be filled in before this line.
    MakeRasterImage(*c, std::move(data));
    c->color = 1;
    c->linePattern = -3;
    return c;
}

TEST(FramedPictures, RecordsRoundTripByteForByte)
{
    struct Case {
        const char* name;
        bool embedded;
        double angle;
        bool sheared;
    };
    const Case cases[] = {
        {"embedded PNG, plain", true, 0.0, false},
        {"embedded PNG, rotated and sheared", true, 0.7, true},
        {"linked file that is missing", false, 0.0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto c =
            MakeImage(k.embedded, k.embedded ? "picture.png" : "/no/such/folder/picture.png", k.angle, k.sheared);
        const std::vector<uint8_t> first = RecordBytes(*c);
        CMioMemFile in(first, 0);
        CCurve back;
        ASSERT_TRUE(back.ReadFromMemFile(in, nullptr, false));
        // Writing the entity that was read and comparing the bytes covers each stored value at
        // once, without naming it.
        EXPECT_EQ(RecordBytes(back), first);
        const CRasterImageData* d = GetRasterImageData(back);
        ASSERT_NE(d, nullptr);
        // A linked file that is missing does not make the read fail; the entity just ends up
        // without a valid image.
        EXPECT_EQ(d->image.IsValid(), k.embedded);
        EXPECT_EQ(d->reserved, 77);
        if (k.embedded) {
            // The aspect is width over height, here 16 / 12 = 1.333.
            EXPECT_DOUBLE_EQ(d->pixelAspect, 16.0 / 12.0);
        }
    }
    CCurve picture;
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par W\\'f6rld}";
    MakeTextPicture(picture, std::vector<uint8_t>(rtf.begin(), rtf.end()), CPoint2D(1, 2), 30, 20, 0.5, 2.0, 10.0, 1);
    const std::vector<uint8_t> first = RecordBytes(picture);
    CMioMemFile in(first, 0);
    CCurve back;
    ASSERT_TRUE(back.ReadFromMemFile(in, nullptr, false));
    EXPECT_EQ(RecordBytes(back), first);
    ASSERT_NE(GetTextPictureData(back), nullptr);
    // The rich text is kept as raw bytes, so escapes such as \'f6 keep their full length in the
    // stored data.
    EXPECT_EQ(GetTextPictureData(back)->richText.size(), rtf.size());
}

TEST(FramedPictures, CountsBeyondTheBytesLeftAreRefused)
{
    const std::vector<uint8_t> good = RecordBytes(*MakeImage(true, "picture.png", 0.0, false));
    // The byte count of the embedded image follows the name and the two words.
    const std::size_t at = good.size() - 1 - PictureBytes().size() - 4;
    // One negative count, one far too large, and the smallest that is too large: the picture's
    // size + 1 bytes follow the count, so size + 2 just exceeds them.
    for (const int32_t bad : {-1, 1 << 30, static_cast<int32_t>(PictureBytes().size() + 2)}) {
        SCOPED_TRACE(bad);
        std::vector<uint8_t> bytes = good;
        // Copied bytewise, as the offset depends on the name's length and need not be aligned for
        // an int32_t.
        std::memcpy(bytes.data() + at, &bad, 4);
        CMioMemFile in(bytes, 0);
        CCurve c;
        EXPECT_FALSE(c.ReadFromMemFile(in, nullptr, false));
    }
    CTextPictureData picture;
    for (const int32_t bad : {-5, 1000}) {
        // Room for the count and 8 more bytes, so 1000 asks for more than is left. The text must
        // stay empty after a refusal.
        std::vector<uint8_t> bytes(4 + 8);
        std::memcpy(bytes.data(), &bad, 4);
        CMioMemFile in(bytes, 0);
        EXPECT_FALSE(picture.Read(in));
        EXPECT_TRUE(picture.richText.empty());
    }
}

TEST(FramedPictures, FramesFollowSizeAngleAndReferencePoint)
{
    const double savedTolerance = LengthTolerance;
    LengthTolerance = 1e-4;
    CCurve c;
    MakeTextPicture(c, {}, CPoint2D(5, 5), 0.0, 2.0, std::numbers::pi / 2, 1.0, 1.0, 0);
    EXPECT_EQ(c.kind, CurveKind::TextPicture);
    // A width of 0 is raised to 1e-3, so the frame remains a rectangle and does not collapse to a
    // line.
    EXPECT_DOUBLE_EQ(GetTextPictureData(c)->width, 1e-3);
    ASSERT_NE(c.path.get(), nullptr);
    PathPoint s{};
    ASSERT_TRUE(path_start_point(c.path.get(), &s));
    // (-w/2, h/2) turned a quarter: (-1, -w/2) about the reference point.
    EXPECT_NEAR(s.x, 4.0, 1e-9);
    EXPECT_NEAR(s.y, 5.0 - 5e-4, 1e-9);
    EXPECT_TRUE(path_is_closed(c.path.get()));
    LengthTolerance = savedTolerance;
}

// Draws at 4 pixels per unit with y turned downwards: a point (x, y) lands on pixel (4 * x, 4 *
// (50 - y)). The context only points to the other members, so a test can change the mapping
// between two drawings.
struct PictureDrawing : ::testing::Test {
    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;
    PictureDrawing()
    {
        mapping.scaleX = 4.0;
        mapping.scaleY = -4.0;
        mapping.originY = 50.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
    }
    std::vector<std::string> Draw(CCurve& c)
    {
        dc.Begin();
        // Cleared before each drawing, so the calls returned belong to this entity alone.
        device.Clear();
        c.Draw(dc);
        dc.End();
        std::vector<std::string> out;
        // Keeps the calls that paint something or set the transform, in the order they were made.
        // Other calls are dropped, so a test can rely on the index of a call.
        for (const std::string& s : device.Calls())
            if (s.rfind("StretchBlt", 0) == 0 || s.rfind("PatBlt", 0) == 0 || s.rfind("LineTo", 0) == 0 ||
                s.rfind("SetWorldTransform", 0) == 0 || s.rfind("TextOut", 0) == 0 || s.rfind("FillSolidRect", 0) == 0)
                out.push_back(s);
        return out;
    }
    static int Count(const std::vector<std::string>& calls, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& s : calls)
            n += s.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(PictureDrawing, ImagesFramesAndSelection)
{
    const auto imageOwner = MakeImage(true, "picture.png", 0.0, false);
    CCurve& image = *imageOwner;
    auto calls = Draw(image);
    ASSERT_EQ(Count(calls, "StretchBlt"), 1);
    // The image is centred on (10, 20) and spans 2 to 18 by 14 to 26. In pixels that is 8 to 72
    // across and 4 * (50 - 26) = 96 to 4 * (50 - 14) = 144 down. Only the first 28 characters are
    // compared.
    EXPECT_EQ(calls[0].substr(0, 28), "StretchBlt 8 96 72 144 16x12");
    EXPECT_EQ(Count(calls, "LineTo"), 0);
    image.flags |= CurveFlag::Selected;
    calls = Draw(image);
    // Selection adds one PatBlt and the four sides of the frame, which an unselected image does
    // not draw.
    EXPECT_EQ(Count(calls, "PatBlt"), 1);
    EXPECT_EQ(Count(calls, "LineTo"), 4);
    const auto missingOwner = MakeImage(false, "/no/such/folder/picture.png", 0.0, false);
    CCurve& missing = *missingOwner;
    calls = Draw(missing);
    EXPECT_EQ(Count(calls, "StretchBlt"), 0);
    // Without pixels the frame is drawn even when the entity is not selected, so a missing picture
    // still shows where it lies.
    EXPECT_EQ(Count(calls, "LineTo"), 4);
    const auto turnedOwner = MakeImage(true, "picture.png", 0.5, false);
    CCurve& turned = *turnedOwner;
    calls = Draw(turned);
    EXPECT_GE(Count(calls, "SetWorldTransform"), 2);  // set, then reset
    EXPECT_EQ(Count(calls, "StretchBlt"), 1);
    mapping.scaleX = 0.5;  // 8 pixels wide: the frame alone
    mapping.scaleY = -0.5;
    calls = Draw(image);
    EXPECT_EQ(Count(calls, "StretchBlt"), 0);
}

TEST_F(PictureDrawing, TextPicturesShowTheirPlainTextInsideTheMargin)
{
    CCurve c;
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}Hello\\par World}";
    MakeTextPicture(c, std::vector<uint8_t>(rtf.begin(), rtf.end()), CPoint2D(0, 0), 50, 25, 0.0, 1.0, 10.0, 1);
    const auto calls = Draw(c);
    ASSERT_EQ(Count(calls, "TextOut"), 2);
    // The page is filled before the text goes on it: 50 by 25 units are 200 by 100 pixels, centred
    // on pixel (0, 200).
    EXPECT_EQ(calls[0], "FillSolidRect -100 150 100 250 #ffffff");
    // A margin of 10 leaves 20 of 200 pixels free on the left.
    EXPECT_EQ(calls[1].rfind("TextOut -80 160 \"Hello\"", 0), 0u);
    EXPECT_EQ(Count(calls, "LineTo"), 0);
    const auto* d = GetTextPictureData(c);
    ASSERT_TRUE(d->pictureMade);
    EXPECT_EQ(d->pictureWidth, 50);
    Draw(c);  // same page size: the rendering is kept
    EXPECT_TRUE(d->pictureMade);
}

TEST(RichTextPlain, ParagraphsWithoutTablesOrFormatting)
{
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                            "\\f0\\fs24 First \\b bold\\b0\\par {\\*\\generator x;}Caf\\'e9 \\{x\\}\\par}";
    const std::string data(rtf);
    const auto lines = RichTextPlainLines(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    // The font table, the colour table and the \* group add no text, and the closing \par ends the
    // second line without opening a third.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "First bold");
    // The byte e9 comes out as UTF-8, c3 a9, and the escaped braces lose their backslashes.
    EXPECT_EQ(lines[1], "Caf\xc3\xa9 {x}");
    const std::string plain = "one\r\ntwo";
    // Text without an RTF header is split at its line ends, with \r\n counting as one break.
    EXPECT_EQ(RichTextPlainLines(std::span(reinterpret_cast<const uint8_t*>(plain.data()), plain.size())).size(), 2u);
}

TEST(LayerRepair, IndexesBeyondTheTableBecomeLayerZeroWhenRead)
{
    CQVKCurves curves;
    curves.GetLayerTable()->AddLayer(CLayer("second"), false);
    const int16_t layers = static_cast<int16_t>(curves.GetLayerTable()->GetSize());
    // Index 1 is in the table. The value layers is the first index beyond it, since the last valid
    // one is layers - 1.
    for (const int16_t l : {int16_t{1}, layers, static_cast<int16_t>(layers + 5), int16_t{-1}}) {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
        c->layer = l;
    }
    CMioMemFile f;
    curves.WriteToMemFile(f, false, false);
    // Writing leaves the file at its end, so it has to go back to the start before it is read.
    f.SeekToBegin();
    CQVKCurves back;
    ASSERT_TRUE(back.ReadFromMemFile(f, false, true, false, false));
    ASSERT_EQ(back.GetSize(), 4);
    EXPECT_EQ(back.GetAt(0)->layer, 1);
    EXPECT_EQ(back.GetAt(1)->layer, 0);
    EXPECT_EQ(back.GetAt(2)->layer, 0);
    EXPECT_EQ(back.GetAt(3)->layer, -1);  // codes below 0 stay
}

}  // namespace

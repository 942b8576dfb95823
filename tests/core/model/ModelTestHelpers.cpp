/*
 * Builds the collections, blocks and small files that model tests write, read back and compare.
 * FillKindsCollection fills the style tables and then appends plain entities. FillRecordKinds
 * calls it first and adds dimensions, pictures, a print sheet, an insert and an external reference
 * on top, relying on the block "Door" made by the first step. Everything is appended to the
 * collection passed in, so entity order follows call order, and inserting a step in the middle
 * shifts the index of later entities and changes the bytes BlockBytes returns.
 */
#include "tests/core/model/ModelTestHelpers.h"

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "tests/support/TestSupport.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/entities/CFramedPicture.h"
#include "tests/core/model/DimAnnotationTestSupport.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace model_test {

namespace {
constexpr double kPi = std::numbers::pi;

CCurve& Add(CQVKCurves& c)
{
    return *c.AddNewCurve(nullptr);
}

// Gives e a closed outline 50 wide and 10 high from (10, 20); the last point repeats the first to
// close it. Callers set the kind and the record afterwards.
void TextPath(CCurve& e)
{
    e.BeginPolyline(10, 20);
    e.AddPoint(60, 20);
    e.AddPoint(60, 30);
    e.AddPoint(10, 30);
    e.AddPoint(10, 20);
}
}  // namespace

void FillKindsCollection(CQVKCurves& c)
{
    CLayer walls("Walls");
    walls.colour = 3;
    walls.linePattern = 0;
    // The layer refers to its pattern by name as well as by index. The name must match dash.name
    // below, although the pattern enters its table only after the layer.
    walls.linePatternName = "Dash";
    c.GetLayerTable()->AddLayer(walls, false);
    CLinePattern dash;
    dash.name = "Dash";
    dash.description = "- - -";
    dash.SetFromDefinition("0.5,-0.25");
    c.GetLinePatternTable()->Add(dash);
    CHatchStyle hatch;
    hatch.name = "Cross";
    hatch.family = "Lines";
    // emplace_back returns the new pattern line, so its angle of 45 degrees is set in place.
    hatch.lines.emplace_back().angle = kPi / 4.0;
    c.GetHatchStyleTable()->Add(hatch);
    CTextStyle title;
    title.name = "Title";
    title.fontFace = "Sans";
    title.height = 7.5f;
    c.GetTextStyleTable()->Add(title);

    CCurve& line = Add(c);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(100, 50), CurveKind::Line);
    // The five values 1, 5, 0, 35 and 2.5 all differ, so two fields swapped between writing and
    // reading show up in a comparison.
    line.layer = 1;
    line.color = 5;
    line.linePattern = 0;
    line.lineweight = 35;
    line.patternScale = 2.5f;
    Add(c).MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::ConstructionLine);
    Add(c).MakeSegment(CPoint2D(5, 5), CPoint2D(5, 9), CurveKind::Ray);
    CCurve& arc = Add(c);
    arc.SetArcPathFwd(10, 10, 5, 0.25, 1.5, 1);
    arc.kind = CurveKind::Arc;
    Add(c).MakeCircle(-20, 15, 4);
    CCurve& poly = Add(c);
    poly.MakeRoundedRectangle(CPoint2D(30, -10), 40, 20, 3);
    CCurve& spline = Add(c);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(10, 5);
    pts.AddPoint(20, -5);
    pts.AddPoint(30, 0);
    spline.MakeSplineThroughPoints(&pts);
    Add(c).MakeEllipse(50, 50, 8, 4, 0.0);
    Add(c).MakeEllipticalArc(-50, 50, 6, 3, 0.0, 0.5, 2.5, true, true);
    Add(c).SetAsPoint(7, 8, 1, 2, 3.0, "Marker", 4.0);
    Add(c).MakeSmartShapeRect(CPoint2D(-40, -40), 20, 10, 3, 2, 1);

    CCurve& text = Add(c);
    TextPath(text);
    text.kind = CurveKind::Text;
    auto td = std::make_unique<CTextData>();
    // In UTF-8 the ç takes two bytes, so this content is 11 characters but 12 bytes long, and a
    // length counted in characters would not match.
    td->content = "Façade 1:50";
    td->insertPoint = CPoint2D(10, 20);
    td->alignPoint = CPoint2D(35, 20);
    td->angle = 0.1;
    td->width = 50;
    td->alignment = 2;
    td->style = title;
    // The entity takes over the record here; td is null afterwards, so every field has to be set
    // before this line.
    text.record = std::move(td);
    CCurve& mtext = Add(c);
    TextPath(mtext);
    mtext.kind = CurveKind::MultilineText;
    auto md = std::make_unique<CTextData>();
    // The string holds a single backslash before the P, the paragraph mark of multiline text, so
    // it reads as "two" and "lines".
    md->content = "two\\Plines";
    md->width = 40;
    mtext.record = std::move(md);
    CCurve& attr = Add(c);
    TextPath(attr);
    attr.kind = CurveKind::Attribute;
    auto ad = std::make_unique<CAttributeData>();
    ad->tag = "PART";
    ad->prompt = "Part number";
    ad->value = "A-17";
    ad->confirmed = 1;
    ad->constant = 1;
    ad->modeExtra = 4;
    ad->format = 2;
    ad->maxLength = 12;
    ad->insertPoint = CPoint2D(1, 2);
    ad->width = 12.5;
    attr.record = std::move(ad);

    CBlockDef* door = c.GetBlockTable()->Add(&c, "Door");
    door->name = "Door";
    door->baseX = 1.5;
    door->text1 = "Single door";
    // This line goes into the block's own entities, not into c, so the collection itself gains 14
    // entities.
    door->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 9), CurveKind::Line);
}

std::vector<uint8_t> BlockBytes(const CQVKCurves& c, bool selectedOnly)
{
    CMioMemFile f;
    c.WriteToMemFile(f, selectedOnly, false);
    return f.Detach();
}

std::filesystem::path KindsFixturePath()
{
    return TestDataFolder() / "model" / "kinds.qvk";
}

// The script stands between single quotes in the shell command, so it must use double quotes for
// its own strings, as in print("x"). Error output is discarded, so a script that fails leaves only
// what it had printed before.
std::string RunSystemPython(const std::string& script)
{
    const std::string command = "/usr/bin/python3 -c '" + script + "' 2>/dev/null";
    return CommandOutput(command);
}

CCurve* AppendSquareRegion(CQVKCurves& c, double x, double y, double side)
{
    CCurve outline(-1);
    outline.BeginPolyline(x, y);
    outline.AddPoint(x + side, y);
    outline.AddPoint(x + side, y + side);
    outline.AddPoint(x, y + side);
    outline.AddPoint(x, y);
    CCurve* r = c.AddNewCurve(nullptr);
    MakeRegion(*r, outline, true, false, false);
    return r;
}

// Appends 8 outlines for each of 4 symmetry values and then one record of three corners, so it
// returns 4 * 8 + 1 = 33.
int AppendSmartShapesOfEveryKind(CQVKCurves& c)
{
    struct Outline {
        std::vector<CPoint2D> corners;
        std::array<double, 4> dx, dy;
    };
    // Corners of a w by h box turned by angle about (x, y), in the order lower left, lower right,
    // upper right, upper left of the unturned box. For turned(30, 0, 24, 14, pi / 6) the second
    // corner is 30 + 24 * 0.866 = 50.78 and 24 * 0.5 = 12.
    const auto turned = [](double x, double y, double w, double h, double angle) {
        const double cs = std::cos(angle), sn = std::sin(angle);
        std::vector<CPoint2D> out;
        // Only the first element names std::pair; the braces after it take their type from that
        // one.
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}})
            out.emplace_back(x + u * cs - v * sn, y + u * sn + v * cs);
        return out;
    };
    // The fourth row is crossed: its first and third sides meet at (40, 40). The sixth asks for
    // corners of 40 and 30 on sides of 18 and 12, and the seventh for corners of 1 on sides of 1.5
    // and 1.2, where two no longer fit on one side.
    const Outline outlines[] = {
        {turned(0, 0, 20, 10, 0.0), {3, 3, 3, 3}, {2, 2, 2, 2}},
        {turned(30, 0, 24, 14, kPi / 6.0), {4, 2, 3, 1}, {1, 3, 2, 4}},
        {{{0, 30}, {20, 33}, {24, 44}, {2, 40}}, {3, 3, 4, 2}, {2, 3, 2, 3}},
        {{{30, 30}, {50, 50}, {50, 30}, {30, 50}}, {2, 2, 2, 2}, {2, 2, 2, 2}},
        {turned(60, 0, 18, 12, 0.0), {0, 0, 0, 0}, {0, 0, 0, 0}},
        {turned(60, 30, 18, 12, 0.0), {40, 40, 40, 40}, {30, 30, 30, 30}},
        {turned(90, 0, 1.5, 1.2, 0.3), {1, 1, 1, 1}, {1, 1, 1, 1}},
        {turned(-3e6, -2e6, 2e6, 1.5e6, -0.2), {2e4, 1e4, 3e4, 1e4}, {1e4, 2e4, 1e4, 3e4}},
    };
    int added = 0;
    for (int symmetry = 0; symmetry < 4; ++symmetry) {
        for (const Outline& o : outlines) {
            CSmartShapeData shape;
            // Each symmetry moves 100 to the right. The small outlines end before x = 92, so their
            // sets stay apart, while the huge one overlaps its copies.
            for (const CPoint2D& p : o.corners)
                shape.corners.AddPoint(p.x + 100 * symmetry, p.y);
            shape.shapeWord = symmetry;
            shape.cornerDx = o.dx;
            shape.cornerDy = o.dy;
            Add(c).SetSmartShape(shape);
            ++added;
        }
    }
    // Added outside the loops, so added does not count it; the + 1 in the return does.
    CSmartShapeData three;
    for (const auto& [x, y] : {std::pair{0.0, -20.0}, {10.0, -20.0}, {10.0, -10.0}})
        three.corners.AddPoint(x, y);
    Add(c).SetSmartShape(three);
    return added + 1;
}

// A one-line drawing on disk for the external reference to load.
namespace {
// Each call writes to the same path in the test home. A failed save marks the test as failed, but
// the path is still returned.
std::string SaveReferencedPart()
{
    const std::filesystem::path p = TestHome() / "variant-part.vk1";
    CCadDrawing part;
    part.Attach("", nullptr);
    part.curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(3, 0), CurveKind::Line);
    EXPECT_TRUE(part.SaveFile(p.string(), false));
    return p.string();
}
}  // namespace

// The kinds the model stores itself, and a region, dimensions of five kinds,
// a tolerance frame, a leader, a text picture, a print sheet, an embedded
// raster image, an insert of a block with an attribute and an external
// reference.
void FillRecordKinds(CQVKCurves& c)
{
    // This must come first: the lookup of "Door" further down is dereferenced unchecked.
    FillKindsCollection(c);
    AppendSquareRegion(c, 0, 0, 10);
    // The parameter structs hold the address of this style, so it has to outlive the Make calls
    // that read them.
    const CDimensionStyle style = dim_test::PlainStyle();
    LinearDimParams linear;
    linear.DefPoint1 = CPoint2D(0, 0);
    linear.DefPoint2 = CPoint2D(10, 0);
    linear.LinePoint = CPoint2D(5, 4);
    linear.Orientation = 1;
    linear.Style = &style;
    MakeLinearDimensionFull(*c.AddNewCurve(nullptr), linear);
    RadialDimParams radial;
    radial.Centre = CPoint2D(20, 20);
    radial.CirclePoint = CPoint2D(25, 20);
    radial.TextPos = CPoint2D(28, 22);
    radial.Style = &style;
    MakeRadialDimensionFull(*c.AddNewCurve(nullptr), radial);
    ArcLengthDimParams arcLength;
    arcLength.centre = CPoint2D(0, 40);
    arcLength.endAngle = std::numbers::pi / 2;
    arcLength.radius = 5;
    // Seen from the centre (0, 40) this point lies at 45 degrees and 8.49 away, outside the radius
    // of 5.
    arcLength.arcLocation = CPoint2D(6, 46);
    arcLength.style = &style;
    MakeArcLengthDimensionFull(*c.AddNewCurve(nullptr), arcLength);
    OrdinateDimParams ordinate;
    ordinate.FeaturePoint = CPoint2D(12, 40);
    ordinate.LeaderEnd = CPoint2D(12, 50);
    ordinate.Style = &style;
    MakeOrdinateDimensionFull(*c.AddNewCurve(nullptr), ordinate);
    AngularDimParams angular;
    // The two points lie 10 right of and 10 above the vertex, which makes a right angle; the arc
    // location falls between them at 45 degrees.
    angular.vertex = CPoint2D(20, 40);
    angular.first = CPoint2D(30, 40);
    angular.second = CPoint2D(20, 50);
    angular.arcLocation = CPoint2D(26, 46);
    angular.style = &style;
    MakeAngularDimensionFull(*c.AddNewCurve(nullptr), angular);
    CToleranceFrameData grid;
    grid.rowSymbol[0] = 'j';
    MakeTolerance(*c.AddNewCurve(nullptr), CPoint2D(30, 0), 0.0, grid, style);
    CPointList leaderPoints;
    leaderPoints.AddPoint(40, 0);
    leaderPoints.AddPoint(45, 5);
    leaderPoints.AddPoint(50, 5);
    MakeLeader(*c.AddNewCurve(nullptr), leaderPoints, 0, style, CLeaderSettings());
    MakeTextPicture(*c.AddNewCurve(nullptr), std::vector<uint8_t>{}, CPoint2D(60, 0), 20, 10, 0.0, 1.0, 0.5, 0);
    PrintSheetValues sheet;
    sheet.paperWidth = 100;
    sheet.paperHeight = 50;
    MakePrintSheet(*c.AddNewCurve(nullptr), c, sheet);

    auto image = std::make_unique<CRasterImageData>();
    image->reference = CPoint2D(70, 0);
    image->width = 16;
    image->height = 12;
    image->fileName = "picture.png";
    image->embedded = 1;
    // ReadBytes gives a string while Decode takes bytes, hence the copy into a vector. The picture
    // is decoded before the record is moved into its entity.
    const std::string png = ReadBytes(TestDataFolder() / "render" / "picture.png");
    image->image.Decode(std::vector<uint8_t>(png.begin(), png.end()), ImageFormat::Png);
    MakeRasterImage(*c.AddNewCurve(nullptr), std::move(image));

    CBlockDef& door = *c.GetBlockTable()->Find("Door");
    // The attribute joins the block definition before the insert is made, so the insert is one of
    // a block that already has an attribute.
    door.attributes->AddNewCurve(nullptr)->MakeAttribute("PART", "Part number", "A-17", 0, 1, 0, 0, 0, CPoint2D(1, 1),
                                                         0.0, 0.0, 2, CTextStyle(), 1.0);
    MakeInsert(*c.AddNewCurve(nullptr), door, false, c, CPoint2D(80, 0), 0, 0, 2, 1, 0.5, false);

    // The part is saved while the arguments are evaluated, so the file is on disk before MakeXref
    // runs.
    MakeXref(*c.AddNewCurve(nullptr), SaveReferencedPart(), XrefPathType::Full, XrefType::Attachment,
             XrefPlacement{{90, 0}}, "");
}

}  // namespace model_test

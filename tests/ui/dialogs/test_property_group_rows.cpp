// The rows the object properties sheet shows for the group of an entity of
// every kind code: the rows its kind answers and the properties shown at
// first, as the sheet gave them when it switched over the group's kind.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"
#include "ui/dialogs/ObjectPropertyGroups.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

namespace {

namespace P = PropertyIndex;
using Rows = KindPropertyRows;

// The properties shown for every group: layer, colour, line type, line
// weight and line type scale, less those taken out, plus those added.
PropertyFlags Shown(std::initializer_list<int> removed, std::initializer_list<int> added)
{
    PropertyFlags f;
    for (int i = P::Layer; i <= P::LinetypeScale; ++i)
        f.set(static_cast<std::size_t>(i));
    for (int i : removed)
        f.reset(static_cast<std::size_t>(i));
    for (int i : added)
        f.set(static_cast<std::size_t>(i));
    return f;
}

TEST(PropertyGroupRows, EveryKindCodeGetsItsGroupsRowsAndShownProperties)
{
    using namespace CurveKind;
    struct Expected {
        int group;
        Rows rows;
        PropertyFlags shown;
    };
    const PropertyFlags general = Shown({}, {});
    const PropertyFlags text =
        Shown({P::Linetype, P::Lineweight, P::LinetypeScale}, {P::TextStyle, P::TextStyleButton, P::TextContent});
    const PropertyFlags dimension = Shown({}, {P::DimensionStyle, P::DimensionStyleButton});
    const std::map<int16_t, Expected> expected = {
        {Line, {Line, Rows::Line, general}},
        {ConstructionLine, {ConstructionLine, Rows::None, general}},
        {Ray, {Ray, Rows::None, general}},
        {Arc, {Arc, Rows::OpenCurve, general}},
        {Circle, {Circle, Rows::Circle, Shown({}, {P::Radius})}},
        {Polyline, {Polyline, Rows::Polyline, general}},
        {Spline, {Spline, Rows::OpenCurve, general}},
        {Ellipse, {Ellipse, Rows::ClosedCurve, general}},
        {EllipticalArc, {EllipticalArc, Rows::OpenCurve, general}},
        {Point,
         {Point, Rows::Point,
          Shown({}, {P::PointType, P::PointSizeType, P::PointSize, P::PointSymbol, P::PointRotation})}},
        {SmartShape, {SmartShape, Rows::ClosedCurve, general}},
        {Region,
         {Region, Rows::Region,
          Shown({}, {P::HatchStyle, P::HatchScale, P::HatchAngle, P::FillColor, P::FillTransparency})}},
        {Text, {Text, Rows::Text, text}},
        {MultilineText, {Text, Rows::Text, text}},
        {TextPicture,
         {TextPicture, Rows::TextPicture,
          Shown({P::Color, P::Linetype, P::Lineweight, P::LinetypeScale},
                {P::PictureRotation, P::PictureMargin, P::PictureScale, P::WhiteBackground, P::ModifyText})}},
        {RasterImage, {RasterImage, Rows::None, general}},
        {LinearDim, {LinearDim, Rows::Dimension, dimension}},
        {ArcLengthDim, {LinearDim, Rows::Dimension, dimension}},
        {OrdinateDim, {LinearDim, Rows::Dimension, dimension}},
        {AngularDim, {LinearDim, Rows::Dimension, dimension}},
        {RadialDim, {LinearDim, Rows::Dimension, dimension}},
        {Tolerance,
         {Tolerance, Rows::ToleranceFrame,
          Shown({}, {P::DimensionStyle, P::DimensionStyleButton, P::ToleranceSettings})}},
        {Leader, {LinearDim, Rows::Dimension, dimension}},
        {Unused24, {Unused24, Rows::None, general}},
        {Insert, {Insert, Rows::None, general}},
        {Attribute, {Attribute, Rows::None, general}},
        {Xref, {Xref, Rows::None, general}},
        {PrintSheet, {PrintSheet, Rows::None, general}},
        {PrintSheet + 1, {PrintSheet + 1, Rows::None, general}},
    };
    for (const auto& [kind, e] : expected) {
        CCurve c(1);
        c.kind = kind;
        const int group = GetPropertyGroupCode(c);
        EXPECT_EQ(group, e.group) << "kind " << kind;
        EXPECT_EQ(GetPropertyGroupRows(group), e.rows) << "kind " << kind;
        EXPECT_EQ(InitShownProperties(group), e.shown) << "kind " << kind;
    }
    // No kind's rows for the group of all objects or an entity without a kind.
    EXPECT_EQ(GetPropertyGroupRows(kAllObjectsGroup), Rows::None);
    EXPECT_EQ(InitShownProperties(kAllObjectsGroup), general);
    EXPECT_EQ(GetPropertyGroupRows(-1), Rows::None);
}

}  // namespace

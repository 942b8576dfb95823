// The constant facts of every entity kind code, one row a kind: the selection
// filter's bits, the property rows and group, the course a text along the
// entity follows, and what the kind allows (dimensioning, line patterns,
// trimming, picking vertices, offsetting, rebuilding on a grip move, breaking,
// a place in a symbol) and how the geometry engine takes it. Codes without an
// object of their own have the defaults, so that a kind that loses a fact, or
// a code that gains one by mistake, shows here.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/collection/KindCollectionOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>

namespace {

// Holds one kind's facts side by side, so that a row read from the live objects can be compared
// with a row written by hand. Answers() fills a row from the objects registered for a kind code,
// ExpectedFacts() builds the table of hand-written rows, and the test walks the codes and compares
// the two. The initial values matter as much as the table: a code without a row is expected to
// answer exactly these defaults, and a table row states only what differs from them or from its
// base row.
struct FactsRow {
    int32_t filterBits = 0;
    KindPropertyRows propertyRows = KindPropertyRows::None;
    // Empty means that the kind names no property group, which differs from naming a group whose
    // code is 0.
    std::optional<int16_t> propertyGroup = std::nullopt;
    TextCourse textCourse = TextCourse::None;
    bool dimensionable = false;
    bool patternable = false;
    bool trimmable = false;
    bool selectableVertices = false;
    // The one flag that starts true: a code without a row must still answer that it can be offset,
    // so the kinds that refuse have to say false in the table.
    bool offsettable = true;
    bool gripMoveRebuilds = false;
    bool offsetsDrawnPath = false;
    bool breakable = false;
    bool drawsInSymbol = false;
    GeosGeometryClass geosClass = GeosGeometryClass::None;

    // Being defaulted, this compares each member, including one added later, which the closing
    // check of the test then covers without a change here.
    bool operator==(const FactsRow&) const = default;
};

// The facts the kind's objects state, and the answers that read them.
FactsRow Answers(int16_t kind)
{
    // A row has three sources: the constant facts of the entity operations, answers given by their
    // methods (vertices, offsetting, grip moves), and the constant facts of the collection
    // operations.
    const CKindOps& ops = GetKindOps(kind);
    const KindFacts& facts = ops.Facts();
    const KindCollectionFacts& collection = GetKindCollectionOps(kind).Facts();
    // Designated initializers must keep the order in which FactsRow declares its members. A member
    // left out here would silently take its default, and the test would then compare that default
    // instead of the kind's real answer.
    return FactsRow{.filterBits = facts.filterBits,
                    .propertyRows = facts.propertyRows,
                    .propertyGroup = facts.propertyGroup,
                    .textCourse = facts.textCourse,
                    .dimensionable = facts.dimensionable,
                    .patternable = facts.patternable,
                    .trimmable = facts.trimmable,
                    .selectableVertices = ops.HasSelectableVertices(),
                    .offsettable = ops.CanOffset(),
                    .gripMoveRebuilds = ops.GripMoveRebuilds(),
                    .offsetsDrawnPath = collection.offsetsDrawnPath,
                    .breakable = collection.breakable,
                    .drawsInSymbol = collection.drawsInSymbol,
                    .geosClass = collection.geosClass};
}

// Builds the table keyed by kind code. With CurveKind opened here, a bare name such as Line or
// Text is a kind code, while the filter bits and property rows of the same name need their Bit::
// or Rows:: prefix.
std::map<int16_t, FactsRow> ExpectedFacts()
{
    using namespace CurveKind;
    namespace Bit = KindFilterBit;
    using Rows = KindPropertyRows;
    using Geos = GeosGeometryClass;
    // An open or closed curve drawn along its own path.
    const FactsRow curve{.patternable = true, .trimmable = true, .drawsInSymbol = true, .geosClass = Geos::Linear};
    // The row comes in by value, so a change touches a copy and the shared base row stays as it
    // was for the next kind.
    auto with = [](FactsRow row, auto change) {
        change(row);
        return row;
    };
    // Rows made from this one share a single property group, the code of LinearDim, whatever their
    // own kind is.
    FactsRow dimension{.filterBits = Bit::Dimensions,
                       .propertyRows = Rows::Dimension,
                       .propertyGroup = LinearDim,
                       .offsettable = false};
    // A map keeps one entry per key, so a kind listed twice would lose one of its rows without an
    // error.
    return {
        {Line, with(curve,
                    [](FactsRow& r) {
                        r.filterBits = Bit::Line;
                        r.propertyRows = Rows::Line;
                        r.textCourse = TextCourse::OwnPath;
                        // The chained assignment sets all four flags. The offsetsDrawnPath flag
                        // stays false here, unlike in the arc's row.
                        r.dimensionable = r.selectableVertices = r.gripMoveRebuilds = r.breakable = true;
                    })},
        {ConstructionLine, {.filterBits = Bit::ConstructionLine, .gripMoveRebuilds = true}},
        {Ray, {.filterBits = Bit::Ray, .gripMoveRebuilds = true}},
        {Arc, with(curve,
                   [](FactsRow& r) {
                       r.filterBits = Bit::Arc;
                       r.propertyRows = Rows::OpenCurve;
                       r.textCourse = TextCourse::OwnPath;
                       r.dimensionable = r.selectableVertices = r.gripMoveRebuilds = true;
                       r.offsetsDrawnPath = r.breakable = true;
                   })},
        {Circle, with(curve,
                      [](FactsRow& r) {
                          r.filterBits = Bit::Circle;
                          r.propertyRows = Rows::Circle;
                          // A circle has a text course of its own, neither OwnPath nor DrawnPath,
                          // and its selectableVertices stays false.
                          r.textCourse = TextCourse::FullCircle;
                          r.dimensionable = r.gripMoveRebuilds = r.breakable = true;
                      })},
        {Polyline, with(curve,
                        [](FactsRow& r) {
                            r.filterBits = Bit::Polyline;
                            r.propertyRows = Rows::Polyline;
                            r.textCourse = TextCourse::OwnPath;
                            // The gripMoveRebuilds flag is left false on purpose of the
                            // comparison: a polyline that began to answer true would fail.
                            r.dimensionable = r.selectableVertices = true;
                            r.offsetsDrawnPath = r.breakable = true;
                        })},
        {Spline, with(curve,
                      [](FactsRow& r) {
                          r.filterBits = Bit::Spline;
                          r.propertyRows = Rows::OpenCurve;
                          r.textCourse = TextCourse::DrawnPath;
                          // Neither dimensionable nor gripMoveRebuilds is set, so a spline is
                          // expected to refuse both, while an elliptical arc accepts both.
                          r.selectableVertices = r.offsetsDrawnPath = r.breakable = true;
                      })},
        {Ellipse, with(curve,
                       [](FactsRow& r) {
                           r.filterBits = Bit::Ellipse;
                           r.propertyRows = Rows::ClosedCurve;
                           r.textCourse = TextCourse::DrawnPath;
                           r.dimensionable = r.gripMoveRebuilds = r.offsetsDrawnPath = r.breakable = true;
                       })},
        {EllipticalArc, with(curve,
                             [](FactsRow& r) {
                                 r.filterBits = Bit::EllipticalArc;
                                 r.propertyRows = Rows::OpenCurve;
                                 r.textCourse = TextCourse::DrawnPath;
                                 r.dimensionable = r.gripMoveRebuilds = r.offsetsDrawnPath = r.breakable = true;
                             })},
        {Point,
         {.filterBits = Bit::Point, .propertyRows = Rows::Point, .offsettable = false, .geosClass = Geos::Point}},
        {SmartShape, with(curve,
                          [](FactsRow& r) {
                              r.filterBits = Bit::SmartShape;
                              r.propertyRows = Rows::ClosedCurve;
                              r.textCourse = TextCourse::DrawnPath;
                              // Of the flags, this adds two to the three that come from the curve
                              // row; dimensioning, vertex picking and rebuilding on a grip move
                              // stay false.
                              r.offsetsDrawnPath = r.breakable = true;
                          })},
        {Region,
         {.filterBits = Bit::Region,
          .propertyRows = Rows::Region,
          .textCourse = TextCourse::OwnPath,
          .dimensionable = true,
          .trimmable = true,
          .selectableVertices = true,
          .drawsInSymbol = true,
          .geosClass = Geos::Polygon}},
        {Text,
         {.filterBits = Bit::Texts,
          .propertyRows = Rows::Text,
          .textCourse = TextCourse::OwnPath,
          .offsetsDrawnPath = true}},
        {MultilineText,
         {.filterBits = Bit::Texts,
          .propertyRows = Rows::Text,
          .propertyGroup = Text,
          .textCourse = TextCourse::OwnPath,
          .selectableVertices = true,
          .offsettable = false}},
        {TextPicture,
         {.filterBits = Bit::Texts,
          .propertyRows = Rows::TextPicture,
          .textCourse = TextCourse::OwnPath,
          .offsetsDrawnPath = true}},
        {RasterImage,
         {.filterBits = Bit::RasterImage,
          .textCourse = TextCourse::OwnPath,
          .offsetsDrawnPath = true,
          .geosClass = Geos::Point}},
        {LinearDim, dimension},
        {ArcLengthDim, dimension},
        {OrdinateDim, dimension},
        {AngularDim, dimension},
        {RadialDim, dimension},
        {Tolerance, with(dimension,
                         [](FactsRow& r) {
                             r.propertyRows = Rows::ToleranceFrame;
                             // Clears the LinearDim group copied from the dimension row, so the
                             // expected answer is no group at all. The filter bits and the refusal
                             // to offset are kept.
                             r.propertyGroup.reset();
                         })},
        {Leader, with(dimension, [](FactsRow& r) { r.selectableVertices = true; })},
        {Insert, {.filterBits = Bit::Insert, .offsettable = false, .geosClass = Geos::Point}},
        {Attribute, {.filterBits = Bit::Attribute, .offsettable = false, .offsetsDrawnPath = true}},
        {Xref, {.filterBits = Bit::Xref, .offsettable = false}},
        {PrintSheet, {.filterBits = Bit::PrintSheet}},
    };
}

TEST(KindFacts, EveryKindCodeHasItsFacts)
{
    const std::map<int16_t, FactsRow> expected = ExpectedFacts();
    // The range runs two codes past PrintSheet, so codes beyond the last listed kind are also held
    // to the defaults.
    for (int16_t k = CurveKind::Empty; k <= CurveKind::PrintSheet + 2; ++k) {
        const auto it = expected.find(k);
        // A code missing from the table is not skipped. It gets a default row: no filter bits, no
        // group, and all flags false except offsettable.
        const FactsRow want = it != expected.end() ? it->second : FactsRow{};
        const FactsRow got = Answers(k);
        // The fields are checked one by one with EXPECT, which does not stop the test, so one run
        // names each differing field of each kind.
        EXPECT_EQ(got.filterBits, want.filterBits) << "kind " << k;
        EXPECT_EQ(got.propertyRows, want.propertyRows) << "kind " << k;
        // Two empty optionals compare equal, and an empty one never equals a set one, so a kind
        // that gains or loses its group fails here.
        EXPECT_EQ(got.propertyGroup, want.propertyGroup) << "kind " << k;
        EXPECT_EQ(got.textCourse, want.textCourse) << "kind " << k;
        EXPECT_EQ(got.dimensionable, want.dimensionable) << "kind " << k;
        EXPECT_EQ(got.patternable, want.patternable) << "kind " << k;
        EXPECT_EQ(got.trimmable, want.trimmable) << "kind " << k;
        EXPECT_EQ(got.selectableVertices, want.selectableVertices) << "kind " << k;
        EXPECT_EQ(got.offsettable, want.offsettable) << "kind " << k;
        EXPECT_EQ(got.gripMoveRebuilds, want.gripMoveRebuilds) << "kind " << k;
        EXPECT_EQ(got.offsetsDrawnPath, want.offsetsDrawnPath) << "kind " << k;
        EXPECT_EQ(got.breakable, want.breakable) << "kind " << k;
        EXPECT_EQ(got.drawsInSymbol, want.drawsInSymbol) << "kind " << k;
        EXPECT_EQ(got.geosClass, want.geosClass) << "kind " << k;
        // Repeats the comparison over the whole row, so a member added to FactsRow without its own
        // line above still fails when it differs, though the message then gives just the kind.
        EXPECT_TRUE(got == want) << "kind " << k;
    }
}

}  // namespace

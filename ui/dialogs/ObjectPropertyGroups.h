#pragma once
// The logic of the object properties dialog apart from its widgets: the
// selection sorted into groups of like objects, the comparison that decides
// which values the objects of a group share, the reading back of the rows
// the user edited, and the copying of the changed values into the objects.

#include "core/geometry/CPoint2D.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCurve;
enum class KindPropertyRows;
class CQVKCurves;
class CTextStyle;
class CDimensionStyle;
class CToleranceFrameData;

// The rows of the dialog by property index; the group flags are indexed by them.
namespace PropertyIndex {
inline constexpr int Layer = 0;
inline constexpr int Color = 1;
inline constexpr int Linetype = 2;
inline constexpr int Lineweight = 3;
inline constexpr int LinetypeScale = 4;
inline constexpr int CenterX = 5;
inline constexpr int CenterY = 6;
inline constexpr int PointType = 9;
inline constexpr int PointSizeType = 10;
inline constexpr int PointSize = 11;
inline constexpr int PointSymbol = 12;
inline constexpr int PointRotation = 13;
inline constexpr int TextStyle = 14;
inline constexpr int TextStyleButton = 15;
inline constexpr int TextContent = 16;
inline constexpr int HatchStyle = 17;
inline constexpr int HatchScale = 18;
inline constexpr int HatchAngle = 19;
inline constexpr int FillColor = 20;
inline constexpr int FillTransparency = 21;
inline constexpr int Radius = 22;
inline constexpr int Diameter = 23;
inline constexpr int Circumference = 24;
inline constexpr int Area = 25;
inline constexpr int PictureRotation = 26;
inline constexpr int PictureMargin = 27;
inline constexpr int PictureScale = 28;
inline constexpr int WhiteBackground = 29;
inline constexpr int ModifyText = 30;
inline constexpr int DimensionStyle = 31;
inline constexpr int DimensionStyleButton = 32;
inline constexpr int ToleranceSettings = 33;
inline constexpr int ForcedText = 34;
inline constexpr int Measurement = 35;
inline constexpr int Id = 36;
inline constexpr int Vertices = 37;
inline constexpr int Count = 38;
}  // namespace PropertyIndex

using PropertyFlags = std::bitset<PropertyIndex::Count>;

// The group of every selected object, shown first when there are several groups.
inline constexpr int kAllObjectsGroup = 999;
// The list entry of values that differ among the objects.
inline constexpr int64_t kVariesValue = -99;
inline constexpr const char* kVariesText = "** VARIES **";

// The string-table text of id, the fallback when the table has none.
std::string PropertyText(int id, const char* fallback);
// The text with its "%1" replaced by the argument.
std::string FillFirstArgument(std::string text, const std::string& argument);

struct CPropertyGroup {
    CPropertyGroup();
    ~CPropertyGroup();

    double firstMeasure = 0.0;
    double measureSum = 0.0;
    double firstArea = 0.0;
    double areaSum = 0.0;
    double radius = 0.0;
    double editedRadius = 0.0;  // the radius the apply read took
    int32_t count = 0;
    // A deep copy of the group's first object: it holds the values the rows
    // show and takes the edited values before they go to the objects.
    std::unique_ptr<CCurve> reference;
    int32_t code = -1;
    PropertyFlags shown;
    PropertyFlags same;
    PropertyFlags changed;
};

using PropertyGroupList = std::vector<std::unique_ptr<CPropertyGroup>>;

// The object's kind, with texts sharing 13 and dimensions 17; -1 for none.
int GetPropertyGroupCode(const CCurve& c);
// The combo's name of a group: the kind's name, " RTF" after the text picture's.
std::string GetPropertyGroupName(int code, int16_t kind);
// The name the questions give a group.
std::string GetPropertyGroupKindName(int code);
PropertyFlags InitShownProperties(int code);
// The rows a group's kind shows beyond the general ones, as the kind answers
// them (none for the group of all objects).
KindPropertyRows GetPropertyGroupRows(int code);
// The circle's radius and centre, 0 and (0, 0) for other kinds.
double GetCircleRadius(CCurve& c);
CPoint2D GetCircleCentre(CCurve& c);
// Clears the same flag of every shown property whose value differs.
void CompareWithGroup(CPropertyGroup& group, CCurve& other);
// The groups of the selected objects in collection order, the all-objects
// group last when there is not exactly one. Every object is compared.
PropertyGroupList BuildPropertyGroups(CQVKCurves& curves);

// What a row holds when read back: the varies entry, or the chosen item's
// data (lists) and the row's text (edits, and the chosen item's text).
struct PropertyRow {
    bool varies = false;
    int64_t item = 0;
    std::string text;
};
using PropertyRows = std::map<int, PropertyRow>;

// The working copies the tree's buttons edit and the questions the read asks.
struct PropertyEditContext {
    CQVKCurves* curves = nullptr;
    const CTextStyle* workingTextStyle = nullptr;
    const CDimensionStyle* workingDimensionStyle = nullptr;
    const CToleranceFrameData* workingToleranceFrame = nullptr;
    // A yes/no question by string id and text; true for yes.
    std::function<bool(int id, const std::string& text)> ask;
};

// Whether the rows differ from the group's reference values or a button left
// an edit; flags and objects are left as they are.
bool HasPendingPropertyEdits(const CPropertyGroup& group, const PropertyRows& rows, const PropertyEditContext& context);
// The apply read: sets the changed flags of the rows that differ (a row set
// back to its value or to the varies entry is no longer changed) and writes
// their values into the reference object. True when any property changed.
bool ReadPropertyRows(CPropertyGroup& group, const PropertyRows& rows, const PropertyEditContext& context);
// Reads the rows and copies the changed values into every selected object of
// the shown group on an existing, unlocked layer. True when an object changed.
bool ApplyPropertiesToSelection(PropertyGroupList& groups, CPropertyGroup& shown, const PropertyRows& rows,
                                const PropertyEditContext& context);

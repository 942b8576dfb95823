/*
 * Lets the properties of selected objects be viewed and edited together. BuildPropertyGroups sorts
 * the selection by kind and gives each group a private copy of its first object as reference.
 * Edited rows are compared with that reference by RowReader, either just to learn whether
 * something changed or to write the values into it; ApplyPropertiesToSelection then copies the
 * changed values from the reference to the matching objects. Three flag sets steer this: shown for
 * the properties a group offers, same for those its objects agree on, and changed for those to be
 * written.
 */
#include "ui/dialogs/ObjectPropertyGroups.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/StringTable.h"
#include "ui/framework/CPropertyTreeLogic.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

namespace P = PropertyIndex;

// Differences below these count as the same value.
constexpr double kScaleStep = 0.001;
constexpr double kSizeStep = 0.0001;
// Compared in radians, so the step is about 0.57 degrees: going from 30 to 30.5 degrees differs by
// 0.0087 and does not count as a change, while 30 to 31 does.
constexpr double kRotationStep = 0.01;
constexpr double kLengthStep = 0.0001;
constexpr int kMaxMargin = 100;
// Circles below this radius are refused by the builder.
constexpr double kMinCircleRadius = 1e-7;

constexpr double kDegree = std::numbers::pi / 180.0;

// The properties only the tree's buttons change.
PropertyFlags ButtonProperties()
{
    // No row text reveals a change to these, so their marks must come in with group.changed;
    // ReadPropertyRows seeds its reader with them and HasPendingPropertyEdits adds them to the
    // reader's result.
    PropertyFlags f;
    f.set(P::TextStyleButton).set(P::ModifyText).set(P::DimensionStyleButton).set(P::ToleranceSettings);
    return f;
}

std::optional<double> Number(const std::string& text)
{
    return PropertyEditReadReal(text);
}

double PointRotation(const CCurve& c)
{
    const CPointData* d = c.GetPointData();
    return d ? d->value4 : 0.0;
}

std::string Trimmed(const std::string& s)
{
    // Strips spaces only; tabs and line breaks stay.
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool IsVariesText(const std::string& text)
{
    // The text is put in upper case before the comparison, so the marker is recognised however its
    // letters are typed.
    std::string t = Trimmed(text);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return t == kVariesText;
}

// One pass over the rows: which properties changed and, with target, their
// values written into it.
struct RowReader {
    const CPropertyGroup& group;
    const PropertyRows& rows;
    const PropertyEditContext& context;
    CCurve* target = nullptr;  // the apply read writes here
    PropertyFlags changed{};
    // Kept apart from the reference because a radius the builder refuses never reaches the
    // geometry; ApplyKindRules tests this value again for each object.
    double editedRadius = 0.0;

    // Null means there is nothing to read: the property is not offered, it has no row, or the row
    // still shows the varies marker while the objects disagree. When the objects agree, the marker
    // has no special meaning and the row is taken literally.
    const PropertyRow* Row(int index) const
    {
        if (!group.shown.test(static_cast<std::size_t>(index)))
            return nullptr;
        const auto it = rows.find(index);
        if (it == rows.end())
            return nullptr;
        const PropertyRow& r = it->second;
        // An untouched varies row keeps each object's own value.
        if ((r.varies || r.item == kVariesValue || IsVariesText(r.text)) && !group.same.test(index))
            return nullptr;
        return &r;
    }
    bool Differs(int index, bool differs)
    {
        // A row that gets here for a property the objects disagree on counts as changed even when
        // it equals the reference. If the reference is on layer 3 and another object on layer 5,
        // choosing 3 is no difference to the reference, yet the other object still has to receive
        // it.
        const bool c = differs || !group.same.test(static_cast<std::size_t>(index));
        if (c)
            changed.set(static_cast<std::size_t>(index));
        // True only when there is a target as well, so callers may dereference target behind this
        // test. The changed mark is set in both passes.
        return c && target;
    }

    void Read()
    {
        // In the writing pass target is this same reference object, so each value has to be
        // compared before it is overwritten; afterwards the difference would be gone.
        const CCurve& ref = *group.reference;
        if (const PropertyRow* r = Row(P::Layer); r && Differs(P::Layer, r->item != ref.layer))
            target->layer = static_cast<int16_t>(r->item);
        if (const PropertyRow* r = Row(P::Color); r && Differs(P::Color, r->item != ref.color))
            target->SetColor(static_cast<int>(r->item));
        if (const PropertyRow* r = Row(P::Linetype); r && Differs(P::Linetype, r->item != ref.linePattern))
            target->linePattern = static_cast<int16_t>(r->item);
        if (const PropertyRow* r = Row(P::Lineweight); r && Differs(P::Lineweight, r->item != ref.lineweight))
            target->lineweight = static_cast<int16_t>(r->item);
        if (const PropertyRow* r = Row(P::LinetypeScale)) {
            // Unreadable text counts as 0 and is then raised to the smallest scale, 0.001. The
            // radius and hatch rows instead ignore text that is not a number.
            const double v = std::max(Number(r->text).value_or(0.0), kScaleStep);
            if (Differs(P::LinetypeScale, std::fabs(v - ref.patternScale) >= kScaleStep))
                target->patternScale = static_cast<float>(v);
        }
        ReadPoint(ref);
        ReadRegion(ref);
        ReadText(ref);
        if (const PropertyRow* r = Row(P::Radius)) {
            const std::optional<double> v = Number(r->text);
            if (v && Differs(P::Radius, std::fabs(*v - group.radius) >= kLengthStep)) {
                editedRadius = *v;
                // The builder would clear the reference for a radius it refuses.
                if (*v >= kMinCircleRadius)
                    target->MakeCircleCenterRadius(CenterOf(*target), *v);
            }
        }
        ReadPicture(ref);
        ReadDimension(ref);
    }

    static CPoint2D CenterOf(CCurve& c) { return GetCircleCentre(c); }

    void ReadPoint(const CCurve& ref)
    {
        const CPointData* d = ref.GetPointData();
        const int32_t mode = d ? d->displayMode : 0;
        const PropertyRow* type = Row(P::PointType);
        bool typeChanged = false;
        if (type) {
            const int32_t v = type->item > 0 ? 1 : 0;
            // Worked out separately because Differs returns false in the pass without a target,
            // and the symbol test below needs the answer in both passes.
            typeChanged = v != mode || !group.same.test(P::PointType);
            // SetPointData takes all four values at once, so the three that are not being edited
            // are read back from the target and passed through unchanged.
            if (Differs(P::PointType, v != mode))
                target->SetPointData(v, target->GetPointDisplayWord(), target->GetPointSize(), target->GetPointLabel());
            if (group.shown.test(P::PointSymbol)) {
                // The symbol has no row of its own here: its name is the text of the type row, and
                // type 0 goes with an empty name. A changed type marks the symbol too, so that
                // both reach the other objects together.
                const std::string name = v > 0 ? Trimmed(type->text) : std::string();
                if (Differs(P::PointSymbol, typeChanged || name != (d ? d->label : std::string())))
                    target->SetPointData(target->GetPointDisplayMode(), target->GetPointDisplayWord(),
                                         target->GetPointSize(), name);
            }
        }
        if (const PropertyRow* r = Row(P::PointSizeType);
            r && Differs(P::PointSizeType, r->item != (d ? d->displayWord : 0)))
            target->SetPointData(target->GetPointDisplayMode(), static_cast<int32_t>(r->item), target->GetPointSize(),
                                 target->GetPointLabel());
        if (const PropertyRow* r = Row(P::PointSize)) {
            const double v = std::max(Number(r->text).value_or(0.0), kSizeStep);
            if (Differs(P::PointSize, std::fabs(v - (d ? d->size : 1.0)) >= kSizeStep))
                target->SetPointData(target->GetPointDisplayMode(), target->GetPointDisplayWord(), v,
                                     target->GetPointLabel());
        }
        if (const PropertyRow* r = Row(P::PointRotation)) {
            double v = Number(r->text).value_or(0.0) * kDegree;
            // The negated comparison turns negative values and NaN into 0.
            if (!(v > 0.0))
                v = 0.0;
            if (Differs(P::PointRotation, std::fabs(v - PointRotation(ref)) >= kRotationStep))
                if (CPointData* t = target->GetPointData())
                    t->value4 = v;
        }
    }

    void ReadRegion(const CCurve& ref)
    {
        if (const PropertyRow* r = Row(P::HatchStyle); r && Differs(P::HatchStyle, r->item != GetHatchStyle(ref)))
            SetHatchStyle(*target, static_cast<int16_t>(r->item));
        if (const PropertyRow* r = Row(P::HatchScale)) {
            const std::optional<double> v = Number(r->text);
            if (v && Differs(P::HatchScale, std::fabs(*v - GetHatchScale(ref)) >= kSizeStep))
                SetHatchScale(*target, *v);
        }
        if (const PropertyRow* r = Row(P::HatchAngle)) {
            const std::optional<double> v = Number(r->text);
            // The row holds degrees and the object radians: a typed 45 is compared and stored as
            // about 0.785.
            if (v && Differs(P::HatchAngle, std::fabs(*v * kDegree - GetHatchAngle(ref)) >= kRotationStep))
                SetHatchAngle(*target, *v * kDegree);
        }
        if (const PropertyRow* r = Row(P::FillColor); r && Differs(P::FillColor, r->item != GetFillColor(ref)))
            SetFillColor(*target, static_cast<int16_t>(r->item));
        if (const PropertyRow* r = Row(P::FillTransparency);
            r && Differs(P::FillTransparency, r->item != GetFillTransparency(ref)))
            SetFillTransparency(*target, static_cast<uint8_t>(r->item));
    }

    void ReadText(const CCurve& ref)
    {
        // An empty row is skipped, so text content cannot be cleared through it.
        if (const PropertyRow* r = Row(P::TextContent); r && !r->text.empty())
            if (Differs(P::TextContent, r->text != GetTextContent(ref)))
                SetTextContent(*target, r->text);
        const PropertyRow* r = Row(P::TextStyle);
        if (!r)
            return;
        const std::string chosen = Trimmed(r->text);
        // The style name is expected in the row behind two spaces, so the raw text is compared
        // with that form, while the lookup further down uses the trimmed name. Testing the changed
        // mark as well gives the right answer even when Differs returned false for lack of a
        // target.
        const bool tableStyleChosen =
            Differs(P::TextStyle, r->text != "  " + GetTextStyleName(ref)) || changed.test(P::TextStyle);
        // The pass that only looks for changes stops here, before any question could be put to the
        // user.
        if (!target)
            return;
        // A style edited through the button is considered only when the objects agreed on their
        // style and a working copy is at hand.
        const bool localPending = group.shown.test(P::TextStyleButton) && group.same.test(P::TextStyleButton) &&
                                  group.changed.test(P::TextStyleButton) && context.workingTextStyle;
        bool tableWins = tableStyleChosen;
        bool localWins = !tableStyleChosen && localPending;
        // Both a table style and a locally edited one are waiting. For a single object the local
        // one wins without a question. For several, yes to the first question takes the table
        // style; no leads to the second, which decides between the local style and no style
        // change. Without an ask callback neither is applied.
        if (tableStyleChosen && localPending) {
            if (group.count <= 1) {
                tableWins = false;
                localWins = true;
            } else if (context.ask &&
                       context.ask(63962, FillFirstArgument(PropertyText(63962, "Reapply text style '%1' to all "
                                                                                "selected objects ? "),
                                                            chosen))) {
                localWins = false;
            } else {
                tableWins = false;
                localWins =
                    context.ask &&
                    context.ask(63964, PropertyText(63964, "Apply local modification to text style to all selected "
                                                           "objects ? "));
            }
        }
        if (tableWins) {
            // At most one of the two style marks survives this branch and the next, so
            // ApplyKindRules does not write one style over the other.
            changed.reset(P::TextStyleButton);
            if (const CTextStyle* s = context.curves ? context.curves->FindTextStyle(chosen) : nullptr)
                SetTextStyle(*target, *s);
        } else {
            changed.reset(P::TextStyle);
            if (!localWins)
                changed.reset(P::TextStyleButton);
            else
                SetTextStyle(*target, *context.workingTextStyle);
        }
    }

    void ReadPicture(const CCurve& ref)
    {
        const CTextPictureData* d = GetTextPictureData(ref);
        // Stays null in the pass that only looks for changes, and also when the target has no
        // picture data; hence the extra test of t before each write.
        CTextPictureData* t = target ? GetTextPictureData(*target) : nullptr;
        if (!d)
            return;
        if (const PropertyRow* r = Row(P::PictureRotation)) {
            const std::optional<double> v = Number(r->text);
            if (v && Differs(P::PictureRotation, std::fabs(*v * kDegree - d->angle) >= kLengthStep) && t)
                t->angle = *v * kDegree;
        }
        if (const PropertyRow* r = Row(P::PictureMargin)) {
            // The margin must be a whole number from 0 to 100; 101, a negative number or other
            // text leaves it as it is.
            const std::optional<long> v = PropertyEditReadInteger(r->text);
            if (v && *v >= 0 && *v <= kMaxMargin && Differs(P::PictureMargin, *v != d->margin) && t)
                t->margin = static_cast<double>(*v);
        }
        if (const PropertyRow* r = Row(P::PictureScale)) {
            const std::optional<double> v = Number(r->text);
            if (v && Differs(P::PictureScale, std::fabs(*v - d->contentScale) >= kLengthStep) && t)
                t->contentScale = *v;
        }
        if (const PropertyRow* r = Row(P::WhiteBackground);
            r && Differs(P::WhiteBackground, (r->item == 1 ? 1 : 0) != (d->opaque ? 1 : 0)) && t)
            t->opaque = r->item == 1 ? 1 : 0;
    }

    void ReadDimension(const CCurve& ref)
    {
        if (const PropertyRow* r = Row(P::ForcedText);
            r && Differs(P::ForcedText, r->text != GetDimensionTextOverride(ref)))
            SetDimensionTextOverride(*target, r->text);
        if (const PropertyRow* r = Row(P::DimensionStyle)) {
            const std::string chosen = Trimmed(r->text);
            if (Differs(P::DimensionStyle, chosen != GetDimensionStyleName(ref)) && context.curves) {
                // A style picked from the table discards the pending local edit, which the test of
                // the DimensionStyle mark below then keeps from being written over it.
                changed.reset(P::DimensionStyleButton);
                if (const CDimensionStyle* s = context.curves->GetDimensionStyleTable()->FindByName(chosen))
                    SetDimensionStyle(*target, *s);
            }
        }
        if (target && group.changed.test(P::DimensionStyleButton) && !changed.test(P::DimensionStyle) &&
            context.workingDimensionStyle)
            SetDimensionStyle(*target, *context.workingDimensionStyle);
    }
};

bool LayerAcceptsEdits(const CQVKCurves& curves, const CCurve& c)
{
    // An object whose layer index leads to no layer is treated like one on a locked layer.
    const CLayer* layer = curves.GetLayerByIndex(c.layer);
    return layer && !layer->lock;
}

// The changed general properties of the reference copied into the object.
bool CopyGeneralProperties(const CPropertyGroup& group, CCurve& c)
{
    // The values are taken from the reference, not from the rows, so ReadPropertyRows must have
    // run first. Nothing here depends on the kind, which lets it serve the all-objects group and
    // the references of other groups too.
    const CCurve& ref = *group.reference;
    bool any = false;
    if (group.changed.test(P::Layer))
        c.layer = ref.layer, any = true;
    if (group.changed.test(P::Color))
        c.color = ref.color, any = true;
    if (group.changed.test(P::Linetype))
        c.linePattern = ref.linePattern, any = true;
    if (group.changed.test(P::Lineweight))
        c.lineweight = ref.lineweight, any = true;
    if (group.changed.test(P::LinetypeScale))
        c.patternScale = ref.patternScale, any = true;
    return any;
}

bool ApplyKindRules(const CPropertyGroup& group, CCurve& c, const PropertyEditContext& context)
{
    const CCurve& ref = *group.reference;
    const PropertyFlags& ch = group.changed;
    bool any = false;
    const KindPropertyRows rows = GetPropertyGroupRows(group.code);
    switch (rows) {
    case KindPropertyRows::Circle:
        if (ch.test(P::Radius)) {
            const double r = group.editedRadius;
            // The tests combine to a smallest radius of 0.0001, since 0.00005 passes the builder's
            // limit but not the length step; the second test is what rejects negative values. A
            // circle already within 0.0001 of the wanted radius is not rebuilt, and each one keeps
            // its own centre.
            if (std::fabs(r) >= kLengthStep && r >= kMinCircleRadius &&
                std::fabs(r - GetCircleRadius(c)) >= kLengthStep &&
                c.MakeCircleCenterRadius(RowReader::CenterOf(c), r)) {
                c.SetSelected(true, 1);
                any = true;
            }
        }
        break;
    case KindPropertyRows::Point: {
        CPointData* d = c.GetPointData();
        const CPointData* r = ref.GetPointData();
        // Objects without point data are left alone rather than given some.
        if (!d || !r)
            break;
        if (ch.test(P::PointType))
            d->displayMode = r->displayMode, any = true;
        if (ch.test(P::PointSizeType))
            d->displayWord = r->displayWord, any = true;
        if (ch.test(P::PointSize))
            d->size = r->size, any = true;
        if (ch.test(P::PointSymbol))
            d->label = r->label, any = true;
        if (ch.test(P::PointRotation))
            d->value4 = r->value4, any = true;
        if (any)
            c.FreeCache();
        break;
    }
    case KindPropertyRows::Region: {
        // The style goes first because the test below looks at the object's new style: -1 takes
        // fill colour and transparency, any other takes scale and angle. Marks of the other pair
        // are ignored for that object.
        if (ch.test(P::HatchStyle))
            SetHatchStyle(c, GetHatchStyle(ref)), any = true;
        if (GetHatchStyle(c) == -1) {
            if (ch.test(P::FillColor))
                SetFillColor(c, GetFillColor(ref)), any = true;
            if (ch.test(P::FillTransparency))
                SetFillTransparency(c, GetFillTransparency(ref)), any = true;
        } else {
            if (ch.test(P::HatchScale))
                SetHatchScale(c, GetHatchScale(ref)), any = true;
            if (ch.test(P::HatchAngle))
                SetHatchAngle(c, GetHatchAngle(ref)), any = true;
        }
        break;
    }
    case KindPropertyRows::Text:
        // The call stands before the || so that it is not skipped once any is true.
        if (ch.test(P::TextContent))
            any = SetTextContent(c, GetTextContent(ref)) || any;
        if (ch.test(P::TextStyleButton) && context.workingTextStyle)
            SetTextStyle(c, *context.workingTextStyle), any = true;
        if (ch.test(P::TextStyle))
            if (const CTextStyle* s = context.curves ? context.curves->FindTextStyle(GetTextStyleName(ref)) : nullptr)
                SetTextStyle(c, *s), any = true;
        if (any)
            c.FreeCache();
        break;
    case KindPropertyRows::TextPicture: {
        CTextPictureData* d = GetTextPictureData(c);
        const CTextPictureData* r = GetTextPictureData(ref);
        if (!d || !r)
            break;
        if (ch.test(P::PictureRotation))
            d->angle = r->angle, any = true;
        if (ch.test(P::PictureMargin))
            d->margin = r->margin, any = true;
        if (ch.test(P::PictureScale))
            d->contentScale = r->contentScale, any = true;
        if (ch.test(P::WhiteBackground))
            d->opaque = r->opaque, any = true;
        if (ch.test(P::ModifyText))
            d->richText = r->richText, any = true;
        if (any) {
            // The picture's own cache goes first, so that the frame is not updated from a layout
            // of the old values.
            d->FreeCache();
            UpdatePictureFrame(c);
            c.SetSelected(true, 1);
        }
        break;
    }
    case KindPropertyRows::Dimension:
    case KindPropertyRows::ToleranceFrame:
        // One copy serves both marks, because ReadDimension has already put the winning style,
        // from the table or from the working copy, into the reference.
        if (ch.test(P::DimensionStyle) || ch.test(P::DimensionStyleButton))
            if (const CDimensionStyle* s = GetDimensionStyle(ref))
                SetDimensionStyle(c, *s), any = true;
        if (ch.test(P::ForcedText))
            SetDimensionTextOverride(c, GetDimensionTextOverride(ref)), any = true;
        // A new frame is laid out where the object stands, turned as it is.
        if (rows == KindPropertyRows::ToleranceFrame && ch.test(P::ToleranceSettings) && context.workingToleranceFrame)
            if (const CDimensionStyle* s = GetDimensionStyle(ref)) {
                const CDimensionStyle style = *s;
                // Position and angle are read from the object before it is rebuilt, so each frame
                // keeps its own place; only the content and the style are shared.
                MakeTolerance(c, GetToleranceInsertionPoint(c), GetToleranceAngle(c), *context.workingToleranceFrame,
                              style);
                c.SetSelected(true, 1);
                any = true;
            }
        break;
    default: break;
    }
    return any;
}

}  // namespace

std::string PropertyText(int id, const char* fallback)
{
    // An empty string from the table counts as missing, so the built-in English text is used
    // instead.
    std::string t = GetStringText(id);
    return t.empty() ? std::string(fallback) : t;
}

std::string FillFirstArgument(std::string text, const std::string& argument)
{
    // Only the first marker is replaced, and the inserted text is not searched again, so a style
    // name that itself contains %1 stays as it is.
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

CPropertyGroup::CPropertyGroup()
{
    // A single object agrees with itself, so every property starts as common; CompareWithGroup
    // only ever clears these bits.
    same.set();
}

CPropertyGroup::~CPropertyGroup() = default;

// Kinds whose facts name the same property group are edited together; a kind without such an entry
// forms a group under its own number. BuildPropertyGroups leaves out objects that yield -1.
int GetPropertyGroupCode(const CCurve& c)
{
    if (c.kind <= CurveKind::Empty)
        return -1;
    return GetKindOps(c.kind).Facts().propertyGroup.value_or(c.kind);
}

std::string GetPropertyGroupName(int code, int16_t kind)
{
    if (code == kAllObjectsGroup)
        return PropertyText(63926, "All selected objects");
    if (code == CurveKind::Tolerance) {
        const std::string t = PropertyText(33987, "Tolerance");
        // The string can hold two parts separated by a line break, and the name is what follows
        // the first one: "Insert a frame\nTolerance" gives "Tolerance". Without a break the whole
        // text is used.
        const auto nl = t.find('\n');
        return nl == std::string::npos ? t : t.substr(nl + 1);
    }
    std::string name = GetKindName(static_cast<int16_t>(code));
    if (kind == CurveKind::TextPicture)
        name += " RTF";
    return name;
}

std::string GetPropertyGroupKindName(int code)
{
    if (code == kAllObjectsGroup)
        return PropertyText(63926, "All selected objects");
    if (code < 0)
        return "Undefined";
    return GetKindName(static_cast<int16_t>(code));
}

KindPropertyRows GetPropertyGroupRows(int code)
{
    // These codes are no curve kinds and must not reach GetKindOps. None leaves such a group with
    // just the general properties.
    if (code < 0 || code == kAllObjectsGroup)
        return KindPropertyRows::None;
    return GetKindOps(static_cast<int16_t>(code)).Facts().propertyRows;
}

PropertyFlags InitShownProperties(int code)
{
    PropertyFlags f;
    // Depends on the general properties being numbered without gaps from Layer to LinetypeScale;
    // an index inserted between them would be shown for every group that does not remove it.
    for (int i = P::Layer; i <= P::LinetypeScale; ++i)
        f.set(static_cast<std::size_t>(i));
    const auto add = [&f](std::initializer_list<int> list) {
        for (int i : list)
            f.set(static_cast<std::size_t>(i));
    };
    switch (GetPropertyGroupRows(code)) {
    case KindPropertyRows::Circle: add({P::Radius}); break;
    case KindPropertyRows::Point:
        add({P::PointType, P::PointSizeType, P::PointSize, P::PointSymbol, P::PointRotation});
        break;
    case KindPropertyRows::Region:
        add({P::HatchStyle, P::HatchScale, P::HatchAngle, P::FillColor, P::FillTransparency});
        break;
    case KindPropertyRows::Text:
        // Of the general properties, text keeps layer and colour, while a text picture below keeps
        // the layer alone.
        f.reset(P::Linetype).reset(P::Lineweight).reset(P::LinetypeScale);
        add({P::TextStyle, P::TextStyleButton, P::TextContent});
        break;
    case KindPropertyRows::TextPicture:
        f.reset(P::Color).reset(P::Linetype).reset(P::Lineweight).reset(P::LinetypeScale);
        add({P::PictureRotation, P::PictureMargin, P::PictureScale, P::WhiteBackground, P::ModifyText});
        break;
    case KindPropertyRows::Dimension: add({P::DimensionStyle, P::DimensionStyleButton}); break;
    case KindPropertyRows::ToleranceFrame:
        add({P::DimensionStyle, P::DimensionStyleButton, P::ToleranceSettings});
        break;
    default: break;
    }
    return f;
}

double GetCircleRadius(CCurve& c)
{
    // Stays 0 for anything that is not a circle, so BuildPropertyGroups can call this for each new
    // group without checking its kind.
    double r = 0.0;
    if (c.kind == CurveKind::Circle && c.GetPath(1))
        path_arc_radius(c.GetPath(1), &r);
    return r;
}

CPoint2D GetCircleCentre(CCurve& c)
{
    PathPoint centre{};
    if (c.kind == CurveKind::Circle && c.GetPath(1) && path_arc_centre(c.GetPath(1), &centre))
        return CPoint2D(centre.x, centre.y);
    return CPoint2D();
}

void CompareWithGroup(CPropertyGroup& group, CCurve& other)
{
    CCurve& ref = *group.reference;
    // One differing object is enough to clear a bit, and no later object sets it again, so the
    // order of comparison does not matter. Properties the group does not show keep their bit.
    const auto differs = [&group](int index, bool d) {
        if (d && group.shown.test(static_cast<std::size_t>(index)))
            group.same.reset(static_cast<std::size_t>(index));
    };
    differs(P::Layer, ref.layer != other.layer);
    differs(P::Color, ref.color != other.color);
    differs(P::Linetype, ref.linePattern != other.linePattern);
    differs(P::Lineweight, ref.lineweight != other.lineweight);
    differs(P::LinetypeScale, std::fabs(ref.patternScale - other.patternScale) >= kScaleStep);
    if (group.shown.test(P::PointType)) {
        const CPointData* a = ref.GetPointData();
        const CPointData* b = other.GetPointData();
        // A missing record is compared as a default one, so an object without point data still
        // agrees with one that holds just the defaults.
        const CPointData none;
        const CPointData& x = a ? *a : none;
        const CPointData& y = b ? *b : none;
        differs(P::PointType, x.displayMode != y.displayMode);
        differs(P::PointSizeType, x.displayWord != y.displayWord);
        differs(P::PointSize, std::fabs(x.size - y.size) >= kSizeStep);
        differs(P::PointSymbol, x.label != y.label);
        differs(P::PointRotation, std::fabs(PointRotation(ref) - PointRotation(other)) >= kRotationStep);
    }
    if (group.shown.test(P::TextStyle)) {
        differs(P::TextStyle, GetTextStyleName(ref) != GetTextStyleName(other));
        const CTextStyle* a = GetTextStyleRef(ref);
        const CTextStyle* b = GetTextStyleRef(other);
        // A missing style on either side counts as a difference, even when both are missing.
        differs(P::TextStyleButton, !a || !b || !a->IsEqual(*b));
        differs(P::TextContent, GetTextContent(ref) != GetTextContent(other));
    }
    if (group.shown.test(P::HatchStyle)) {
        differs(P::HatchStyle, GetHatchStyle(ref) != GetHatchStyle(other));
        differs(P::HatchScale, GetHatchScale(ref) != GetHatchScale(other));
        differs(P::HatchAngle, GetHatchAngle(ref) != GetHatchAngle(other));
        differs(P::FillColor, GetFillColor(ref) != GetFillColor(other));
        differs(P::FillTransparency, GetFillTransparency(ref) != GetFillTransparency(other));
    }
    // Compared with the radius remembered in the group, which therefore has to be refreshed
    // whenever the reference circle changes; ApplyPropertiesToSelection does so at its end.
    if (group.shown.test(P::Radius))
        differs(P::Radius, std::fabs(GetCircleRadius(other) - group.radius) >= kLengthStep);
    if (group.shown.test(P::PictureRotation)) {
        const CTextPictureData* a = GetTextPictureData(ref);
        const CTextPictureData* b = GetTextPictureData(other);
        if (a && b) {
            differs(P::PictureRotation, std::fabs(a->angle - b->angle) >= kLengthStep);
            differs(P::PictureMargin, a->margin != b->margin);
            differs(P::PictureScale, a->contentScale != b->contentScale);
            differs(P::WhiteBackground, (a->opaque != 0) != (b->opaque != 0));
        }
    }
    if (group.shown.test(P::DimensionStyle)) {
        differs(P::DimensionStyle, GetDimensionStyleName(ref) != GetDimensionStyleName(other));
        const CDimensionStyle* a = GetDimensionStyle(ref);
        const CDimensionStyle* b = GetDimensionStyle(other);
        differs(P::DimensionStyleButton, !a || !b || !a->IsEqual(*b));
    }
}

PropertyGroupList BuildPropertyGroups(CQVKCurves& curves)
{
    PropertyGroupList groups;
    const int selected = curves.CountSelected();
    if (selected == 0)
        return groups;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (!c || !c->IsSelected() || c->IsErased())
            continue;
        const int code = GetPropertyGroupCode(*c);
        if (code < 0)
            continue;
        // Groups appear in the order in which their first object is met, and that object becomes
        // the reference for those that follow.
        const auto it = std::find_if(groups.begin(), groups.end(), [code](const auto& g) { return g->code == code; });
        if (it != groups.end()) {
            CPropertyGroup& g = **it;
            ++g.count;
            CompareWithGroup(g, *c);
            g.measureSum += GetMeasure(*c);
            g.areaSum += GetArea(*c);
            continue;
        }
        auto g = std::make_unique<CPropertyGroup>();
        // A separate copy, owned by the group, so that rows can be written into it before a single
        // object of the drawing is touched.
        g->reference = std::make_unique<CCurve>(c->id);
        g->reference->Copy(*c);
        g->count = 1;
        g->code = code;
        g->shown = InitShownProperties(code);
        g->radius = GetCircleRadius(*c);
        g->firstMeasure = g->measureSum = GetMeasure(*c);
        g->firstArea = g->areaSum = GetArea(*c);
        groups.push_back(std::move(g));
    }
    // Added only when there are at least two kinds; with one kind its own group already covers the
    // selection. It goes to the end of the list, so the first entry is a kind group in either
    // case.
    if (groups.size() != 1 && !groups.empty()) {
        auto all = std::make_unique<CPropertyGroup>();
        all->reference = std::make_unique<CCurve>(groups.front()->reference->id);
        all->reference->Copy(*groups.front()->reference);
        all->code = kAllObjectsGroup;
        all->count = selected;
        all->shown = InitShownProperties(kAllObjectsGroup);
        // Every object takes part, so that a shared value is never shown for
        // objects that differ.
        for (int i = 0; i < curves.GetSize(); ++i)
            if (CCurve* c = curves.GetAt(i); c && c->IsSelected() && !c->IsErased() && GetPropertyGroupCode(*c) >= 0)
                CompareWithGroup(*all, *c);
        groups.push_back(std::move(all));
    }
    return groups;
}

bool HasPendingPropertyEdits(const CPropertyGroup& group, const PropertyRows& rows, const PropertyEditContext& context)
{
    // Without a target the reader only collects marks: it writes nothing and asks nothing, so this
    // may be called freely while the user is still editing.
    RowReader reader{group, rows, context};
    reader.Read();
    return reader.changed.any() || (group.changed & ButtonProperties()).any();
}

bool ReadPropertyRows(CPropertyGroup& group, const PropertyRows& rows, const PropertyEditContext& context)
{
    // What the rows say now decides; only the buttons' marks carry over.
    RowReader reader{group, rows, context, group.reference.get()};
    // The marks must be in place before Read, because ReadText and ReadDimension withdraw them
    // when a table style wins. Marks of ordinary rows are deliberately not carried over: a value
    // typed back to its original no longer counts as changed.
    reader.changed = group.changed & ButtonProperties();
    reader.Read();
    group.changed = reader.changed;
    group.editedRadius = reader.editedRadius;
    return group.changed.any();
}

// Reads the rows into the reference of the shown group, copies the marked values to each selected
// object that belongs to it, and then brings the groups up to date without rebuilding them. True
// when at least one object was written to; a missing collection returns false before the rows are
// read.
bool ApplyPropertiesToSelection(PropertyGroupList& groups, CPropertyGroup& shown, const PropertyRows& rows,
                                const PropertyEditContext& context)
{
    if (!context.curves)
        return false;
    CQVKCurves& curves = *context.curves;
    ReadPropertyRows(shown, rows, context);
    const bool kindRules = shown.code != kAllObjectsGroup;
    // Edits such as a new radius alter length and area, so the sums start again from zero and are
    // gathered after each object has been changed.
    if (kindRules)
        shown.measureSum = shown.areaSum = 0.0;
    bool anyChanged = false;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        // The lock is judged by the layer the object is on now, before a changed Layer property
        // moves it.
        if (!c || !c->IsSelected() || c->IsErased() || !LayerAcceptsEdits(curves, *c))
            continue;
        if (kindRules && GetPropertyGroupCode(*c) != shown.code)
            continue;
        bool changed = CopyGeneralProperties(shown, *c);
        if (kindRules) {
            // The call comes first in the expression, as || would otherwise skip the kind's own
            // properties whenever a general one had changed.
            changed = ApplyKindRules(shown, *c, context) || changed;
            shown.measureSum += GetMeasure(*c);
            shown.areaSum += GetArea(*c);
        }
        if (changed) {
            c->FreeCache();
            c->SetGeometryChanged(true);
            anyChanged = true;
        }
    }
    CPropertyGroup* all = nullptr;
    for (auto& g : groups)
        if (g->code == kAllObjectsGroup)
            all = g.get();
    if (shown.code == kAllObjectsGroup) {
        // An edit through the all-objects group also reaches the references of the kind groups, so
        // that they show the new general values when the user switches to them.
        for (auto& g : groups)
            if (g.get() != &shown)
                CopyGeneralProperties(shown, *g->reference);
    } else if (all) {
        // An edit to one kind may have made the kinds agree or differ. The bits are all set first
        // because the comparison can only clear them, and the references stand in for their
        // groups.
        all->same.set();
        for (auto& g : groups)
            if (g.get() != all)
                CompareWithGroup(*all, *g->reference);
    }
    // Later comparisons and RowReader go by this stored radius, so it has to follow the reference
    // that ReadPropertyRows may just have rebuilt.
    if (shown.code == CurveKind::Circle)
        shown.radius = GetCircleRadius(*shown.reference);
    // A property just applied now counts as common, so the next read compares its row with the
    // reference instead of taking it as changed in any case. This must run before the marks are
    // cleared below.
    for (int i = 0; i < PropertyIndex::Count; ++i)
        if (shown.changed.test(static_cast<std::size_t>(i)) && shown.shown.test(static_cast<std::size_t>(i)))
            shown.same.set(static_cast<std::size_t>(i));
    // Clears the button marks as well; otherwise the next apply would write the same working style
    // or frame again.
    shown.changed.reset();
    return anyChanged;
}

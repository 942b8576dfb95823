#pragma once
// What the dimension family shares: the common record of the measuring kinds
// (linear, arc length, ordinate, angular, radial), the base every record of the
// family derives from (tolerance frames and leaders too), the style accessors,
// the entry points that pick a kind's own routine, the dimension text block,
// the text box, the anchor points of associated dimensions and the change
// record their follow operations receive.
//
// Each kind's record answers through the virtual operations of
// CDimensionFamilyRecord; callers that do not know the kind use the free
// functions below.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/entities/CKindRecord.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/DimChangeRecord.h"
#include "core/model/styles/DimensionTextFormat.h"
#include "core/model/styles/CDimensionStyle.h"
#include "platform/gdi/RenderDevice.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CCurve;
class CLinePattern;
#include "core/geometry/CPointList.h"
class CQVKCurves;
class CTransform2D;
struct CDrawContext;

// Points closer than this in |dx| + |dy| are one point for dimensions.
inline constexpr double kDimPointTolerance = 1e-7;
inline constexpr double kHalfPi = 1.570796326794897;

// The two arrowheads a dimension exports; kind -1 means none.
struct DimensionArrowheads {
    int kind1 = -1;
    double size1 = 0.0;
    CPoint2D tip1;
    double angle1 = 0.0;
    int kind2 = -1;
    double size2 = 0.0;
    CPoint2D tip2;
    double angle2 = 0.0;
};

// Where a dimension end sits: the entity id (0 none) and its anchor index.
struct DimAnchor {
    int32_t id = 0;
    int32_t index = 0;
};

// The base record of kinds 17 to 23: the private style and the generated
// texts, and the operations each kind answers for itself.
class CDimensionFamilyRecord : public CKindRecord {
public:
    CDimensionFamilyRecord();
    ~CDimensionFamilyRecord() override;
    // A copy takes the style and its own copy of the generated texts.
    CDimensionFamilyRecord(const CDimensionFamilyRecord& source);
    CDimensionFamilyRecord& operator=(const CDimensionFamilyRecord& source);

    // Lays the entity out again from its record (after a style change, a
    // transform, a read).
    virtual void Layout(CCurve& self) { (void)self; }
    // Whether a target entity can carry a dimension of this record's kind.
    virtual bool CanTake(CCurve& target, int segment) const
    {
        (void)target;
        (void)segment;
        return false;
    }
    // The anchor index of the point on the target in this kind's anchor table.
    virtual std::optional<int> FindAnchorIndex(CCurve& target, const CPoint2D& point) const
    {
        (void)target;
        (void)point;
        return std::nullopt;
    }
    // The nearest anchor of the target and its point.
    virtual std::optional<std::pair<int, CPoint2D>> FindNearestAnchor(CCurve& target, const CPoint2D& point) const
    {
        (void)target;
        (void)point;
        return std::nullopt;
    }
    virtual void Follow(CCurve& self, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
    {
        (void)self, (void)curves, (void)onlyIfChanged, (void)change;
    }
    virtual void Reassociate(CCurve& self, CQVKCurves& curves, bool onlyIfChanged)
    {
        (void)self, (void)curves, (void)onlyIfChanged;
    }
    virtual void SetFirstAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index)
    {
        (void)self, (void)point, (void)id, (void)index;
    }
    virtual void SetSecondAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index)
    {
        (void)self, (void)point, (void)id, (void)index;
    }
    virtual int Reattach(CCurve& self, CCurve& target, int segment)
    {
        (void)self, (void)target, (void)segment;
        return 0;
    }
    virtual std::optional<CPoint2D> FirstPoint(const CCurve& self) const
    {
        (void)self;
        return std::nullopt;
    }
    virtual std::optional<CPoint2D> SecondPoint(const CCurve& self) const
    {
        (void)self;
        return std::nullopt;
    }
    virtual void GetArrowheads(const CCurve& self, DimensionArrowheads& out) const { (void)self, (void)out; }

    // Whole-entity transforms of the record (the entity's paths are the
    // record's to rebuild); each ends laid out again.
    virtual void Move(CCurve& self, double dx, double dy) { (void)self, (void)dx, (void)dy; }
    virtual void Rotate(CCurve& self, const CPoint2D& centre, double angle) { (void)self, (void)centre, (void)angle; }
    virtual void Scale(CCurve& self, const CPoint2D& centre, double factor) { (void)self, (void)centre, (void)factor; }
    virtual void Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b) { (void)self, (void)a, (void)b; }
    virtual void ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
    {
        (void)self, (void)centre, (void)sx, (void)sy;
    }
    virtual void Slant(CCurve& self, const CTransform2D& transform) { (void)self, (void)transform; }
    // First-family grips, and the move of one.
    virtual void GripPoints(CCurve& self, CPointList& list) { (void)self, (void)list; }
    virtual void MoveGrip(CCurve& self, double x, double y, int index) { (void)self, (void)x, (void)y, (void)index; }
    // Second-family grips (handles), and the move of one; the move gives the
    // fixed point of the edit when the kind has one.
    virtual void SecondaryGripPoints(CCurve& self, CPointList& list) { (void)self, (void)list; }
    virtual std::optional<CPoint2D> MoveSecondaryGrip(CCurve& self, double x, double y, int index)
    {
        (void)self, (void)x, (void)y, (void)index;
        return std::nullopt;
    }

    // The associations of the record (ids and indexes), cleared by the
    // transforms of the dimension alone and put back by the follow.
    virtual std::array<DimAnchor, 2> GetAnchors() const { return {}; }
    virtual void SetAnchors(const std::array<DimAnchor, 2>& anchors) { (void)anchors; }

    CDimensionStyle Style;
    std::unique_ptr<CQVKCurves> GeneratedTexts;

private:
    void CopyFamily(const CDimensionFamilyRecord& source);
};

// A drawing cache a record owns. Caches are never copied: a copy of the
// record starts without one and builds its own on first use.
template <class T>
class RecordCache : public std::unique_ptr<T> {
public:
    RecordCache() = default;
    RecordCache(std::unique_ptr<T> cache) noexcept : std::unique_ptr<T>(std::move(cache)) {}
    RecordCache(const RecordCache&) noexcept : std::unique_ptr<T>() {}
    RecordCache& operator=(const RecordCache& source) noexcept
    {
        if (this != &source)
            this->reset();
        return *this;
    }
    RecordCache(RecordCache&&) noexcept = default;
    RecordCache& operator=(RecordCache&&) noexcept = default;
    RecordCache& operator=(std::unique_ptr<T> cache) noexcept
    {
        std::unique_ptr<T>::operator=(std::move(cache));
        return *this;
    }
    ~RecordCache() = default;
};

// The free routines a kind's record answers through, named once per kind
// beside their declarations: draw and layout always; follow, reassociate,
// reattach, first and second point where the kind has them; and the
// association fields (id and index, one pair per end) where it keeps any.
template <class Record>
struct DimKindRoutines;

// What every record of the family repeats: the clone, as a copy of the
// record (the kinds' copies are the members' own), and the operations that
// only hand the entity on to the kind's routines. A routine the kind does not
// name leaves the base's answer.
template <class Derived, class Base>
class CDimensionKindRecord : public Base {
    using Routines = DimKindRoutines<Derived>;

public:
    std::unique_ptr<CKindRecord> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool Draw(CCurve& owner, CDrawContext& dc) override { return Routines::draw(owner, dc) != 0; }
    void Layout(CCurve& self) override { Routines::layout(self); }
    void Follow(CCurve& self, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change) override
    {
        if constexpr (requires { Routines::follow; })
            Routines::follow(self, curves, onlyIfChanged, change);
        else
            Base::Follow(self, curves, onlyIfChanged, change);
    }
    void Reassociate(CCurve& self, CQVKCurves& curves, bool onlyIfChanged) override
    {
        if constexpr (requires { Routines::reassociate; })
            Routines::reassociate(self, curves, onlyIfChanged);
        else
            Base::Reassociate(self, curves, onlyIfChanged);
    }
    int Reattach(CCurve& self, CCurve& target, int segment) override
    {
        if constexpr (requires { Routines::reattach; })
            return Routines::reattach(self, target, segment);
        else
            return Base::Reattach(self, target, segment);
    }
    std::optional<CPoint2D> FirstPoint(const CCurve& self) const override
    {
        if constexpr (requires { Routines::firstPoint; })
            return Routines::firstPoint(self);
        else
            return Base::FirstPoint(self);
    }
    std::optional<CPoint2D> SecondPoint(const CCurve& self) const override
    {
        if constexpr (requires { Routines::secondPoint; })
            return Routines::secondPoint(self);
        else
            return Base::SecondPoint(self);
    }
    std::array<DimAnchor, 2> GetAnchors() const override
    {
        if constexpr (requires { Routines::anchorIds; }) {
            const auto& record = static_cast<const Derived&>(*this);
            std::array<DimAnchor, 2> anchors{};
            for (std::size_t i = 0; i < Routines::anchorIds.size(); ++i)
                anchors[i] = DimAnchor{record.*Routines::anchorIds[i], record.*Routines::anchorIndexes[i]};
            return anchors;
        } else {
            return Base::GetAnchors();
        }
    }
    void SetAnchors(const std::array<DimAnchor, 2>& anchors) override
    {
        if constexpr (requires { Routines::anchorIds; }) {
            auto& record = static_cast<Derived&>(*this);
            for (std::size_t i = 0; i < Routines::anchorIds.size(); ++i) {
                record.*Routines::anchorIds[i] = anchors[i].id;
                record.*Routines::anchorIndexes[i] = anchors[i].index;
            }
        } else {
            Base::SetAnchors(anchors);
        }
    }
};

// The common record of the measuring kinds 17 to 21.
class CDimensionData : public CDimensionFamilyRecord {
public:
    CDimensionData() = default;
    // A copy lays its text box out again.
    CDimensionData(const CDimensionData& source);
    CDimensionData& operator=(const CDimensionData& source);

    void FreeCache() override { TextBoxPath.reset(); }
    // The measured value is an angle (the text is formatted as one).
    virtual bool IsAngular() const { return false; }
    // The centre a pick near which selects the dimension (the kinds that
    // measure round geometry keep one); none for the others.
    virtual std::optional<CPoint2D> PickCentre() const { return std::nullopt; }
    // Recomputes Measure from the definition geometry.
    virtual void UpdateMeasure(const CCurve& self) { (void)self; }
    // The text box around the text block, from the given metrics or measured
    // here; null for an entity of another kind.
    virtual PathObjPtr BuildTextBox(CCurve& self, const DimensionTextSizes* sizes);
    // The text-angle handle: the text position plus, along the text angle,
    // half the text box's first side (without a box a fifth of the value).
    virtual CPoint2D TextAngleHandle() const;
    // Handle 0 turns the text; the kinds add their own handles after it.
    void SecondaryGripPoints(CCurve& self, CPointList& list) override;
    std::optional<CPoint2D> MoveSecondaryGrip(CCurve& self, double x, double y, int index) override;
    // The text box (a temporary one when none is built).
    std::optional<CRect2D> ShownExtents(CCurve& self) override;
    // Builds the text box, texts and line pieces once; true when usable.
    virtual bool BuildCache(CCurve& self, CDrawContext* dc)
    {
        (void)self, (void)dc;
        return false;
    }

    std::string Text;
    double Measure = 0.0;
    double TextAngle = 0.0;
    uint8_t TextAngleSet = 0;
    CPoint2D TextPos;
    // The user placed the text (kinds that place it themselves otherwise).
    uint8_t TextPlacedByUser = 0;
    PathObjPtr TextBoxPath;

    // The end of the stream of the kinds that keep a placed text: text angle
    // switch and angle, placed-by-user byte, text position, text and style.
    void WritePlacedText(CMemFile& file) const;
    // False on a short stream; values that are no numbers are read as 0.
    bool ReadPlacedText(CMemFile& file);

protected:
    // Measures the texts of Text and Measure with the record's style.
    DimensionTextSizes MeasureOwnTexts() const;
};

// --- records --------------------------------------------------------------------------------

CDimensionFamilyRecord* GetDimensionRecord(const CCurve& c);
CDimensionData* GetDimensionData(const CCurve& c);
// A fresh point as records hold them (flag 1, the integer members -1 and 0).
CPoint2D DimPoint(double x = 0.0, double y = 0.0);
// |dx| + |dy| between two points.
double ManhattanDistance(const CPoint2D& a, const CPoint2D& b);

// --- style accessors --------------------------------------------------------------------------

bool IsDimension(const CCurve& c);
CDimensionStyle* GetDimensionStyle(const CCurve& c);
std::string GetDimensionStyleName(const CCurve& c);
// Every generated text (and a leader's tolerance frame) takes the style's text
// colour, the entity's own colour word when that is -2.
void RecolourDimensionTexts(CCurve& c);
// The measured value of kinds 17-21 (angular set for kind 20), else 0.
double GetDimensionMeasurement(const CCurve& c, bool& angular);
std::string GetDimensionTextOverride(const CCurve& c);
void SetDimensionTextOverride(CCurve& c, const std::string& text);
// Colour index and pattern (null: continuous or unknown) of the dimension
// line; false when the entity has no style.
bool GetDimensionLineStyle(const CCurve& c, CDrawContext& dc, int16_t& colour, const CLinePattern*& pattern);
bool GetExtensionLineStyle(const CCurve& c, CDrawContext& dc, int16_t& colour, const CLinePattern*& pattern1,
                           const CLinePattern*& pattern2);
// Draws the generated entities with the style's text fill behind them.
void DrawDimensionGenerated(CCurve& c, CDrawContext& dc);

// --- dispatch by kind --------------------------------------------------------------------------

// Copies the style into the record's own and lays the entity out again.
void SetDimensionStyle(CCurve& c, const CDimensionStyle& style);
DimensionArrowheads GetDimensionArrowheads(const CCurve& c);
bool CanTakeDimension(int16_t kind, CCurve& target, int segment);
// The anchor index of the point on the target in the table of the kind
// (0 when the kind has none or the point is no anchor).
int FindAnchorIndexForKind(CCurve& target, const CPoint2D& point, int16_t kind);
void FollowDimAnchors(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);
void ReassociateDimension(CCurve& c, CQVKCurves& curves, bool onlyIfChanged);
// The nearest anchor of the target in the table of the dimension's kind: 0
// for a kind without one, -1 when the target has none.
int FindNearestAnchor(const CCurve& c, CCurve& target, const CPoint2D& point, CPoint2D* anchor = nullptr);
void SetFirstAnchorPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index);
void SetSecondAnchorPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index);
int ReattachDimension(CCurve& c, CCurve& target, int segment);
CPoint2D GetDimensionFirstPoint(const CCurve& c);
CPoint2D GetDimensionSecondPoint(const CCurve& c);

// --- shared layout ----------------------------------------------------------------------------

// The entity becomes a closed polyline of five vertices around the centre,
// rotated about it by the angle.
void MakeRotatedRectangle(CCurve& c, const CPoint2D& centre, double halfWidth, double halfHeight, double angle);
// The same rectangle as a path.
PathObjPtr MakeRotatedRectanglePath(const CPoint2D& centre, double halfWidth, double halfHeight, double angle);
// The eight texts and their metrics for the style (length formats when
// linear, the angle format otherwise).
DimensionTextSizes MeasureDimensionTexts(const CDimensionStyle& style, const std::string& text, double value,
                                         bool linear);
// The text box of a dimension: half sizes gap x scale + W8/2 and gap x
// scale + H8/2 around the centre, turned by the angle.
PathObjPtr MakeDimensionTextBox(const CDimensionStyle& style, const DimensionTextSizes& sizes, const CPoint2D& centre,
                                double angle);
// Empties the record's generated texts and lays the dimension text block out
// at the centre with the angle, then re-colours the texts.
void BuildDimensionTextBlock(CCurve& c, CDimensionData& d, const CPoint2D& centre, double angle,
                             const DimensionTextSizes& sizes, bool linear);
// The scale line patterns of the generated lines run at.
double DimensionPatternScale(const CCurve& c, CDrawContext* dc, const CLinePattern* dimLinePattern);
// Colours and patterns of a dimension's lines and extension lines for a pass
// (layer colours resolved through the context when there is one), and the
// pattern scale of its lines.
struct DimensionLineStyles {
    int16_t dimColour = 7;
    int16_t extColour = 7;
    const CLinePattern* dimPattern = nullptr;
    const CLinePattern* ext1 = nullptr;
    const CLinePattern* ext2 = nullptr;
    double patternScale = 1.0;
};
DimensionLineStyles ResolveDimensionLineStyles(const CCurve& c, CDrawContext* dc, const CDimensionStyle& style);
// The colour the arrowheads are filled with: the colour index through the
// context's palette (the default palette without one).
ColorRef DimensionArrowColour(CDrawContext& dc, int16_t colour);
// The colour index as the primitive list draws it: a by-entity or by-layer
// word resolved for the entity.
int16_t ResolveDimensionColour(const CCurve& c, CDrawContext* dc, int16_t styleColour, bool resolveByLayer);

// Whether a pick at (x, y) within tol hits the dimension off its own path:
// near its kept centre, inside its text box, or on the box when it is drawn.
bool PickDimension(CCurve& c, double x, double y, double tol);

// Brings the angle into [lo, hi] in steps of the range width.
double NormalizedInRange(double angle, double lo, double hi);

// Runs what a change record asks (mirror, move, rotate, scale) on the whole
// dimension and puts its associations back; false for code 0 (the kind
// reads its anchors itself) and unknown codes.
bool ApplyDimChange(CCurve& c, const CDimChangeRecord& change);

// The common start of a follow on the entity of the first association: a
// missing entity clears the associations, only-if-changed waits for the
// entity's changed flag, a change record transforms the whole dimension.
// The entity when the kind must read its anchors again itself, else null.
CCurve* StartDimFollow(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);

// --- anchors of associated dimensions -------------------------------------------------------

// Lines, arcs, circles, polylines, ellipses, elliptical arcs and regions.
bool IsDimensionable(const CCurve& target);
// The linear anchor table of the target (ordinate: its own table).
int GetDimAnchorCount(CCurve& target, bool ordinate = false);
std::optional<CPoint2D> GetDimAnchorPoint(CCurve& target, int index, bool ordinate = false);
// The first anchor within kDimPointTolerance (Manhattan) of the point; the
// point must lie in the target's extents (arcs and elliptical arcs excepted).
std::optional<int> FindDimAnchorIndex(CCurve& target, const CPoint2D& point, bool ordinate = false);
// The anchor nearest the point (the first on ties) and its point.
std::optional<std::pair<int, CPoint2D>> FindNearestDimAnchor(CCurve& target, const CPoint2D& point,
                                                             bool ordinate = false);
// Whether an entity of the collection is one whose anchors are searched: live,
// on a selectable layer, passing the collection's filter.
bool IsAnchorCandidate(const CQVKCurves& curves, CCurve& e);

// --- helpers of the kinds' layouts and drawings -------------------------------------------------

// Where two entities meet (drawn paths), in the order of the intersection service.
CPointList DimIntersections(CCurve& a, CCurve& b);
// The unit vector from a to b; (0, 0) when they coincide.
CPoint2D DimUnit(const CPoint2D& a, const CPoint2D& b);
CPoint2D DimMidpoint(const CPoint2D& a, const CPoint2D& b);
double DimDistance(const CPoint2D& a, const CPoint2D& b);

// The drawing state of one dimension: the preview pen of a selected entity,
// the entity colour for primitives without one, the pen width forced for
// extension and dimension lines; everything is put back when it ends.
class DimensionDrawScope {
public:
    DimensionDrawScope(CCurve& c, CDrawContext& dc);
    ~DimensionDrawScope();
    DimensionDrawScope(const DimensionDrawScope&) = delete;
    DimensionDrawScope& operator=(const DimensionDrawScope&) = delete;
    // Draws the list with the lineweight forced (unless negative or the
    // context forces one already).
    void DrawPrimitives(CPrimitiveList* list, int16_t lineweight);
    // The definition point as a dot of the current pen.
    void DrawDot(const CPoint2D& point);
    // The text box, when the style draws it.
    void DrawTextFrame(const PathObj* box);
    // The fill colour of the arrowheads: the dimension-line colour.
    ColorRef ArrowColour();

private:
    CCurve& m_curve;
    CDrawContext& m_dc;
    bool m_preview;
    int32_t m_lineweight;
    bool m_colourOn;
    ColorRef m_colour;
};

// A point of a record stream: x and y, nothing else of it.
void WriteDimPoint(CMemFile& file, const CPoint2D& p);
// Values that are no numbers (a damaged file) are read as 0.
CPoint2D ReadDimPoint(CMemFile& file);
double ReadDimDouble(CMemFile& file);
// Every change of a dimension ends so: geometry changed, caches dropped.
void FinishDimensionChange(CCurve& c);
// Draws the entity's own path as a polyline of its colour and pattern.
void DrawDimensionPath(CCurve& c, CDrawContext& dc);
// The point at the distance from p in the direction of the angle.
CPoint2D DimPolar(const CPoint2D& p, double angle, double distance);

#pragma once
// An entity's cached display list: the lines, arcs, circles, flood fills, pen
// changes and single characters its appearance breaks into when it cannot be
// drawn from its path directly (patterned lines, symbols, point markers, hatch
// lines, curved texts, pieces of dimensions). Coordinates are floats relative
// to the first point added, so a list stays small; it is built once and
// replayed on every pass until an edit drops it.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"

#include <cstdint>
#include <string>
#include <vector>

struct CDrawContext;
struct CViewMapping;
struct PathObj;
class IRenderDevice;
class CCurve;
class CQVKCurves;
class CLinePattern;
class CTextStyle;

enum class PrimitiveType : uint8_t {
    Line = 0,
    LineTo = 1,
    Arc = 2,
    Circle = 3,
    BoundaryLine = 4,
    BoundaryArc = 5,
    Fill = 6,
    Pen = 7,
};
// Types from this value up are characters whose code is the type.
inline constexpr uint8_t kFirstCharacterType = 8;
// A primitive that has not been given a type: drawn as nothing.
inline constexpr uint8_t kUnsetPrimitiveType = 255;
// Colour index of a primitive that selects no pen at all.
inline constexpr int16_t kNoPenColor = -99;

// One element. f1..f5 by type: line (start, end), line to (-, end), arc
// (centre, start angle and signed sweep, radius), circle (centre, -, radius),
// fill (seed, width and height of the area, -), pen (-, -, width in 0.01 mm,
// negative: the entity's), character (position, -, angle).
struct CDrawPrimitive {
    uint8_t type = kUnsetPrimitiveType;
    int16_t color = -1;  // palette index; negative: the context's primitive colour
    float f1 = 0.0f;
    float f2 = 0.0f;
    float f3 = 0.0f;
    float f4 = 0.0f;
    float f5 = 0.0f;

    bool IsCharacter() const { return type >= kFirstCharacterType && type != kUnsetPrimitiveType; }
    // 1, or 0 when it collapsed to a single pixel (later fills then stay off).
    int Draw(CDrawContext& dc, const CCurve* entity, const CPoint2D& origin) const;
};

// Where a list's DXF output goes: one entity per call in drawing units, the
// colour and width calls applying to the entities after them.
class IDxfPrimitiveSink {
public:
    virtual ~IDxfPrimitiveSink() = default;
    virtual void SetColor(int index) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void AddLine(double x1, double y1, double x2, double y2) = 0;
    // Angles in degrees, counter-clockwise from start to end.
    virtual void AddArc(double cx, double cy, double radius, double startDeg, double endDeg) = 0;
    virtual void AddCircle(double cx, double cy, double radius) = 0;
    virtual void AddText(const std::string& text, double x, double y, double height, double rotationDeg,
                         double widthFactor) = 0;
    // A filled four-cornered area, corners in DXF order.
    virtual void AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) = 0;
};

class CPrimitiveList {
public:
    // Red of 0 ... is drawn as 1 on boundaries: a fill floods up to exactly the
    // boundary's colour and must not stop at black pixels that are not its own.
    static uint32_t NudgeBoundaryColor(uint32_t rgb);
    // The colour the last boundary was drawn in (shared by all lists).
    static uint32_t LastBoundaryColor();

    void RemoveAll() { m_items.clear(); }
    void CopyFrom(const CPrimitiveList& other);
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<CDrawPrimitive>& Items() const { return m_items; }
    const CPoint2D& Origin() const { return m_origin; }
    bool HasOrigin() const { return m_origin.flag != 0; }

    void AddLine(double x1, double y1, double x2, double y2, int16_t color, bool boundary);
    void AddLineTo(double x, double y);
    void AddArc(double cx, double cy, double radius, double start, double sweep, int16_t color, bool boundary);
    void AddCircle(double cx, double cy, double radius, int16_t color);
    void AddFill(double x, double y, int16_t color, double width, double height);
    void AddPen(int16_t color, int16_t width);
    void AddChar(uint8_t code, double x, double y, double angle);

    // 1 when every primitive drew fully.
    int Draw(CDrawContext& dc, const CCurve* entity);
    // Explodes the list into plain entities of the collection; the number made.
    int ToCurves(CQVKCurves& target, int16_t color, int16_t layer, int16_t lineweight) const;
    void WriteDxf(IDxfPrimitiveSink& sink, int defaultColor, const CTextStyle* style) const;

    // --- patterned runs --------------------------------------------------------------------
    void PreparePattern(const CLinePattern& pattern, double fitLength, double scale);
    void AddStyledLine(double x1, double y1, double x2, double y2, const CLinePattern* pattern, double scale,
                       int16_t color);
    void AddStyledLineTo(double x, double y, const CLinePattern* pattern);
    void AddStyledLinePhased(double x1, double y1, double x2, double y2, const CLinePattern* pattern, double scale,
                             int16_t color, double phase);
    void AddStyledCircle(double cx, double cy, double r, const CLinePattern* pattern, double scale, int16_t color);
    void AddStyledArc(double cx, double cy, double r, double start, double sweep, const CLinePattern* pattern,
                      double scale, int16_t color);
    void BeginRun(double x, double y, int16_t color);
    void AdvanceRun(double x, double y, bool hasOffsets, bool last);
    void AdvanceRunArc(double cx, double cy, double r, double start, double sweep, double ex, double ey,
                       bool hasOffsets, bool last);
    void CloseTo(double x, double y);
    // Whether the pattern is walked (else the plain geometry is drawn).
    static bool PatternApplies(const CLinePattern* pattern);
    const CPointList& ScaledElements() const { return m_scaled; }
    double ScaledLength() const { return m_scaledLength; }

private:
    // Whether two points are more than the length tolerance apart.
    static bool PointsDiffer(double x1, double y1, double x2, double y2);
    void SetOrigin(double x, double y);
    void Push(PrimitiveType type, int16_t color, double f1, double f2, double f3, double f4, double f5);
    int NextElement() const;
    void AdvanceRunPlain(double x, double y);
    void AdvanceRunOffset(double x, double y, bool last);
    void AdvanceRunArcPlain(double cx, double cy, double r, double start, double sweep, double ex, double ey);
    void AdvanceRunArcOffset(double cx, double cy, double r, double start, double sweep, double ex, double ey,
                             bool last);
    void EmitVertex(double x, double y, bool penDown, bool previousUp);

    std::vector<CDrawPrimitive> m_items;
    CPoint2D m_current;
    CPoint2D m_lastEmitted;
    bool m_emitted = false;
    int m_element = 0;
    double m_consumed = 0.0;
    bool m_needsStart = true;
    int16_t m_runColor = -1;
    CPointList m_scaled;
    double m_scaledLength = 0.0;
    int m_savedPenStyle = 0;
    CPoint2D m_origin{0.0, 0.0, 0};
};

// The device points an entity's outline was drawn with, kept for the view
// mapping and path they were made for: a repeat pass with an unchanged view
// replays them instead of walking and flattening the path again. The key
// holds a digest of the path's contents, so a path changed in place is
// never replayed stale.
class CDeviceOutline {
public:
    struct Key {
        double scaleX = 0.0;
        double scaleY = 0.0;
        double originX = 0.0;
        double originY = 0.0;
        const PathObj* path = nullptr;
        uint64_t digest = 0;
        bool operator==(const Key&) const = default;
    };
    struct Step {
        int32_t x = 0;
        int32_t y = 0;
        bool move = false;  // a move to the point, else a line to it
    };

    static Key MakeKey(const CViewMapping& mapping, const PathObj* path);
    bool Matches(const Key& key) const { return m_valid && m_key == key; }
    // Starts recording for the key; the room of earlier recordings is reused.
    void Begin(const Key& key)
    {
        m_key = key;
        m_steps.clear();
        m_valid = true;
    }
    void Forget() { m_valid = false; }
    void MoveTo(int32_t x, int32_t y) { m_steps.push_back(Step{x, y, true}); }
    void LineTo(int32_t x, int32_t y) { m_steps.push_back(Step{x, y, false}); }
    void Replay(IRenderDevice& device) const;
    const std::vector<Step>& Steps() const { return m_steps; }

private:
    Key m_key;
    bool m_valid = false;
    std::vector<Step> m_steps;
};

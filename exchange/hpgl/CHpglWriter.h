// Writes the entities of a curve collection as a plain HPGL plot file that
// CHpglReader reads back: integer plotter units (40 per millimetre), pens 1
// to 7 from the entity colours, pen widths from the lineweights.
#pragma once

#include "exchange/hpgl/HpglUnits.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class CCurve;
class CQVKCurves;
class CColorPalette;
class CLineweightTable;
class CPrimitiveList;
struct CDrawContext;
struct CPoint2D;
struct PathObj;
struct CSegment;

// The yes/no questions an export may ask, each at most once.
enum class HpglQuestion { FlattenArcs, FlattenCircles, DrawPatterns, WriteHatches };

class CHpglWriter {
public:
    // Chord tolerance in millimetres whenever an arc or circle becomes straight moves.
    static constexpr double kFlatteningTolerance = 0.025;
    // Pen widths closer than this (millimetres) are not written again.
    static constexpr double kPenWidthTolerance = 0.01;

    using Asker = std::function<bool(HpglQuestion)>;

    // Without an asker the questions go to the user through the reporter
    // (which answers No while none is installed: exact arcs and circles,
    // plain geometry, no hatches).
    explicit CHpglWriter(Asker asker = {});

    // The palette entity colours are resolved with (the program's default
    // one when none is set) and the lineweight table of the drawing shown;
    // both must outlive the export.
    void SetPalette(CColorPalette* palette) { m_palette = palette; }
    void SetLineweights(CLineweightTable* lineweights) { m_lineweights = lineweights; }

    // Writes the whole file beside the target and renames it over the target;
    // on failure false with the reason in error, and an old file stays as it was.
    bool Export(const std::filesystem::path& fileName, CQVKCurves& collection, std::string* error = nullptr);

    // The text of the file for a collection (what Export writes).
    std::string ExportToString(CQVKCurves& collection);

    void WriteCurves(const CQVKCurves& curves, CDrawContext& context);
    void WritePath(const PathObj* path);
    void SelectPen(HpglRgb color);
    void SetPenWidth(double widthMm);
    void WriteDot(double x, double y);
    void WriteCircleAsPolyline(CCurve& entity);
    // A closed triangle at the tip, pointing along the direction (radians),
    // size long with a half angle of 9 degrees.
    void WriteArrowhead(double size, const CPoint2D& tip, double direction);
    // The entity's line-pattern drawing in place of its geometry: true when
    // it has one and the user wants patterns.
    bool WritePatterned(CCurve& entity, CDrawContext& context);
    // The primitives as entities of the entity's colour, layer and lineweight.
    void WritePrimitives(const CCurve& entity, const CPrimitiveList& list, CDrawContext& context);

private:
    bool Ask(HpglQuestion question, int32_t& answer);
    void PenAndWidth(const CCurve& entity, CDrawContext& context);
    void AppendVertex(double x, double y, bool& listOpen);
    void WriteArcSegment(const CSegment& segment, bool& listOpen);
    void WriteCurve(CCurve& entity, CDrawContext& context);
    void WriteRegionHatch(CCurve& region, CDrawContext& context);
    void WriteText(CCurve& entity, CDrawContext& context);
    void WriteDimension(CCurve& entity, CDrawContext& context);
    void WriteInsert(CCurve& entity, CDrawContext& context);
    void WriteReference(CCurve& entity, CDrawContext& context);

    std::string m_out;
    int32_t m_arcAnswer = -1;
    int32_t m_circleAnswer = -1;
    int32_t m_patternAnswer = -1;
    int32_t m_hatchAnswer = -1;
    double m_flatteningTolerance = kFlatteningTolerance;
    CQVKCurves* m_collection = nullptr;
    int32_t m_currentPen = -1;
    double m_currentPenWidth = -1.0;
    Asker m_asker;
    CColorPalette* m_palette = nullptr;
    CLineweightTable* m_lineweights = nullptr;
};

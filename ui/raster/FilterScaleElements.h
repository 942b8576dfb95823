#pragma once
// What the filter-and-scale dialog does without its window: the offered
// elements (built into parts, or taken as they are) in a working drawing of
// its own, optionally followed by a dotted copy of the whole file; deleting,
// keeping one, restoring all; the scale factor from a typed width or height;
// and the kept elements handed over scaled about the origin.

#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCadDrawing;
class CCurve;
class CQVKCurves;

enum class FilterScaleMode : int32_t { Parts = 0, AsGiven = 1 };

// The list's row name of a traced element (arcs, circles, polylines,
// splines, ellipses); none for other kinds.
const char* TracedKindName(CCurve& c);
// The same, parts ("Part") listed too.
const char* ListedKindName(CCurve& c);

class CFilterScaleElementsLogic {
public:
    static constexpr int kNoParts = 64689;
    static constexpr const char* kNoPartsText = "No valid Parts created";

    // wholeFile and candidates stay the caller's and must outlive this object.
    CFilterScaleElementsLogic(CQVKCurves* wholeFile, CQVKCurves* candidates, FilterScaleMode mode, bool exactlyOne);
    ~CFilterScaleElementsLogic();
    CFilterScaleElementsLogic(const CFilterScaleElementsLogic&) = delete;
    CFilterScaleElementsLogic& operator=(const CFilterScaleElementsLogic&) = delete;

    // Fills the working collection from the candidates, with the dotted copy
    // of the whole file after them when asked; false (64689 reported) when
    // parts were asked for and none could be built.
    bool Load(bool showWholeFile);

    struct Row {
        int32_t id = -1;
        std::string text;
    };
    // The list's rows; elements of kinds that are not listed leave the
    // working collection on the way.
    std::vector<Row> Rebuild();

    // Both false (nothing changed) for an id that is not listed.
    bool Delete(int32_t id);
    bool KeepOnly(int32_t id);

    // Fill and pen of every listed element, the selected one standing out.
    void StyleSelection(int32_t selectedId);
    // The selected element's size times the scale factor; none when not listed.
    std::optional<std::pair<double, double>> ScaledSize(int32_t id);
    // The factor typed size / element size (both in millimetres) for the
    // element's width or height; false (unchanged) when either is below the
    // length tolerance or the id is not listed.
    bool RescaleByWidth(int32_t id, double typedWidth);
    bool RescaleByHeight(int32_t id, double typedHeight);

    // The listed element under a world point within tol; none when there is none.
    std::optional<int32_t> ElementAt(double x, double y, double tol);

    bool OkEnabled(int rows) const { return m_exactlyOne ? rows == 1 : rows >= 1; }
    // The listed elements scaled about the origin by the factor, with their
    // preview pens cleared; the caller copies them. Asked again, the same
    // elements (scaled once).
    CQVKCurves* GetScaledElements();

    CCadDrawing& Working() { return *m_working; }
    CQVKCurves& WorkingCurves();
    int ElementCount() const { return m_count; }
    bool Modified() const { return m_modified; }
    bool ShowsWholeFile() const { return m_showWholeFile; }
    bool ExactlyOne() const { return m_exactlyOne; }
    FilterScaleMode Mode() const { return m_mode; }
    double scaleFactor = 1.0;

private:
    bool IsListed(int32_t id);
    void RecalcExtents();
    bool Rescale(int32_t id, bool byWidth, double typed);

    CQVKCurves* m_wholeFile;
    CQVKCurves* m_candidates;
    FilterScaleMode m_mode;
    bool m_exactlyOne;
    std::unique_ptr<CCadDrawing> m_working;
    int m_count = 0;
    bool m_modified = false;
    bool m_showWholeFile = false;
    bool m_handedOver = false;
};

/*
 * Keeps a private working copy of the offered elements and lets a caller prune, measure, pick and
 * finally scale them. Listed elements sit first, at indices 0 to m_count - 1, and dotted
 * whole-file copies follow, so m_count is the border that lookup, styling and picking respect.
 * Load comes first, because it fills the collection and sets that border. A typed size changes
 * just scaleFactor; the geometry stays unscaled until GetScaledElements applies the factor once.
 */
#include "ui/raster/FilterScaleElements.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/KindOps.h"
#include "platform/base/Reporter.h"
#include "raster/trace/RasterDialogRules.h"

#include <cstdio>

namespace {

constexpr double kPartsJoinTolerance = 0.1;
constexpr int kListedColour = 1;
constexpr int kWholeFileColour = 0;
constexpr uint8_t kListedTransparency = 75;
constexpr uint8_t kSelectedTransparency = 50;
constexpr uint8_t kWholeFileTransparency = 90;
constexpr int32_t kDottedPen = 2;
// Pen widths of the listed and the selected element, without and with the
// whole file shown beside them.
constexpr int32_t kListedPen = 0;
constexpr int32_t kListedPenWholeFile = 3;
constexpr int32_t kSelectedPen = 3;
constexpr int32_t kSelectedPenWholeFile = 5;

// Sets colour and fill but no pen width; StyleSelection chooses that, as it depends on the
// selection and on the whole file being shown.
void StyleListed(CCurve& c)
{
    c.SetColor(kListedColour);
    SetFillColor(c, kListedColour);
    SetFillTransparency(c, kListedTransparency);
}

}  // namespace

const char* TracedKindName(CCurve& c)
{
    return GetKindOps(c.GetKind()).TracedElementName(c);
}

// A null from TracedKindName passes through, and Rebuild takes it as the sign to drop the element.
const char* ListedKindName(CCurve& c)
{
    return c.GetKind() == CurveKind::Region ? "Part" : TracedKindName(c);
}

CFilterScaleElementsLogic::CFilterScaleElementsLogic(CQVKCurves* wholeFile, CQVKCurves* candidates,
                                                     FilterScaleMode mode, bool exactlyOne)
    : m_wholeFile(wholeFile), m_candidates(candidates), m_mode(mode), m_exactlyOne(exactlyOne),
      m_working(std::make_unique<CCadDrawing>())
{
    // WorkingCurves dereferences the attached collection without a check, so an empty one has to
    // be in place from construction on.
    m_working->Attach("", std::make_unique<CQVKCurves>());
}

CFilterScaleElementsLogic::~CFilterScaleElementsLogic() = default;

CQVKCurves& CFilterScaleElementsLogic::WorkingCurves()
{
    return *m_working->GetCurves();
}

// The drawing holds its own copy of the rectangle, so the collection recomputes first and the
// result is then copied across.
void CFilterScaleElementsLogic::RecalcExtents()
{
    WorkingCurves().RecalcExtents(false);
    m_working->extents = WorkingCurves().GetExtentsRect();
}

// Starts again from the candidates, which brings deleted elements back; scaleFactor is left as it
// was. Null candidates return false before anything changes and without a message.
bool CFilterScaleElementsLogic::Load(bool showWholeFile)
{
    if (!m_candidates)
        return false;
    CQVKCurves& working = WorkingCurves();
    working.RemoveAllCurves();
    m_showWholeFile = showWholeFile;
    if (m_mode == FilterScaleMode::Parts) {
        // An extraction that succeeds but leaves the collection empty counts as a failure too, so
        // a true result in parts mode means something was built.
        if (!m_candidates->ExtractParts(working, false, kPartsJoinTolerance, false, true) || working.GetSize() == 0) {
            GetReporter().ShowMessage(kNoParts, kNoPartsText, MessageType::Information);
            m_count = 0;
            return false;
        }
    } else {
        for (int i = 0; i < m_candidates->GetSize(); ++i)
            working.InsertCurveCopy(m_candidates->GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    }
    for (int i = 0; i < working.GetSize(); ++i)
        StyleListed(*working.GetAt(i));
    m_count = working.GetSize();
    // Called for its pruning, the rows are not needed here. It must run before the whole-file
    // copies go in: with five candidates of which one has no name, m_count drops to 4 and the
    // copies start at index 4.
    Rebuild();
    if (showWholeFile && m_wholeFile) {
        for (int i = 0; i < m_wholeFile->GetSize(); ++i) {
            const int at = working.InsertCurveCopy(m_wholeFile->GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
            if (CCurve* c = working.GetAt(at)) {
                c->SetColor(kWholeFileColour);
                SetFillColor(*c, kWholeFileColour);
                SetFillTransparency(*c, kWholeFileTransparency);
                c->CutAttributes().penStyle = kDottedPen;
                c->CutAttributes().penWidth = 1;
            }
        }
    }
    RecalcExtents();
    m_modified = false;
    return true;
}

// The index advances just when an element stays, since a removal moves the next one into the same
// place. Numbers come from the rows built so far and leave no gaps: after the second of three is
// deleted, the rows read #1 and #2, while the ids stay the same.
std::vector<CFilterScaleElementsLogic::Row> CFilterScaleElementsLogic::Rebuild()
{
    CQVKCurves& working = WorkingCurves();
    std::vector<Row> rows;
    // Only the listed elements: the dotted copy of the whole file after them
    // is a picture, not a choice.
    for (int i = 0; i < m_count && i < working.GetSize();) {
        CCurve& c = *working.GetAt(i);
        const char* name = ListedKindName(c);
        if (!name) {
            working.RemoveCurveAt(i);
            --m_count;
            continue;
        }
        char text[64];
        std::snprintf(text, sizeof text, "#%i - %s", static_cast<int>(rows.size()) + 1, name);
        rows.push_back({c.id, text});
        ++i;
    }
    return rows;
}

// A known id is not enough: whole-file copies have ids too, but their index is m_count or higher.
// With m_count 4, index 3 is listed and index 4 is not.
bool CFilterScaleElementsLogic::IsListed(int32_t id)
{
    const int at = WorkingCurves().IndexOfId(id);
    return at >= 0 && at < m_count;
}

bool CFilterScaleElementsLogic::Delete(int32_t id)
{
    if (!IsListed(id))
        return false;
    WorkingCurves().RemoveCurveAt(WorkingCurves().IndexOfId(id));
    // The border has to move with the removal, or the first whole-file copy would slide into the
    // listed range.
    --m_count;
    m_modified = true;
    return true;
}

bool CFilterScaleElementsLogic::KeepOnly(int32_t id)
{
    if (!IsListed(id))
        return false;
    CQVKCurves& working = WorkingCurves();
    // Runs backwards so that a removal does not shift elements still to be visited. It covers the
    // whole collection, so the dotted copies go as well.
    for (int i = working.GetSize() - 1; i >= 0; --i)
        if (working.GetAt(i)->id != id)
            working.RemoveCurveAt(i);
    m_count = working.GetSize();
    m_modified = true;
    return true;
}

// An id that matches no listed element, such as -1, gives them all the plain look.
void CFilterScaleElementsLogic::StyleSelection(int32_t selectedId)
{
    CQVKCurves& working = WorkingCurves();
    for (int i = 0; i < m_count && i < working.GetSize(); ++i) {
        CCurve& c = *working.GetAt(i);
        const bool selected = c.id == selectedId;
        SetFillTransparency(c, selected ? kSelectedTransparency : kListedTransparency);
        if (selected)
            c.CutAttributes().penWidth = m_showWholeFile ? kSelectedPenWholeFile : kSelectedPen;
        else
            c.CutAttributes().penWidth = m_showWholeFile ? kListedPenWholeFile : kListedPen;
    }
}

// Returns width, then height. The stored geometry is unscaled, so the factor is applied here: 50
// by 20 with factor 2 gives 100 and 40.
std::optional<std::pair<double, double>> CFilterScaleElementsLogic::ScaledSize(int32_t id)
{
    if (!IsListed(id))
        return std::nullopt;
    const CRect2D e = WorkingCurves().FindCurveById(id)->GetExtents();
    return std::make_pair((e.right - e.left) * scaleFactor, (e.top - e.bottom) * scaleFactor);
}

bool CFilterScaleElementsLogic::Rescale(int32_t id, bool byWidth, double typed)
{
    if (!IsListed(id))
        return false;
    const CRect2D e = WorkingCurves().FindCurveById(id)->GetExtents();
    const double size = byWidth ? e.right - e.left : e.top - e.bottom;
    const double before = scaleFactor;
    // The size is the unscaled one, so a new factor replaces the old instead of multiplying it:
    // for a width of 50, typing 100 gives 2, and typing 150 afterwards gives 3, not 6. The result
    // is also false when the typed size leads to the factor already in force.
    scaleFactor = RescaleFactor(size, typed, ModelLengthTolerance(), scaleFactor);
    return scaleFactor != before;
}

bool CFilterScaleElementsLogic::RescaleByWidth(int32_t id, double typedWidth)
{
    return Rescale(id, true, typedWidth);
}

bool CFilterScaleElementsLogic::RescaleByHeight(int32_t id, double typedHeight)
{
    return Rescale(id, false, typedHeight);
}

// Takes the first element in list order within tol, not the nearest, so the earlier row wins where
// elements overlap.
std::optional<int32_t> CFilterScaleElementsLogic::ElementAt(double x, double y, double tol)
{
    CQVKCurves& working = WorkingCurves();
    for (int i = 0; i < m_count && i < working.GetSize(); ++i)
        if (working.GetAt(i)->DistanceToPath(x, y) <= tol)
            return working.GetAt(i)->id;
    return std::nullopt;
}

// The collection still belongs to m_working, so the pointer is good no longer than this object.
// Once handed over, a later change of scaleFactor no longer reaches the geometry.
CQVKCurves* CFilterScaleElementsLogic::GetScaledElements()
{
    CQVKCurves& working = WorkingCurves();
    if (m_handedOver)
        return &working;
    m_handedOver = true;
    // The dotted copy of the whole file is no element the user kept.
    while (working.GetSize() > m_count)
        working.RemoveCurveAt(working.GetSize() - 1);
    m_showWholeFile = false;
    for (int i = 0; i < working.GetSize(); ++i) {
        CCurve& c = *working.GetAt(i);
        c.CutAttributes().penWidth = 0;
        c.CutAttributes().penStyle = 0;
        c.Scale(CPoint2D(0, 0), scaleFactor);
    }
    // Scaling has moved the geometry, so the extents from loading no longer fit.
    RecalcExtents();
    return &working;
}

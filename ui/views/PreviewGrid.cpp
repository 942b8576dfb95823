/*
 * Holds the state of a page grid as plain numbers: the job's first and last page, the page shown
 * first, the chosen columns and rows, and a zoom state. State 0 shows the grid, while any higher
 * state shows a single page, so the layout getters answer 1 without losing the chosen grid. Zoom
 * changes go through SetZoom, and the paging methods move the current page within the job.
 */
#include "ui/views/PreviewGrid.h"

#include <algorithm>

namespace {

// Beyond these the framework's counters do not scroll.
constexpr int kLargestScrolledPage = 32768;
constexpr int kLargestScrolledRange = 32767;

}  // namespace

const std::array<PreviewPagesChoice, 10>& PreviewPagesChoices()
{
    // The numbers do not run in step with the rows (32779 comes before 32778), so a choice must be
    // found by its command, not by position.
    static const std::array<PreviewPagesChoice, 10> choices{{
        {32771, "1 page", 1, 1},
        {32772, "2 pages", 2, 1},
        {32773, "3 pages", 3, 1},
        {32774, "4 pages", 2, 2},
        {32775, "6 pages", 3, 2},
        {32776, "9 pages", 3, 3},
        {32777, "16 pages", 4, 4},
        {32779, "20 pages", 5, 4},
        {32778, "25 pages", 5, 5},
        {32780, "30 pages", 6, 5},
    }};
    return choices;
}

// States 1 and 2 step from the fitting ratio to a rounder one: b = 40, a = 100 gives 0.4, 0.7,
// then 1.0, while b = 150 gives 1.5, 1.75, then 2.0.
PreviewRatio PreviewZoomRatio(int zoomState, double b, double a)
{
    switch (zoomState) {
    case 0: return {b, a};
    case 1: return b < a ? PreviewRatio{(a + b) / 2.0, a} : PreviewRatio{(3.0 * b - a) / 2.0, a};
    case 2: return b < a ? PreviewRatio{1.0, 1.0} : PreviewRatio{2.0 * b - a, a};
    case 3: return {15.0, 10.0};
    case 4: return {25.0, 10.0};
    case 5: return {4.0, 1.0};
    case 6: return {8.0, 1.0};
    case 7: return {16.0, 1.0};
    default: return {32.0, 1.0};
    }
}

bool PreviewGrid::ChoosePages(int command)
{
    for (const PreviewPagesChoice& c : PreviewPagesChoices()) {
        if (c.command != command)
            continue;
        m_columns = c.columns;
        m_rows = c.rows;
        // A grid with more cells than pages counts only the pages: 2 x 2 with last page 3 shows 3.
        m_shown = std::max(1, std::min(c.columns * c.rows, m_last));
        if (m_zoom == 0)
            ClampCurrent();
        return true;
    }
    return false;
}

// Pulls the start back so that the grid ends on the last page: with last page 10 and 4 shown, page
// 9 becomes 7.
void PreviewGrid::ClampCurrent()
{
    if (m_current > m_last - m_shown)
        m_current = std::max(m_first, m_last - m_shown + 1);
}

void PreviewGrid::SetZoom(int state, int clickedPage)
{
    if (state == m_zoom)
        return;
    m_zoom = state;
    if (state > 0)
        m_current = clickedPage;
}

void PreviewGrid::ZoomIn()
{
    if (CanZoomIn())
        SetZoom(m_zoom + 1, m_current);
}

void PreviewGrid::ZoomOut()
{
    if (CanZoomOut())
        SetZoom(m_zoom - 1, m_current);
}

void PreviewGrid::WholePages()
{
    SetZoom(0, m_current);
}

void PreviewGrid::ClickPage(int index)
{
    const int page = std::min(m_current + std::max(index, 0), m_last);
    // A click at the highest zoom wraps to the grid. SetZoom ignores the page for state 0, so the
    // current page stays and is then clamped.
    SetZoom(m_zoom >= kMaxZoom ? 0 : m_zoom + 1, page);
    if (m_zoom == 0)
        ClampCurrent();
}

void PreviewGrid::FirstPage()
{
    m_current = m_first;
}

void PreviewGrid::LastPage()
{
    m_current = std::max(m_first, m_last - PagesShown() + 1);
}

void PreviewGrid::NextPage()
{
    if (CanGoOn())
        ++m_current;
}

void PreviewGrid::PreviousPage()
{
    if (CanGoBack())
        --m_current;
}

void PreviewGrid::SetCurrentPage(int page)
{
    m_current = std::clamp(page, m_first, std::max(m_first, m_last));
}

bool PreviewGrid::ScrollBarShown() const
{
    return m_zoom == 0 && m_last < kLargestScrolledPage && m_last - m_first <= kLargestScrolledRange;
}

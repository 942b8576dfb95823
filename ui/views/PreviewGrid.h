#pragma once
// The page grid of the multi-page print preview, without widgets: how many
// pages it shows (1 x 1 to 6 x 5), its nine zoom steps, the page it starts at,
// its scroll range and which of its buttons are enabled.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

struct PreviewPagesChoice {
    int command = 0;
    std::string_view text;
    int columns = 1;
    int rows = 1;
};
const std::array<PreviewPagesChoice, 10>& PreviewPagesChoices();

// The screen ratio of a page at a zoom state: b : a is the ratio that fits
// the page into its cell.
struct PreviewRatio {
    double numerator = 1.0;
    double denominator = 1.0;
    double Value() const { return numerator / denominator; }
};
PreviewRatio PreviewZoomRatio(int zoomState, double b, double a);

class PreviewGrid {
public:
    static constexpr int kMaxZoom = 8;

    PreviewGrid(int firstPage, int lastPage) : m_first(firstPage), m_last(lastPage), m_current(firstPage) {}

    // One of the page-count commands; false (nothing changes) for any other.
    bool ChoosePages(int command);
    void ZoomIn();
    void ZoomOut();
    void WholePages();
    // A click on the shown page at index (0-based in the grid).
    void ClickPage(int index);
    void FirstPage();
    void LastPage();
    void NextPage();
    void PreviousPage();
    void SetCurrentPage(int page);

    int Columns() const { return m_zoom > 0 ? 1 : m_columns; }
    int Rows() const { return m_zoom > 0 ? 1 : m_rows; }
    int PagesShown() const { return m_zoom > 0 ? 1 : m_shown; }
    int CurrentPage() const { return m_current; }
    int ZoomState() const { return m_zoom; }
    int FirstPageOfJob() const { return m_first; }
    int LastPageOfJob() const { return m_last; }

    bool CanZoomIn() const { return m_zoom < kMaxZoom; }
    bool CanZoomOut() const { return m_zoom > 0; }
    bool CanGoBack() const { return m_current > m_first; }
    bool CanGoOn() const { return m_current + PagesShown() - 1 < m_last; }
    // The vertical bar while zoomed out: its range, and whether it shows.
    std::pair<int, int> ScrollRange() const { return {m_first, m_last - PagesShown() + 1}; }
    bool ScrollBarShown() const;

private:
    void SetZoom(int state, int clickedPage);
    void ClampCurrent();

    int m_first;
    int m_last;
    int m_current;
    int m_columns = 1;
    int m_rows = 1;
    int m_shown = 1;
    int m_zoom = 0;
};

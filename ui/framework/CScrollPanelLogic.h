#pragma once
// The sizes of a scrollable panel apart from the widget: default page and
// line sizes, and which scroll bars a total size needs in a client area.

struct ScrollExtent {
    int cx = 0;
    int cy = 0;
    bool operator==(const ScrollExtent&) const = default;
};

// A page of 0 becomes a tenth of the total in that direction, a line of 0 a
// tenth of the page.
ScrollExtent DefaultScrollPage(ScrollExtent total, ScrollExtent page);
ScrollExtent DefaultScrollLine(ScrollExtent page, ScrollExtent line);

struct ScrollBarPlan {
    bool horizontal = false;
    bool vertical = false;
    // How far each direction scrolls once the needed bars take their room.
    int rangeX = 0;
    int rangeY = 0;
};

// client is the area with no bar shown; barWidth is the width of a vertical
// bar, barHeight the height of a horizontal one. A bar that one direction
// needs takes room from the other, which may then need its bar too.
ScrollBarPlan PlanScrollBars(ScrollExtent total, ScrollExtent client, int barWidth, int barHeight);

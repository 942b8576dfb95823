/*
 * Computes default scroll steps and decides which bars a total size needs. Divisions are whole, so
 * a total below 10 gives a default page of 0.
 */
#include "ui/framework/CScrollPanelLogic.h"

#include <algorithm>

ScrollExtent DefaultScrollPage(ScrollExtent total, ScrollExtent page)
{
    return {page.cx == 0 ? total.cx / 10 : page.cx, page.cy == 0 ? total.cy / 10 : page.cy};
}

ScrollExtent DefaultScrollLine(ScrollExtent page, ScrollExtent line)
{
    return {line.cx == 0 ? page.cx / 10 : line.cx, line.cy == 0 ? page.cy / 10 : line.cy};
}

ScrollBarPlan PlanScrollBars(ScrollExtent total, ScrollExtent client, int barWidth, int barHeight)
{
    ScrollBarPlan plan;
    plan.rangeX = total.cx - client.cx;
    plan.rangeY = total.cy - client.cy;
    plan.horizontal = plan.rangeX > 0;
    if (plan.horizontal)
        plan.rangeY += barHeight;
    plan.vertical = plan.rangeY > 0;
    if (plan.vertical)
        plan.rangeX += barWidth;
    // The vertical bar's width can force the horizontal one: total 95 x 200 in 100 x 100 with bars
    // of 16 gives rangeX -5, then 11, and rangeY 100, then 116.
    if (plan.vertical && !plan.horizontal && plan.rangeX > 0) {
        plan.horizontal = true;
        plan.rangeY += barHeight;
    }
    plan.rangeX = plan.horizontal ? std::max(0, plan.rangeX) : 0;
    plan.rangeY = plan.vertical ? std::max(0, plan.rangeY) : 0;
    return plan;
}

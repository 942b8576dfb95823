#pragma once
// K3M thinning of a two-colour image to a skeleton one pixel wide, on a zone.

#include "raster/trace/CPixelMap.h"

#include <functional>

class CPixelMapThinner {
public:
    // What the caller does when the user stops a long run: the poll answers
    // whether Escape was pressed since the last poll; the question whether to
    // keep the state reached so far.
    struct AbortHooks {
        std::function<bool()> escapePressed;
        std::function<bool()> keepPartialResult;
    };

    CPixelMapThinner();

    // Thins the zone of the image (an open-branch pruning follows with
    // closedOnly). True with the skeleton written into the image; false when
    // the image has not two colours or the user stopped and did not keep the
    // partial state (the image as it was). aborted tells whether the user stopped.
    bool Skeletonize(CTraceImage& image, const PixelZone& zone, bool closedOnly, bool& aborted,
                     const AbortHooks& hooks = {});

    const CPixelMap& Map() const { return m_map; }

    static const CPixelMap::CodeTable& TableA0();
    static const CPixelMap::CodeTable& TableA1pix();

private:
    CPixelMap m_map;
    CPixelMap::CodeTable m_a0;
    CPixelMap::CodeTable m_a1;
    CPixelMap::CodeTable m_a2;
    CPixelMap::CodeTable m_a3;
    CPixelMap::CodeTable m_a4;
    CPixelMap::CodeTable m_a5;
};

#pragma once
// The double line of DLINE: the two lines at the left and right offsets of a
// centre line, closed at its ends by the terminators asked for.

#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <vector>

class CCurve;
class CQVKCurves;

// How the double line is made: the offsets of its sides, which ends get a
// terminator (0 none, 1 start, 2 end, 3 both) and of which form (0 a line, 1
// a half circle), and whether a side that crosses itself (where the centre
// line turns tighter than the offset) is broken there with its loops dropped,
// or kept whole as the plain offset.
struct DoubleLineForm {
    double left = 5.0;
    double right = 5.0;
    int32_t terminators = 3;
    int32_t terminatorType = 1;
    bool breakCrossings = true;
};

// Fills out (emptied first) with the side lines and terminators joined end to
// end; the number of entities made (0 when no offset could be made). The
// terminators join the ends of the sides; where a broken side comes in
// pieces, those of the plain sides.
int BuildDoubleLine(CCurve& centre, const DoubleLineForm& form, CQVKCurves& out);

// The rubber band of DLINE: the same double line as BuildDoubleLine, made
// without offsetting the whole centre line on every mouse move. The offsets
// of the centre line up to its last drawn vertex are kept while those
// vertices stay as they are; a move offsets only the last two segments and
// puts the sides together in the middle of the segment both share. Where the
// new segments come near the rest of the line (the full offset may trim
// there), the pieces do not fit or the sides are not to be broken at their
// crossings, it offsets the whole line as before.
class DoubleLinePreview {
public:
    int Build(CCurve& centre, const DoubleLineForm& form, CQVKCurves& out);
    // Whether the last Build used the kept offsets (for tests and benches).
    bool LastBuildWasCached() const { return m_lastCached; }

private:
    struct Side {
        std::vector<PathVertex> head;  // the offset of the kept part
        bool usable = false;
    };
    bool HeadFits(const std::vector<PathVertex>& vertices, const DoubleLineForm& form);
    bool SpliceSide(const std::vector<PathVertex>& vertices, const Side& side, double distance, CQVKCurves& out);

    std::vector<PathVertex> m_key;  // the kept part of the centre line
    double m_left = 0.0;
    double m_right = 0.0;
    Side m_sides[2];
    bool m_lastCached = false;
};

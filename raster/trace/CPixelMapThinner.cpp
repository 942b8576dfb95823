#include "raster/trace/CPixelMapThinner.h"

#include <algorithm>
#include <vector>

namespace {

const CPixelMap::CodeTable kA0 =
    CPixelMap::MakeTable({3,   6,   7,   12,  14,  15,  24,  28,  30,  31,  48,  56,  60,  62,  63,  96,
                          112, 120, 124, 126, 127, 129, 131, 135, 143, 159, 191, 192, 193, 195, 199, 207,
                          223, 224, 225, 227, 231, 239, 240, 241, 243, 247, 248, 249, 251, 252, 253, 254});
const CPixelMap::CodeTable kA1 = CPixelMap::MakeTable({7, 14, 28, 56, 112, 131, 193, 224});
const CPixelMap::CodeTable kA2 =
    CPixelMap::MakeTable({7, 14, 15, 28, 30, 56, 60, 112, 120, 131, 135, 193, 195, 224, 225, 240});
const CPixelMap::CodeTable kA3 = CPixelMap::MakeTable(
    {7, 14, 15, 28, 30, 31, 56, 60, 62, 112, 120, 124, 131, 135, 143, 193, 195, 199, 224, 225, 227, 240, 241, 248});
const CPixelMap::CodeTable kA4 =
    CPixelMap::MakeTable({7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  112, 120, 124, 126, 131, 135,
                          143, 159, 193, 195, 199, 207, 224, 225, 227, 231, 240, 241, 243, 248, 249, 252});
const CPixelMap::CodeTable kA5 =
    CPixelMap::MakeTable({7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  112, 120, 124, 126, 131, 135, 143, 159,
                          191, 193, 195, 199, 207, 224, 225, 227, 231, 239, 240, 241, 243, 248, 249, 251, 252, 254});

// Pixel values while thinning: background, foreground, and a foreground
// pixel on the border of the current step.
constexpr uint8_t kBackground = 0;
constexpr uint8_t kForeground = 1;
constexpr uint8_t kBorder = 3;

// The pixels a step looks at, one in from the zone's and the map's edges;
// columns and rows from the first up to, not including, the last.
struct ThinArea {
    int32_t c0, c1, r0, r1;
    bool Holds(int32_t c, int32_t r) const { return c >= c0 && c < c1 && r >= r0 && r < r1; }
};

ThinArea AreaOf(const PixelZone& z, const CPixelMap& map)
{
    return ThinArea{std::max(z.x0 + 1, 1), std::min(z.x1 - 1, map.Width() - 1), std::max(z.y0 + 1, 1),
                    std::min(z.y1 - 1, map.Height() - 1)};
}

// Row first, so that sorted pixels run in the order of a scan along the rows.
struct ThinPixel {
    int32_t r, c;
    auto operator<=>(const ThinPixel&) const = default;
};

bool TouchesBackground(const CPixelMap& map, int32_t c, int32_t r)
{
    return (map.Get(c, r - 1) & 1) == 0 || (map.Get(c + 1, r) & 1) == 0 || (map.Get(c, r + 1) & 1) == 0 ||
           (map.Get(c - 1, r) & 1) == 0;
}

// K3M on a list of the border pixels instead of scans of the whole zone.
// Steps only clear pixels, in the order of a scan along the rows, so a step
// over the sorted border list clears what a scan would; the border of the
// next round is what stayed of this one and the pixels beside those cleared.
class BorderThinning {
public:
    BorderThinning(CPixelMap& map, const PixelZone& zone) : m_map(map), m_area(AreaOf(zone, map)) {}

    // The first border: every foreground pixel of the area beside background.
    void MarkFirstBorder()
    {
        m_border.clear();
        for (int32_t r = m_area.r0; r < m_area.r1; ++r)
            for (int32_t c = m_area.c0; c < m_area.c1; ++c)
                if (m_map.Get(c, r) != kBackground && TouchesBackground(m_map, c, r)) {
                    m_map.Set(c, r, kBorder);
                    m_border.push_back({r, c});
                }
    }

    // The border of the next round, from the pixels left of this one and
    // the neighbours of those cleared in it.
    void MarkNextBorder()
    {
        std::vector<ThinPixel> candidates;
        candidates.reserve(m_border.size() + 4 * m_cleared.size());
        for (const ThinPixel& p : m_border)
            if (m_map.Get(p.c, p.r) != kBackground)
                candidates.push_back(p);
        for (const ThinPixel& p : m_cleared)
            for (const ThinPixel& q :
                 {ThinPixel{p.r - 1, p.c}, ThinPixel{p.r, p.c + 1}, ThinPixel{p.r + 1, p.c}, ThinPixel{p.r, p.c - 1}})
                if (m_area.Holds(q.c, q.r) && m_map.Get(q.c, q.r) != kBackground)
                    candidates.push_back(q);
        m_cleared.clear();
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        m_border.clear();
        for (const ThinPixel& p : candidates)
            if (TouchesBackground(m_map, p.c, p.r)) {
                m_map.Set(p.c, p.r, kBorder);
                m_border.push_back(p);
            }
    }

    // Clears the border pixels whose neighbours the table lists; the count cleared.
    int Step(const CPixelMap::CodeTable& table)
    {
        int cleared = 0;
        for (const ThinPixel& p : m_border)
            if (m_map.Get(p.c, p.r) == kBorder && table[static_cast<std::size_t>(m_map.NeighbourCode(p.c, p.r))]) {
                m_map.Set(p.c, p.r, kBackground);
                m_cleared.push_back(p);
                ++cleared;
            }
        return cleared;
    }

    // The border pixels left become plain foreground again.
    void UnmarkBorder()
    {
        for (const ThinPixel& p : m_border)
            if (m_map.Get(p.c, p.r) == kBorder)
                m_map.Set(p.c, p.r, kForeground);
    }

private:
    CPixelMap& m_map;
    ThinArea m_area;
    std::vector<ThinPixel> m_border;
    std::vector<ThinPixel> m_cleared;
};

}  // namespace

CPixelMapThinner::CPixelMapThinner() : m_a0(kA0), m_a1(kA1), m_a2(kA2), m_a3(kA3), m_a4(kA4), m_a5(kA5) {}

const CPixelMap::CodeTable& CPixelMapThinner::TableA0()
{
    return kA0;
}

const CPixelMap::CodeTable& CPixelMapThinner::TableA1pix()
{
    return kA0;
}

bool CPixelMapThinner::Skeletonize(CTraceImage& image, const PixelZone& zone, bool closedOnly, bool& aborted,
                                   const AbortHooks& hooks)
{
    aborted = false;
    if (!m_map.FromImage(image))
        return false;
    // A press from before the run is forgotten.
    if (hooks.escapePressed)
        hooks.escapePressed();
    BorderThinning thinning(m_map, zone);
    thinning.MarkFirstBorder();
    // Phases 1 to 4 in this order.
    auto phases1to4 = [this, &thinning]() {
        int cleared = thinning.Step(m_a1);
        cleared += thinning.Step(m_a2);
        cleared += thinning.Step(m_a3);
        cleared += thinning.Step(m_a4);
        return cleared;
    };
    int count = phases1to4();
    for (;;) {
        count += thinning.Step(m_a5);
        thinning.UnmarkBorder();
        if (hooks.escapePressed && hooks.escapePressed()) {
            aborted = true;
            if (hooks.keepPartialResult && hooks.keepPartialResult()) {
                m_map.ToImageZone(image, zone);
                return true;
            }
            return false;
        }
        if (count == 0)
            break;
        thinning.MarkNextBorder();
        count = phases1to4();
    }
    m_map.ThinToOnePixel(zone, m_a0);
    if (closedOnly)
        m_map.PruneOpenBranches(zone);
    m_map.ToImageZone(image, zone);
    return true;
}

/*
 * Reduces a two-colour image to one byte per pixel and follows the edge of a set area through it,
 * one pixel a call. The walk's state stays in the object between calls, so a caller passes back
 * the point it was last given; any other point drops the walk and tries to start a new one. Each
 * step turns clockwise from a neighbour known to be clear and takes the first set pixel.
 */
#include "platform/image/TraceBitmap.h"

namespace {

// East, south-east, south, ... : clockwise on screen (y grows downward).
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

int DirectionTo(const DevicePoint& from, const DevicePoint& to)
{
    for (int d = 0; d < 8; ++d)
        if (from.x + kDx[d] == to.x && from.y + kDy[d] == to.y)
            return d;
    return 4;
}

}  // namespace

CTraceBitmap CTraceBitmap::FromImage(const CBitImage& image)
{
    CTraceBitmap t;
    if (!image.IsValid())
        return t;
    t.m_width = image.Width();
    t.m_height = image.Height();
    // The two indexes are 0 and 1, so flipping the dark one gives the light one.
    const uint8_t light = static_cast<uint8_t>(image.GetDarkIndex() ^ 1);
    t.m_bits.resize(static_cast<std::size_t>(t.m_width) * static_cast<std::size_t>(t.m_height));
    for (int32_t y = 0; y < t.m_height; ++y)
        for (int32_t x = 0; x < t.m_width; ++x)
            t.m_bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(t.m_width) + static_cast<std::size_t>(x)] =
                image.GetIndex(x, y) == light ? 1 : 0;
    return t;
}

int CTraceBitmap::At(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

bool CTraceBitmap::TraceStep(int32_t x, int32_t y, DevicePoint& next, std::vector<DevicePoint>& points)
{
    const DevicePoint here{x, y};
    if (!m_walking || !(here == m_current)) {
        if (At(x, y) != 1) {
            m_walking = false;
            return false;
        }
        // A new walk. The caller scans columns from the left, so the pixel to
        // the west of the start is clear.
        m_walking = true;
        m_start = here;
        m_current = here;
        m_back = 4;
        m_haveFirstMove = false;
        m_steps = 0;
        points.push_back(here);
    }
    const uint64_t limit = 4 * static_cast<uint64_t>(m_width) * static_cast<uint64_t>(m_height) + 8;
    if (++m_steps > limit) {
        m_walking = false;
        return false;
    }
    // Round the current pixel clockwise from the clear neighbour.
    for (int i = 1; i <= 8; ++i) {
        const int d = (m_back + i) % 8;
        const DevicePoint candidate{m_current.x + kDx[d], m_current.y + kDy[d]};
        if (At(candidate.x, candidate.y) != 1)
            continue;
        // The neighbour tried just before the candidate is clear and touches it, so DirectionTo
        // finds a match. Moving east (d = 0) leaves north-east (b = 7) clear, which is north of
        // the new pixel: m_back becomes 6.
        const int b = (m_back + i - 1) % 8;
        const DevicePoint clear{m_current.x + kDx[b], m_current.y + kDy[b]};
        // Standing on the start again is not enough, since a thin shape can pass through it
        // several times; only repeating the first move closes the boundary.
        if (m_current == m_start && m_haveFirstMove && candidate == m_firstMove) {
            m_walking = false;
            return false;
        }
        if (!m_haveFirstMove) {
            m_firstMove = candidate;
            m_haveFirstMove = true;
        }
        m_back = DirectionTo(candidate, clear);
        m_current = candidate;
        next = candidate;
        points.push_back(candidate);
        return true;
    }
    // An isolated pixel.
    m_walking = false;
    return false;
}

#include "raster/trace/CPixelMapThinner.h"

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
    auto phases1to4 = [this, &zone]() {
        m_map.MarkBorders(zone);
        return m_map.ThinPass(zone, m_a1) + m_map.ThinPass(zone, m_a2) + m_map.ThinPass(zone, m_a3) +
               m_map.ThinPass(zone, m_a4);
    };
    int count = phases1to4();
    for (;;) {
        count += m_map.ThinPass(zone, m_a5);
        m_map.KeepBit0();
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
        count = phases1to4();
    }
    m_map.ThinToOnePixel(zone, m_a0);
    if (closedOnly)
        m_map.PruneOpenBranches(zone);
    m_map.ToImageZone(image, zone);
    return true;
}

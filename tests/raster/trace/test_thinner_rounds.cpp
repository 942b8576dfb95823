// The thinner works round by round on the border pixels only; its skeleton
// is the one of rounds that scan the whole zone along the rows (the map's own
// steps, run here), on whole images and on zones that cut through shapes,
// with and without the pruning of open branches.

#include "TraceFixtures.h"
#include "raster/trace/CPixelMapThinner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The K3M rounds by scans of the zone, with the thinner's own tables.
CTraceImage ScannedSkeleton(CTraceImage image, const PixelZone& zone, bool closedOnly)
{
    static const std::vector<int> a1 = {7, 14, 28, 56, 112, 131, 193, 224};
    static const std::vector<int> a2 = {7, 14, 15, 28, 30, 56, 60, 112, 120, 131, 135, 193, 195, 224, 225, 240};
    static const std::vector<int> a3 = {7,   14,  15,  28,  30,  31,  56,  60,  62,  112, 120, 124,
                                        131, 135, 143, 193, 195, 199, 224, 225, 227, 240, 241, 248};
    static const std::vector<int> a4 = {7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  112, 120, 124, 126, 131, 135,
                                        143, 159, 193, 195, 199, 207, 224, 225, 227, 231, 240, 241, 243, 248, 249, 252};
    static const std::vector<int> a5 = {7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  112, 120,
                                        124, 126, 131, 135, 143, 159, 191, 193, 195, 199, 207, 224,
                                        225, 227, 231, 239, 240, 241, 243, 248, 249, 251, 252, 254};
    const auto table = [](const std::vector<int>& codes) {
        CPixelMap::CodeTable t{};
        for (int c : codes)
            t[static_cast<std::size_t>(c)] = 1;
        return t;
    };
    CPixelMap map;
    EXPECT_TRUE(map.FromImage(image));
    auto phases1to4 = [&]() {
        map.MarkBorders(zone);
        int n = map.ThinPass(zone, table(a1));
        n += map.ThinPass(zone, table(a2));
        n += map.ThinPass(zone, table(a3));
        n += map.ThinPass(zone, table(a4));
        return n;
    };
    int count = phases1to4();
    for (;;) {
        count += map.ThinPass(zone, table(a5));
        map.KeepBit0();
        if (count == 0)
            break;
        count = phases1to4();
    }
    map.ThinToOnePixel(zone, CPixelMapThinner::TableA0());
    if (closedOnly)
        map.PruneOpenBranches(zone);
    EXPECT_TRUE(map.ToImageZone(image, zone));
    return image;
}

}  // namespace

TEST(ThinnerRounds, BorderRoundsGiveTheSkeletonOfScannedRounds)
{
    // Discs, a ring, bars and a blob with holes and a spur, touching each other.
    const auto page = [](double x, double y) {
        const bool disc = std::hypot(x - 25, y - 25) < 18;
        const bool ring = std::hypot(x - 70, y - 30) > 8 && std::hypot(x - 70, y - 30) < 20;
        const bool bar = std::fabs(y - 60) < 5 && x > 10 && x < 110;
        const bool slanted = std::fabs((x - 40) - 0.6 * (y - 70)) < 4 && y > 60 && y < 95;
        const bool blob =
            std::hypot(x - 90, y - 80) < 16 && std::hypot(x - 86, y - 76) > 4 && std::hypot(x - 96, y - 86) > 3;
        return disc || ring || bar || slanted || blob;
    };
    const CTraceImage image = tracefix::FromShape(120, 100, page);
    const struct {
        const char* name;
        PixelZone zone;
    } zones[] = {
        {"whole image", PixelZone{0, 0, 120, 100}},
        {"zone cutting the disc, ring and bar", PixelZone{15, 20, 80, 75}},
        {"zone on the image's lower right", PixelZone{60, 50, 120, 100}},
        {"zone of a few pixels", PixelZone{20, 20, 24, 23}},
    };
    for (const auto& z : zones)
        for (bool closedOnly : {false, true}) {
            CTraceImage ours = image;
            CPixelMapThinner thinner;
            bool aborted = true;
            ASSERT_TRUE(thinner.Skeletonize(ours, z.zone, closedOnly, aborted)) << z.name;
            EXPECT_FALSE(aborted);
            EXPECT_EQ(tracefix::ToRows(ours), tracefix::ToRows(ScannedSkeleton(image, z.zone, closedOnly)))
                << z.name << (closedOnly ? ", closed only" : "");
        }
}

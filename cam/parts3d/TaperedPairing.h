#pragma once
// TessaroTools' reduced tapered-part project: it reads a ".p3d" part, brings
// it to millimetres, offsets its faces by the kerf and pairs the two faces'
// contours into point lists of equal length, from which the solid of the part
// is built. It reads the "CParts3D" settings it needs and writes none; it
// places no parts and writes no machine files.

#include "cam/hotwire/CutRegionRecord.h"
#include "cam/parts3d/CTaperedPath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCurve;
class CTaperedPart;
class IniFilePath;

// The "CParts3D" values as TessaroTools reads them, in reading order. Of
// these only the kerf and the sampling step are used; the others are kept.
struct TaperedPairingSettings {
    int32_t placementType = 0;
    double partToPart = 10.0;
    double partToBorder = 10.0;
    int32_t safePlacement = 1;
    TaperedKerfSettings kerf;
    int32_t pathType = 0;
    double safeHeight = 10.0;
    double pathStep = 1.0;
    int32_t rightSideReference = 1;
    double carriageDistance = 200.0;
    double carriageMaxX = 600.0;
    double carriageMaxY = 200.0;
    double originX = 10.0;
    double originY = 0.0;
    int32_t dxfType = 1;

    static constexpr const char* kSection = "CParts3D";
    // Reads the 19 keys; a missing key keeps its default. Nothing is written.
    static TaperedPairingSettings Read(const IniFilePath& store);
};

// The paired contours of every part: profile list 0 holds the contours of the
// reference faces, list 1 those of the other faces, in matching order; each
// record's point list is filled by PairProfiles.
class C3DCuttingPath {
public:
    // A region's outline and islands, in order, each copied with its synchro
    // points into a new record of that side; false for other kinds or when no
    // contour came out.
    bool AddProfile(const CCurve& region, int side);
    // Pairs contour i of side 0 with contour i of side 1; false when the sides
    // hold different numbers of contours or a pair cannot be paired.
    bool PairProfiles(double step);
    CCutRegionArray& Profiles(int side) { return m_profiles[side == 0 ? 0 : 1]; }
    void Reset();

    std::string name = "Path";

private:
    std::array<CCutRegionArray, 2> m_profiles;
};

// Offsets each part's faces by half their kerfs (plain copies when both kerfs
// are 0), moves them by the part's position, and pairs them into path with
// the given sampling step. False when an offset or a pairing fails.
bool BuildPairedCuttingPaths(std::vector<CTaperedPart*> parts, const TaperedPairingSettings& settings, double step,
                             C3DCuttingPath& path);

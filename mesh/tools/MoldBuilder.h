#pragma once
// The two halves of a mold made from a solid: the solid is turned so that the
// parting plane lies across Z and moved to the origin (the mold frame), two
// blocks with the mold outline as their plan are built below and above the
// plane, and the solid is taken away from them (a negative mold) or added to
// them (a positive one); or the solid is only split at the plane. The halves
// are then moved so that mold A starts at the origin.

#include "mesh/CStlFile.h"

#include "core/geometry/3d/C3DPoint.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <memory>
#include <vector>

enum class MoldPlane { XY = 0, XZ = 1, YZ = 2 };
enum class MoldType { Negative = 0, Positive = 1, JustSplit = 2 };
enum class MoldShape { Box = 0, AroundSection = 1 };

struct MoldSettings {
    MoldPlane plane = MoldPlane::XY;
    double distance = 0.0;  // of the parting plane along its normal
    MoldType type = MoldType::Negative;
    double extrusionA = 0.0;  // the halves of the part lengthened at the plane
    double extrusionB = 0.0;
    MoldShape shape = MoldShape::Box;
    double offset = 0.0;  // of the shaped outline from the section
    double heightA = 0.0;
    double heightB = 0.0;
    double borderLeft = 0.0;  // the box outline's margins around the part
    double borderRight = 0.0;
    double borderBottom = 0.0;
    double borderTop = 0.0;
};

class CMoldBuilder {
public:
    // Fill colours of the outline and of the section regions.
    static constexpr int16_t kOutlineColour = 254;
    static constexpr int16_t kSectionColour = 253;
    // Extrusions up to this count as none.
    static constexpr double kNoExtrusion = 1e-7;

    // Turns the solid so that the plane's normal becomes +Z (XZ: -90 degrees
    // about X; YZ: -90 about Z, then -90 about X).
    static void TurnIntoFrame(CStlSolid& solid, MoldPlane plane);

    // Builds both molds from the part's first solid and the part's outer
    // sections in the frame's XY plane (measured from the turned part's box
    // corner). True when each mold holds one solid; for JustSplit whenever the
    // splits ran. On failure both molds are empty.
    bool Build(const CStlFile& part, const std::vector<const CCurve*>& sections, const MoldSettings& settings);
    void Clear();

    CStlFile moldA;
    CStlFile moldB;
    std::unique_ptr<CCurve> outline = std::make_unique<CCurve>();  // the blocks' plan, a region without islands
    CQVKCurves sectionRegions;                                     // one region per accepted section
    double planeHeight = 0.0;                                      // of the parting plane above mold A's lowest point
    C3DPoint shift;                                                // the final move (minus mold A's box corner)

private:
    bool BuildOutline(const std::vector<const CCurve*>& sections, const MoldSettings& settings, double dx, double dy);
    bool Construct(CStlSolid& part, const std::vector<const CCurve*>& sections, const MoldSettings& settings);
};

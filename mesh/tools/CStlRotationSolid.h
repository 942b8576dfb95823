#pragma once
// The rotation-solid tool without its window: a drawn section (a polyline)
// swept around the vertical axis along a circular or elliptical path into a
// listed solid. An open section gives a cylindric solid, closed against the
// axis; a closed one a ring. The section is chosen through a port the
// program fills with its drawing-element chooser; what the section view
// shows (the section at its radius, the closing lines, the axis) is worked
// out here.

#include "mesh/tools/CStlNewSolid.h"
#include "mesh/tools/CStlSolidList.h"

#include "core/geometry/CPoint2D.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCurve;

enum class StlRotationType { Cylindric = 0, Toroidal = 1 };

// Asks the user for a section from a drawing file: the title's string id,
// and whether only closed elements may be chosen. Fills the section and
// returns true when one was chosen.
using StlSectionChooser = std::function<bool(int titleId, bool closed, CCurve& section)>;
void SetStlSectionChooser(StlSectionChooser chooser);

// A straight line of the section view.
struct StlViewLine {
    CPoint2D from;
    CPoint2D to;
};

// What the section view shows: the section moved so that its right edge
// lies at the first radius and its bottom at y = 0, the lines closing an
// open section against the axis, and the axis itself.
struct StlSectionView {
    StlSectionView();
    ~StlSectionView();
    StlSectionView(StlSectionView&&) noexcept;
    StlSectionView& operator=(StlSectionView&&) noexcept;

    std::unique_ptr<CCurve> section;
    std::vector<StlViewLine> closing;
    StlViewLine axis;
};

// What a rotation solid remembers of its making.
struct StlRotationGeneration {
    bool made = false;
    std::string name;
    std::array<double, 3> position{};
    StlHeightAxis heightAxis = StlHeightAxis::Z;
    std::shared_ptr<CCurve> section;
    StlRotationType type = StlRotationType::Cylindric;
    bool circular = true;
    std::array<double, 4> radii{};
    int32_t edges = 0;
};

class CStlRotationSolid : public CStlSolidList<StlRotationGeneration> {
public:
    static constexpr int kSelectSectionTitle = 64742;
    static constexpr double kMinRadius = 0.1;
    static constexpr double kDefaultRadius = 50.0;
    // Added to the section's width so that a ring or a section off the axis keeps clear of it.
    static constexpr double kAxisClearance = 0.01;
    // A section end this far right of the section's left edge lies off the axis.
    static constexpr double kOffAxis = 1e-7;

    CStlRotationSolid();
    ~CStlRotationSolid() override;

    // Only a polyline section can be swept.
    bool HasSection() const;
    bool CanCreate() const override { return HasSection(); }
    // Through the chooser port; closed elements only for a ring.
    bool ChooseSection();
    // Changing the type discards the section.
    void SetType(StlRotationType chosen);
    // The smallest radius that keeps the sweep whole, into all four radii.
    void SetMinimalRadius();
    StlSectionView SectionView() const;

    std::string name = "New Solid";
    std::array<double, 3> position{};
    StlHeightAxis heightAxis = StlHeightAxis::Z;
    StlRotationType type = StlRotationType::Cylindric;
    bool circular = true;
    // x+, x-, y+, y-; with the circular path all four follow x+.
    std::array<double, 4> radii{kDefaultRadius, kDefaultRadius, kDefaultRadius, kDefaultRadius};
    int32_t edges = 0;
    std::unique_ptr<CCurve> section;

protected:
    void Clamp() override;
    bool Generate(CStlFile& file) override;
    StlRotationGeneration Stored() const override;
    void TakeBack(const StlRotationGeneration& g, CStlFile& file) override;
    std::string AppliedSolidName() const override { return name; }
};

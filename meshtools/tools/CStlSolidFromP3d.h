#pragma once
// The solid-from-tapered-part tool without its window: a ".p3d" part read
// into a cutting project without kerf, its paired wire paths sampled at the
// interpolation length, and the body the wire cuts between the two faces
// made into a listed solid (see StlTaperedSolid.h), turned onto the height
// axis and placed with its lowest corner at the position.

#include "mesh/tools/CStlNewSolid.h"
#include "mesh/tools/CStlSolidList.h"
#include "mesh/tools/StlTaperedSolid.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

// What a solid made from a part remembers.
struct StlP3dGeneration {
    bool made = false;
    std::string path;
    std::string name;
    std::array<double, 3> position{};
    StlHeightAxis heightAxis = StlHeightAxis::Z;
    double interpolation = 0.0;
};

enum class TaperedContoursStatus { Read, Unreadable, Unpaired };
struct TaperedContours {
    TaperedContoursStatus status = TaperedContoursStatus::Unreadable;
    std::vector<StlContourPair> contours;
};

// The paired contours of the part's two faces, outline first, sampled at
// step, in millimetres; the left face at z = 0 and the right face at z = the
// part's width. Unreadable: the part could not be read (reported: 63908);
// unpaired: its faces cannot be paired (different island counts).
TaperedContours ReadTaperedContours(const std::filesystem::path& path, double step);

class CStlSolidFromP3d : public CStlSolidList<StlP3dGeneration> {
public:
    static constexpr double kMinInterpolation = 0.5;
    static constexpr double kDefaultInterpolation = 2.0;

    bool CanCreate() const override { return !path.empty(); }
    // The part file chosen: its title names the solid.
    bool Browse();
    void SetPath(const std::filesystem::path& part);

    std::string path;
    std::string name = "New Solid";
    std::array<double, 3> position{};
    StlHeightAxis heightAxis = StlHeightAxis::Z;
    bool reduce = true;
    double interpolation = kDefaultInterpolation;

protected:
    void Clamp() override;
    bool Generate(CStlFile& file) override;
    StlP3dGeneration Stored() const override;
    void TakeBack(const StlP3dGeneration& g, CStlFile& file) override;
    std::string AppliedSolidName() const override { return name; }
};

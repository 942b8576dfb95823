#pragma once
// The openscad parts of the milling tests (tests/data/parts3d/milling/shapes.scad),
// made into STL files of the running test's home folder.

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace milling_test {

inline bool HaveOpenscad()
{
    return std::system("command -v openscad >/dev/null 2>&1") == 0;
}

inline std::filesystem::path MakeShape(const std::string& shape)
{
    const std::filesystem::path out = TestHome() / (shape + ".stl");
    const std::filesystem::path scad = TestDataFolder() / "parts3d" / "milling" / "shapes.scad";
    CommandOutput("openscad -D 'shape=\"" + shape + "\"' -o '" + out.string() + "' '" + scad.string() +
                  "' >/dev/null 2>&1");
    return out;
}

inline std::unique_ptr<CStlPart> LoadShape(const std::string& shape)
{
    auto part = std::make_unique<CStlPart>();
    EXPECT_TRUE(part->LoadStl(MakeShape(shape), false)) << shape;
    return part;
}

// A stack of the one shape with tool d, accuracy level and the lateral axis on or off.
inline CStackedPartEntry* MakeStack(CStackedParts& stack, const std::string& shape, double d, int level, bool lateral)
{
    CStackedPartEntry* e = stack.AddStlPart(-1, LoadShape(shape), shape);
    e->millingEnableYAxis = lateral ? 1 : 0;
    stack.milling.ToolDiameterMM = d;
    stack.milling.Accuracy = level;
    stack.UpdateLayout();
    return e;
}

}  // namespace milling_test

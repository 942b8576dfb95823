#pragma once
// The measures and the edge check of one STL solid as the information dialog
// and the check-and-repair tool show them: texts in the program-wide unit and
// a verdict, good when no edge is unmatched, inverted or multiple.

#include <array>
#include <cstdint>
#include <string>

class CStlSolid;
class CUnitOfMeasure;

enum class StlVerdict { Good, Bad };

struct StlRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct StlSolidInfo {
    // Min, max and size along X, then along Y, then along Z, each with its unit.
    std::array<std::string, 9> box;
    std::string volume;
    std::string area;
    std::string triangles;
    std::string points;
    std::string edges;
    std::string inverted;
    std::string unmatched;
    std::string multiple;
    StlVerdict verdict = StlVerdict::Good;
    std::string verdictText;
    StlRgb verdictColour;
};

// Area and volume factors of inch mode.
inline constexpr double kSquareInchesPerMM2 = 0.0015500031000062;
inline constexpr double kCubicInchesPerMM3 = 0.000061023744094732284;

// The solid computes its figures once and keeps them until its triangles change.
StlSolidInfo ComputeSolidInfo(CStlSolid& solid, const CUnitOfMeasure& unit);

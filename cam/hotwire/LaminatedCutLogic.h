#pragma once
// What the Laminated cut dialog does, without its window: a foam block sliced
// into sheets by horizontal cuts across it and vertical cuts down to a safe
// height, in machine coordinates, with the block's preview and the settings.
// The path lives in the logic's own engine, which only holds it.

#include "cam/hotwire/CutLogicBase.h"
#include "core/geometry/CPoint2D.h"

#include <optional>

// The values of the dialog's controls, lengths in millimetres.
struct LaminatedCutValues {
    int applyKerf = 1;
    double kerf = 2.0;
    double blockWidth = 100.0;
    double blockHeight = 100.0;
    double offsetX = 10.0;
    double offsetY = 10.0;
    int homeRight = 0;  // home beside the block's right side, else its left
    int backToHome = 1;
    int verticalFirst = 0;
    int horApply = 1;
    int horCutAwayFirst = 0;
    int horLimit = 0;
    double horThickness = 10.0;
    int horLimitNumber = 5;
    double horCutAway = 5.0;
    double horSafeGround = 5.0;
    int vertApply = 1;
    int vertCutAwayFirst = 0;
    int vertLimit = 0;
    double vertThickness = 10.0;
    int vertLimitNumber = 5;
    double vertCutAway = 5.0;
    double vertSafeGround = 5.0;
    int vertAvoidXMoves = 1;
    double safe = 10.0;
    int application = 0;
};

class CLaminatedCutLogic : public CCutLogicBase {
public:
    static constexpr const char* kSection = "LaminatedCut";
    static constexpr double kMinBlockSide = 1.0;
    static constexpr double kMinThickness = 0.5;

    void ReadSettings(const IniFilePath& store);
    // The lower limits applied, then every key written.
    void WriteSettings(const IniFilePath& store);

    LaminatedCutValues values;

    // The sheets' path into the engine (settings written first), then the
    // preview and the engine's home positions. No path, and a message, when
    // no machine could cut so many sheets.
    void CreateLaminatedPath(const IniFilePath& store);

    // The preview of the block and the axes only.
    void DrawBlockPreview();
    // The engine's home-in and home-out beside the path's extents.
    void AdjustHomes();

    double Kerf() const { return values.applyKerf ? values.kerf : 0.0; }
    double LeftTravelX() const { return values.offsetX - values.safe; }
    double RightTravelX() const { return values.offsetX + values.blockWidth + values.safe; }
    double TravelHeight() const { return values.offsetY + values.blockHeight + values.safe; }
    double BlockCentreX() const { return values.offsetX + values.blockWidth * 0.5; }

private:
    CPoint2D LastPoint() const;
    double OppositeSideX() const;
    void LinkTo(const CPoint2D& target, bool cut);
    // The sheets of each direction; nothing when no machine could cut so many.
    std::optional<int> HorizontalSheets() const;
    std::optional<int> VerticalSheets() const;
    void AddHorizontalCuts();
    void AddVerticalCuts();
};

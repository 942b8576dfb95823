#pragma once
// What the New CAD drawing dialog decides: the drawing's unit from the units
// table, its precision (the length tolerance) and its sheet, a named paper
// less its margins or a custom size. The choices are kept in the settings
// section "NewCadDoc" and offered again next time.

#include "core/settings/IniFilePath.h"

#include <functional>
#include <string>
#include <vector>

class CPaperSizeTable;
class CUnitsTable;

// A row of the format combo: its text and its data (paper index + 1 upright,
// -(index + 1) turned).
struct NewSheetFormatRow {
    std::string text;
    int data = 0;
};

struct NewSheetFormats {
    std::vector<NewSheetFormatRow> rows;
    int selected = -1;
};

class CNewCadDrawingLogic {
public:
    static constexpr const char* kSection = "NewCadDoc";
    // A unit this much larger than the scale asks whether it is meant.
    static constexpr double kLargeUnitRatio = 1000.0;
    static constexpr int kAskUnitAndScale = 63263;
    static constexpr double kMinPrecision = 1e-6;

    // Reads the remembered choices; an empty format name becomes the smallest
    // paper holding the sheet either way.
    CNewCadDrawingLogic(const CUnitsTable& units, const CPaperSizeTable& papers, IniFilePath store = IniFilePath());

    // The unit system of the program and the current length tolerance: a
    // remembered millimetre turns into inch in inch mode and back.
    void Initialise(bool inchMode, double lengthTolerance);

    // The unit combo: names and their unit indices; the row to select is the
    // first beginning with the unit name, else the first row.
    std::vector<std::pair<std::string, int>> UnitItems() const;
    int SelectedUnitRow() const;
    // A unit chosen (an index of the units table): name, symbol and factor.
    void ChooseUnit(int unitIndex);
    // The format combo in the current unit (decimals 2 and the unit symbol) or
    // in millimetres without decimals (the refill of the common switch).
    NewSheetFormats FormatRows(bool inMillimetres = false, int previousData = 0) const;
    // A paper chosen: its name, and the sheet it leaves inside its margins.
    void ChooseFormat(int data);

    // OK with the typed precision and the sheet in the current unit. False
    // keeps the dialog open (the unit was not confirmed); the length tolerance
    // and the settings change only when it returns true.
    bool Accept(double typedPrecision, double widthInUnit, double heightInUnit,
                const std::function<bool(int id, const std::string& text)>& ask);

    std::string unitName = "millimeter";
    std::string unitAbbrev = "mm";
    double unitFactor = 1.0;  // millimetres per unit
    double scale = 1.0;
    int commonUnits = 1;
    int sheetType = 0;  // 0 a named paper, 1 a custom size
    int commonFormats = 1;
    std::string formatName;
    double width = 270.0;  // millimetres
    double height = 200.0;
    std::string templateFile;
    double precision = 0.0;

private:
    const CUnitsTable& m_units;
    const CPaperSizeTable& m_papers;
    IniFilePath m_store;
};

// The sheet a paper leaves: 40 mm off its longer side and 15 off the shorter.
void SheetInsidePaper(double paperWidth, double paperHeight, double& width, double& height);

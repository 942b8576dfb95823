#pragma once
// The program-wide unit in which the cutting and milling dialogs show lengths and
// speeds. Everything is held in millimetres; this converts and formats for display.
// Settings: section "UnitaMisura", key "Codice" (0 millimetres, 1 inches; any other
// value counts as millimetres).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CUnitsTable;

class CUnitOfMeasure {
public:
    static constexpr double kMMPerInch = 25.4;
    static constexpr double kInchPerMM = 0.03937007874015748;
    static constexpr double kMMsToInMin = 2.3622047244094486;

    // Reads the code from the settings file.
    CUnitOfMeasure();

    int GetCode() const { return m_code; }
    // Without writing it to the settings file.
    void SetCode(int code) { m_code = code; }
    // The dialog's OK: the code is kept and written to the settings file.
    bool StoreCode(int code);
    // TessaroTools' start with a unit letter: any non-zero flag is inches (code 1),
    // zero millimetres; the code is written to the settings file at once.
    bool SetUnit(int flag) { return StoreCode(flag != 0 ? 1 : 0); }

    bool IsInch() const { return m_code == 1; }
    double ToMM(double value) const { return IsInch() ? value * kMMPerInch : value; }
    double FromMM(double value) const { return IsInch() ? value * kInchPerMM : value; }
    double SpeedFromMMs(double speed) const { return IsInch() ? speed * kMMsToInMin : speed; }
    std::string FormatNumber(double value) const;
    std::string FormatLength(double valueMM) const { return FormatNumber(FromMM(valueMM)); }
    std::string FormatWithUnit(double valueMM, int decimalsMM, int decimalsInch) const;
    std::string GetUnitName() const { return IsInch() ? "inches" : "mm"; }
    std::string GetUnitAbbrev() const { return IsInch() ? "in" : "mm"; }
    std::string GetSpeedUnitName() const { return IsInch() ? "in/min" : "mm/s"; }

private:
    int m_code = 0;
};

// The program-wide unit.
CUnitOfMeasure& GetUnitOfMeasure();

// The scale of the drawing being edited (1.0 at start), that dimension defaults divide by.
double& GlobalDrawingScale();

// What the unit and scale dialog decides on OK.
class CUnitAndScaleLogic {
public:
    static constexpr double kMinScale = 1e-7;
    static constexpr double kMinPrecision = 1e-6;
    static constexpr double kConfirmRatio = 1000.0;
    static constexpr int IDS_CONFIRM_UNIT_SCALE = 63263;

    enum class Outcome { Closed, StayOpen };

    std::string m_unitName;
    std::string m_unitSymbol;
    double m_unitFactor = 1.0;
    double m_scale = 1.0;
    double m_precision = 0.02;  // shown from and stored into the options' TollUnits
    int m_showCommon = 1;

    // selectedUnit: index in the units table, -1 for none. ask: the yes/no question,
    // true for yes. On Closed the values are taken: TollUnits and the drawing scale
    // change; on StayOpen nothing does.
    Outcome OnOk(const CUnitsTable& units, int selectedUnit, double scaleValue, double precisionValue,
                 const std::function<bool(int id, const std::string& text)>& ask);
};

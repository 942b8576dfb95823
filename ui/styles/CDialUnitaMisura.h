#pragma once
// The dialogs of units: "Select the unit of measurement" (millimetres or inches for the
// cutting dialogs) and "Unit and scale" of a drawing.

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/CUnitsTable.h"
#include "ui/framework/CContextDialog.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CDialUnitaMisura : public CContextDialog {
public:
    explicit CDialUnitaMisura(CUnitOfMeasure& unit, QWidget* parent = nullptr);
    void Prepare();
    QRadioButton* InchButton() const { return m_inch; }
    void accept() override;
    int exec() override;
    std::function<void()> m_help;

private:
    CUnitOfMeasure& m_unit;
    QRadioButton* m_mm = nullptr;
    QRadioButton* m_inch = nullptr;
};

class CDialUnitAndScale : public CContextDialog {
public:
    // With an empty path: the units file of the data folder.
    explicit CDialUnitAndScale(QWidget* parent = nullptr, const std::filesystem::path& unitsFile = {});

    CUnitAndScaleLogic& Logic() { return m_logic; }
    void Prepare();
    void FillUnits();
    QComboBox* UnitCombo() const { return m_combo; }
    QCheckBox* CommonCheck() const { return m_common; }
    QLineEdit* ScaleEdit() const { return m_scale; }
    QLineEdit* PrecisionEdit() const { return m_precision; }

    // The question box; tests put in their own answer.
    std::function<bool(int id, const std::string& text)> m_ask;
    std::function<void()> m_help;

    void accept() override;
    int exec() override;

private:
    CUnitAndScaleLogic m_logic;
    CUnitsTable m_units;
    QComboBox* m_combo = nullptr;
    QCheckBox* m_common = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_precision = nullptr;
};

#pragma once
// "New CAD drawing manager :": the unit, the precision and the sheet of a new
// drawing (a named paper or a custom size). Its logic decides; OK writes the
// choices to the settings and sets the length tolerance.

#include "ui/views/CPaperSizeTable.h"
#include "core/settings/CUnitsTable.h"
#include "ui/dialogs/NewCadDrawingLogic.h"
#include "ui/framework/CContextDialog.h"

#include <functional>
#include <memory>

class CCadDrawing;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDialNewCadDrawing : public CContextDialog {
    Q_OBJECT
public:
    // The units and papers files of the data folder unless given.
    explicit CDialNewCadDrawing(QWidget* parent = nullptr, const std::filesystem::path& unitsFile = {},
                                const std::filesystem::path& papersFile = {}, IniFilePath store = IniFilePath());
    ~CDialNewCadDrawing() override;

    const CNewCadDrawingLogic& Logic() const { return *m_logic; }
    // After OK: the new drawing's unit, scale, precision and sheet.
    void ApplyTo(CCadDrawing& drawing) const;
    // The question before an unusually large unit; Yes by default through the reporter.
    std::function<bool(int id, const std::string& text)> ask;

    QComboBox* UnitCombo() const { return m_unit; }
    QComboBox* FormatCombo() const { return m_format; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* PrecisionEdit() const { return m_precision; }

private:
    void FillUnits();
    void FillFormats(bool inMillimetres = false);
    void ShowSize();
    void TakeTypedSize();
    void EnableBySheetType();
    void OnOk();

    CUnitsTable m_units;
    CPaperSizeTable m_papers;
    std::unique_ptr<CNewCadDrawingLogic> m_logic;
    QComboBox* m_unit = nullptr;
    QCheckBox* m_commonUnits = nullptr;
    QLabel* m_abbrevSize = nullptr;
    QLabel* m_abbrevPrecision = nullptr;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_custom = nullptr;
    QCheckBox* m_commonFormats = nullptr;
    QComboBox* m_format = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_precision = nullptr;
};

#pragma once
// "Hatch style settings:": edits one hatch style in place on five pages
// (general, flood fill, line families, symbol families, preview). Pages 1 and
// 2 write when left and on OK; pages 3 and 4 write as their controls change.

#include "ui/framework/CContextPropertySheet.h"

#include <string>
#include <vector>

class CColorPalette;
class CEditReal;
class CEditRealPositive;
class CEditStyleName;
class CHatchStyle;
class CHatchStyleTable;
class CLinePatternTable;
class CSymbolLibrary;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CDialHatchStyleSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    // list: the list the style is edited for (the duplicate test looks there);
    // global: name and family may change.
    CDialHatchStyleSheet(CHatchStyle& style, const CHatchStyleTable* list, const std::vector<std::string>& families,
                         bool global, const CLinePatternTable& patterns, const CSymbolLibrary& symbols,
                         QWidget* parent = nullptr);
    ~CDialHatchStyleSheet() override;

    CEditStyleName* NameEdit() const { return m_name; }
    QComboBox* FamilyCombo() const { return m_family; }
    CEditRealPositive* ScaleEdit() const { return m_scale; }
    CEditReal* AngleEdit() const { return m_angle; }
    QTreeWidget* LineList() const { return m_lines; }
    QComboBox* LinetypeCombo() const { return m_lineType; }
    CEditReal* LineAngleEdit() const { return m_lineAngle; }
    QPushButton* AddLineButton() const { return m_addLine; }
    QTreeWidget* SymbolList() const { return m_symbolRows; }
    CEditReal* RowAngleEdit() const { return m_rowAngle; }
    QLabel* Preview() const { return m_preview; }

    // Page 1 into the style; false (and a message) while the name is refused.
    bool StoreGeneral();
    void StoreFloodFill();
    void accept() override;

private:
    void LoadGeneral();
    void LoadFloodFill();
    void FillLineList(bool keepSelection);
    void SelectLineRow();
    void WriteLineControls(bool append);
    void FillSymbolRows(bool keepSelection);
    void SelectSymbolRow();
    void WriteSymbolControls(bool append);
    void UpdatePreview();
    int CurrentRow(const QTreeWidget* list) const;

    CHatchStyle& m_style;
    const CHatchStyleTable* m_list;
    const CLinePatternTable& m_patterns;
    const CSymbolLibrary& m_symbols;
    std::unique_ptr<CColorPalette> m_palette;
    std::string m_originalName;
    bool m_global;
    bool m_lineGuard = true;
    bool m_symbolGuard = true;
    int m_previousPage = 0;
    // page 1
    CEditStyleName* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_family = nullptr;
    CEditRealPositive* m_scale = nullptr;
    CEditReal* m_angle = nullptr;
    // page 2
    QComboBox* m_fillColour = nullptr;
    QComboBox* m_transparency = nullptr;
    QCheckBox* m_applyFill = nullptr;
    // page 3
    QTreeWidget* m_lines = nullptr;
    QComboBox* m_lineColour = nullptr;
    QComboBox* m_lineType = nullptr;
    QComboBox* m_lineWeight = nullptr;
    CEditReal* m_lineAngle = nullptr;
    CEditReal* m_lineValues[4] = {};
    QPushButton* m_addLine = nullptr;
    QPushButton* m_removeLine = nullptr;
    // page 4
    QTreeWidget* m_symbolRows = nullptr;
    QLabel* m_symbolName = nullptr;
    QLabel* m_symbolPicture = nullptr;
    QComboBox* m_symbolColour = nullptr;
    QComboBox* m_symbolWeight = nullptr;
    CEditReal* m_symbolAngle = nullptr;
    CEditRealPositive* m_symbolScale = nullptr;
    CEditReal* m_xAngle = nullptr;
    CEditReal* m_rowAngle = nullptr;
    CEditReal* m_symbolValues[4] = {};
    QPushButton* m_addSymbol = nullptr;
    QPushButton* m_removeSymbol = nullptr;
    // page 5
    QLabel* m_preview = nullptr;
};

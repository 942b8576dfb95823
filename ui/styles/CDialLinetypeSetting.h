#pragma once
// The "Linetype setting" dialog: edits one line pattern in place (pen steps,
// symbols along the line, scale, lineweight) with a live preview. The caller
// edits a copy and keeps it on OK.

#include "ui/framework/CContextDialog.h"

#include <string>

class CEditReal;
class CEditRealPositive;
class CEditStyleName;
class CLinePattern;
class CLinePatternTable;
class CSymbolLibrary;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CDialLinetypeSetting : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 316;
    // list: the list the pattern is edited for (the duplicate test looks
    // there); a new pattern starts as a dash of 5 and a gap of 5.
    CDialLinetypeSetting(CLinePattern& pattern, bool newPattern, const CLinePatternTable* list,
                         const CSymbolLibrary& symbols, QWidget* parent = nullptr);

    void SetNameEditable(bool editable);
    // The scale the preview strokes the pattern at.
    double m_previewScale = 1.0;
    // The drawing scale below ten times which a pattern's length asks to be confirmed.
    double m_drawingScale = 1.0;

    QLineEdit* NameEdit() const;
    QTreeWidget* Elements() const { return m_elements; }
    QCheckBox* SolidCheck() const { return m_solid; }
    QCheckBox* PenDownCheck() const { return m_penDown; }
    CEditRealPositive* XEdit() const { return m_x; }
    CEditReal* YEdit() const { return m_y; }
    CEditRealPositive* ScaleEdit() const { return m_scale; }
    QPushButton* AddElementButton() const { return m_addElement; }
    QPushButton* RemoveElementButton() const { return m_removeElement; }
    QLabel* LengthLabel() const { return m_length; }
    QLabel* Preview() const { return m_preview; }

    void FillElementList(bool keepSelection);
    void UpdateElementControls();
    void ApplyElementControls();
    void UpdateSymbolButtons();
    void ApplySymbolControls();
    void accept() override;

private:
    void UpdateLength();
    void UpdatePreview();
    void FillSymbolList(bool keepSelection);
    int SelectedElement() const;
    int SelectedSymbol() const;

    CLinePattern& m_pattern;
    const CLinePatternTable* m_list;
    const CSymbolLibrary& m_symbols;
    std::string m_originalName;
    bool m_elementGuard = true;
    bool m_symbolGuard = true;
    CEditStyleName* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    CEditRealPositive* m_scale = nullptr;
    QCheckBox* m_adjust = nullptr;
    CEditRealPositive* m_lineweight = nullptr;
    QCheckBox* m_solid = nullptr;
    QTreeWidget* m_elements = nullptr;
    QCheckBox* m_penDown = nullptr;
    CEditRealPositive* m_x = nullptr;
    CEditReal* m_y = nullptr;
    QPushButton* m_addElement = nullptr;
    QPushButton* m_removeElement = nullptr;
    QLabel* m_length = nullptr;
    QTreeWidget* m_symbolList = nullptr;
    QLabel* m_symbolPicture = nullptr;
    QLabel* m_symbolName = nullptr;
    CEditRealPositive* m_symbolScale = nullptr;
    CEditRealPositive* m_spacing = nullptr;
    CEditRealPositive* m_offset = nullptr;
    CEditReal* m_angle = nullptr;
    QCheckBox* m_align = nullptr;
    QPushButton* m_addSymbol = nullptr;
    QPushButton* m_removeSymbol = nullptr;
    QLabel* m_preview = nullptr;
};

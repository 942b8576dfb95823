#pragma once
// The "Text style" dialog: edits one text style in place (name, font, font
// style, height, effects) with a live preview. The names it refuses are those
// the list the style belongs to already holds.

#include "ui/framework/CContextDialog.h"

#include <string>

class CEditReal;
class CEditRealPositive;
class CEditStyleName;
class CTextStyle;
class CTextStyleTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CDialTextStyle : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 364;
    // list: the list the style is edited for (the duplicate test looks there).
    CDialTextStyle(CTextStyle& style, const CTextStyleTable* list, QWidget* parent = nullptr);

    // Copies the controls into the style, with the limits of width and slant.
    void ApplyControls();

    CEditStyleName* NameEdit() const { return m_name; }
    QComboBox* FontNames() const { return m_fontNames; }
    QComboBox* FontStyles() const { return m_fontStyles; }
    CEditRealPositive* HeightEdit() const { return m_height; }
    CEditRealPositive* WidthEdit() const { return m_width; }
    CEditReal* ObliqueEdit() const { return m_oblique; }
    QCheckBox* Backwards() const { return m_backwards; }
    QCheckBox* UpsideDown() const { return m_upsideDown; }
    QLabel* Preview() const { return m_preview; }

    void accept() override;

private:
    void UpdatePreview();

    CTextStyle& m_style;
    const CTextStyleTable* m_list;
    std::string m_originalName;
    CEditStyleName* m_name = nullptr;
    QComboBox* m_fontNames = nullptr;
    QComboBox* m_fontStyles = nullptr;
    CEditRealPositive* m_height = nullptr;
    CEditRealPositive* m_width = nullptr;
    CEditReal* m_oblique = nullptr;
    QCheckBox* m_backwards = nullptr;
    QCheckBox* m_upsideDown = nullptr;
    QLineEdit* m_sample = nullptr;
    QLabel* m_preview = nullptr;
};

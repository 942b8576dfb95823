#pragma once
// "Block definition": a new block from the selected objects, or changes to an
// existing one (name, base point, unit, description, whether its inserts may
// be exploded or must scale uniformly), and what becomes of the selected
// objects. The base point pick and the selection happen in the view: the
// dialog closes with the button's number and opens again afterwards with
// what the user entered, which the view keeps in its job record.

#include "ui/framework/CContextDialog.h"

#include <memory>

class CadViewCore;
class CBlockDef;
class CBlockPreview;
class CEditReal;
class CUnitsTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct BlockDefinitionJob;

class CDialBlockDefinition : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 458;
    // The results besides Accepted (the drawing changed) and Rejected.
    static constexpr int kPickPoint = 2027;
    static constexpr int kSelectObjects = 2030;

    CDialBlockDefinition(CadViewCore& core, BlockDefinitionJob& job, QWidget* parent = nullptr);
    ~CDialBlockDefinition() override;

    QComboBox* NameCombo() const { return m_name; }
    QPushButton* PickPointButton() const { return m_pick; }
    QPushButton* SelectObjectsButton() const { return m_select; }
    CEditReal* BaseXEdit() const { return m_baseX; }
    CEditReal* BaseYEdit() const { return m_baseY; }
    QRadioButton* OptionButton(int option) const { return m_options[option]; }
    QLabel* CountText() const { return m_count; }
    QComboBox* UnitCombo() const { return m_units; }
    QPlainTextEdit* DescriptionEdit() const { return m_description; }
    QCheckBox* AllowExplodingCheck() const { return m_allowExploding; }
    QCheckBox* ScaleUniformlyCheck() const { return m_scaleUniformly; }
    QPushButton* OkButton() const { return m_ok; }
    CBlockPreview* Preview() const { return m_preview; }

public slots:
    void accept() override;

private:
    void ReadControls();
    void WriteControls();
    void FillNames();
    void FillUnits();
    void UpdateState();
    void UpdatePreview();
    void OnNameEdited(const QString& text);
    void OnNameChosen(int index);
    void OnValueChanged();
    void EndFor(int result);

    CadViewCore& m_core;
    BlockDefinitionJob& m_job;
    std::unique_ptr<CUnitsTable> m_unitTable;
    // The selected objects as the preview shows them.
    std::unique_ptr<CBlockDef> m_selectionCopy;
    bool m_updating = false;
    QComboBox* m_name;
    QPushButton* m_pick;
    CEditReal* m_baseX;
    CEditReal* m_baseY;
    QPushButton* m_select;
    QRadioButton* m_options[3];
    QLabel* m_count;
    QComboBox* m_units;
    QCheckBox* m_commonUnits;
    QPlainTextEdit* m_description;
    QCheckBox* m_allowExploding;
    QCheckBox* m_scaleUniformly;
    CBlockPreview* m_preview;
    QPushButton* m_ok;
};

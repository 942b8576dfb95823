#pragma once
// "Selected object(s) properties": the selection sorted into groups of like
// objects, a combo to pick the group and a property tree of its values.
// Values that differ among the objects show "** VARIES **". Apply (and OK)
// copies the edited values into every object of the group.

#include "ui/dialogs/ObjectPropertyGroups.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCadDrawing;
class CPropertyGridWnd;
class CPropertyTreeItem;
class CTextStyle;
class CTextStyleTable;
class CDimensionStyle;
class CToleranceFrameData;
class QComboBox;
class QPushButton;

// The dialogs the tree's buttons open; an unset one says that it is not
// available yet. Each edits the record it is given and answers true for OK;
// on Cancel the record is left as it was. The text style dialog refuses the
// names the drawing's table (list) gives other styles.
struct PropertyDialogPorts {
    std::function<bool(QWidget* parent, CTextStyle&, const CTextStyleTable* list)> textStyle;
    std::function<bool(QWidget* parent, CDimensionStyle&)> dimensionStyle;
    std::function<bool(QWidget* parent, CToleranceFrameData&)> toleranceFrame;
};
PropertyDialogPorts& GetPropertyDialogPorts();

class CDialProperties : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 472;
    static constexpr int kTreeId = 1000;

    // afterApply repaints the view that opened the dialog.
    CDialProperties(CCadDrawing& drawing, std::function<void()> afterApply, QWidget* parent = nullptr);
    ~CDialProperties() override;

    // Whether Apply changed at least one object.
    bool IsModified() const { return m_modified; }

    QComboBox* GroupCombo() const { return m_groupCombo; }
    CPropertyGridWnd* Tree() const { return m_tree; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    const PropertyGroupList& Groups() const { return m_groups; }
    CPropertyGroup* ShownGroup() const;
    // The row of a property index; null when the shown group has none.
    CPropertyTreeItem* Row(int index) const;
    // The label of the first row whose label begins with text; null when none.
    CPropertyTreeItem* RowLabelled(const QString& text) const;
    bool HasPendingEdits() const;
    // The rows of the shown group as read back.
    PropertyRows CollectRows() const;

    void OnApply();
    void accept() override;
    void reject() override;

private:
    void BuildGroups();
    void ShowGroup();
    void OnSelchangeGroup(int index);
    void OnTreeItemChanged(CPropertyTreeItem* item);
    void AddGeneralRows(CPropertyGroup& group);
    void AddKindRows(CPropertyGroup& group);
    void AddVerticesList(CPropertyTreeItem* parent, CCurve& c, bool extraColumns);
    CPropertyTreeItem* AddReadOnly(CPropertyTreeItem* parent, int key, const QString& label, const QString& text);
    CPropertyTreeItem* AddMeasure(CPropertyTreeItem* parent, const char* label, int id, double value, bool area);
    CPropertyTreeItem* AddEdit(CPropertyTreeItem* parent, int index, const QString& label, unsigned flags,
                               const QString& text);
    QComboBox* AddList(CPropertyTreeItem* parent, int index, const QString& label);
    void AddVariesEntry(QComboBox* combo) const;
    void UpdateCircleRows(int committed);
    void UpdateRegionRows();
    void DeleteWorkingCopies();
    PropertyEditContext Context() const;
    std::string CurrentGroupName() const;
    bool AskCancelEdits();
    QString LengthSuffix() const;
    QString AreaSuffix() const;
    // Buttons of the tree.
    void OnModifyTextStyle();
    void OnModifyText();
    void OnModifyDimensionStyle();
    void OnToleranceSettings();

    CCadDrawing& m_drawing;
    std::function<void()> m_afterApply;
    PropertyGroupList m_groups;
    CPropertyGridWnd* m_tree = nullptr;
    QComboBox* m_groupCombo = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    int m_shown = -1;
    bool m_modified = false;
    bool m_filling = false;
    std::unique_ptr<CTextStyle> m_textStyle;
    std::unique_ptr<CDimensionStyle> m_dimensionStyle;
    std::unique_ptr<CToleranceFrameData> m_toleranceFrame;
};

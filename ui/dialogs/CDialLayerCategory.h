#pragma once
// The "Category definition" dialog: a layer category's name, its automatic
// selection and its rules, with a preview of the layers the category picks. Rule
// edits change the category at once (they stay after Cancel); the name and the
// automatic selection are written only on OK.

#include "ui/framework/CContextDialog.h"

class CLayerCategory;
class CLayersManagerLogic;
class ILayerListChoosers;
class CLayerFilterListCtrl;
class CLayerListCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDialLayerCategory : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 475;
    enum : int {
        kName = 1002,
        kAutoSelect = 1141,
        kRules = 1849,
        kAddRule = 2081,
        kRemoveRule = 2082,
        kPreview = 1848,
        kPreviewCount = 1021,
    };

    // owner: the layers manager's logic, whose working table shows the preview.
    // isNew: the category was just made; it gets one rule that matches every layer.
    CDialLayerCategory(CLayersManagerLogic& owner, ILayerListChoosers* choosers, CLayerCategory& category, bool isNew,
                       QWidget* parent);

    void Prepare();
    int exec() override;
    void accept() override;

    CLayerFilterListCtrl* Rules() const { return m_rules; }
    CLayerListCtrl* Preview() const { return m_preview; }
    QLabel* PreviewCount() const { return m_count; }
    QLineEdit* NameEdit() const { return m_name; }

    void FillRuleList();
    void RefreshPreview();

private:
    void UpdateRemoveButton();

    CLayersManagerLogic& m_owner;
    ILayerListChoosers* m_choosers;
    CLayerCategory& m_category;
    bool m_new;
    bool m_initialised = false;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_autoSelect = nullptr;
    CLayerFilterListCtrl* m_rules = nullptr;
    QPushButton* m_remove = nullptr;
    CLayerListCtrl* m_preview = nullptr;
    QLabel* m_count = nullptr;
};

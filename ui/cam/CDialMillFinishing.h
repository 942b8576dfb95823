#pragma once
// "Lathe type Milling finishing" (604): the milling of a whole stack after it
// was cut. The Mill Stl Part dialog on the opener's stack (edited in place, not
// owned), with a list of the parts (top of the stack first) whose selected
// entry's options the controls show: besides the STL options, "Apply Milling",
// and for TwistRot parts "Apply Rounding" and "Number of virtual rotations:".
// Saving goes through the opener.

#include "ui/cam/CDialMillStlPart.h"

#include <functional>

class QTreeWidget;

class CDialMillFinishing : public CDialMillStlPart {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 604;

    CDialMillFinishing(CStackedParts& stack, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    // The stack position of the selected row's entry, or -1.
    int GetSelectedPart() const;
    void FillPartsList();
    void OnApplyToPart() override;
    void UpdateEnabling() override;
    // "Save": the opener's save of its stack file; without it nothing happens.
    std::function<bool()> saveStack;

protected:
    void OnInitDialog() override;
    CStackedPartEntry* SelectedEntry() const override;
    void PartToControls() override;

private:
    QTreeWidget* m_list = nullptr;
};

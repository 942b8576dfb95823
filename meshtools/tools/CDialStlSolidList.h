#pragma once
// The common part of the solid-creation dialogs: the name, position and
// height-axis controls, and the list of created solids in the tree, each in
// its palette colour (the selected one red), with the buttons that create,
// make again, read, remove, inspect and save them. Selecting an entry takes
// its values back into the controls.

#include "meshtools/tools/CDialStlPreview.h"

#include <array>

class CEditLength;
class IStlSolidList;
class QComboBox;
class QGridLayout;
class QLineEdit;

class CDialStlSolidList : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kNameId = 2168;
    static constexpr int kHeightAxisId = 2461;
    static constexpr std::array<int, 3> kPositionIds = {1924, 1925, 1926};
    static constexpr int kCreateId = 2361;
    static constexpr int kApplyId = 1026;
    static constexpr int kLoadId = 1936;
    static constexpr int kRemoveId = 1580;
    static constexpr int kInfoId = 2446;
    static constexpr int kSaveId = 2182;

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* HeightAxis() const { return m_axis; }
    CEditLength* PositionEdit(int axis) const { return m_position[static_cast<std::size_t>(axis)]; }

    void OnCreate();
    void OnApply();
    void OnLoad();
    void OnRemove();
    void OnInfo();
    void OnSave();
    virtual void UpdateButtons();

protected:
    CDialStlSolidList(int templateId, IStlSolidList& list, QWidget* parent);

    // The name row, the widget between (when given), the position rows and
    // the height-axis row, in the tool panel.
    QGridLayout* AddNameAndPlacement(QWidget* between);
    // The list's buttons, in the tool panel.
    void AddListButtons();
    // The controls into the tool's values, and back.
    virtual void ReadControls() = 0;
    virtual void ShowValues() = 0;
    // After an entry's values were taken back.
    virtual void OnTakenBack() { ShowValues(); }

    void OnSelectionChanged() override;

private:
    void AddEntryObject(int32_t index);
    void SelectEntry(int32_t index);
    void Recolour();

    IStlSolidList& m_list;
    QLineEdit* m_name = nullptr;
    QComboBox* m_axis = nullptr;
    std::array<CEditLength*, 3> m_position{};
};

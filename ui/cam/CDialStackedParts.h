#pragma once
// "Stacked Parts management" (598): one stack of TwistRot and STL parts piled
// along the rotary axis. The list shows the top of the stack first; the fields
// edit the selected part's name, gap, angle, scales and turn-over switches; parts
// come from part files or from the part dialogs; the stack opens from and saves
// to ".spt" files, shows in 3D and goes to the lathe and rotating-table cut
// dialogs. Every change marks the stack unsaved, and Cancel then asks first.
// Every control's object name is "ctl" + its number.

#include "cam/parts3d/StackedMachine.h"
#include "ui/framework/CContextDialog.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CDati3DView;
class CStackedParts;
class CStacked3DPanel;
class CStackedPartsScene;
class CStlPart;
class CTwistRotPart;
class QAction;
class QTreeWidget;

// The part dialogs the stack dialog opens (installed by the program): each edits
// the part in place and answers true on OK. Without one, its buttons are off.
struct StackedPartDialogPorts {
    std::function<bool(CTwistRotPart& part, QWidget* parent)> editTwistRot;
    std::function<bool(CStlPart& part, QWidget* parent)> editStl;
};
StackedPartDialogPorts& GetStackedPartDialogPorts();

class CDialStackedParts : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 598;
    static constexpr const char* kSection = "CDialStackedParts";
    static constexpr int kWrongFileType = 64781;
    static constexpr int kAreYouSure = 61449;
    static constexpr int kUnsavedExit = 64773;

    explicit CDialStackedParts(QWidget* parent = nullptr);
    ~CDialStackedParts() override;

    CStackedParts& Stack() { return *m_stack; }
    CDati3DView& Scene() { return *m_scene; }
    CStackedPartsScene& PartsScene() { return *m_partsScene; }
    CStacked3DPanel* Panel() const { return m_panel; }
    QTreeWidget* List() const { return m_list; }
    const std::filesystem::path& FileName() const { return m_fileName; }
    bool IsModified() const { return m_modified; }
    QAction* MenuAction(int id) const;

    int GetSelectedPartIndex() const;
    void FillPartList();
    void ShowSelectedPart();
    void ApplySelectedPart();
    void UpdateControlStates();
    void ModifySelectedPart();
    void AddPartFromFile(int position);
    void AddNewTwistRotPart(int position);
    void AddNewStlPart(int position);
    void RemoveSelectedPart();
    void RemoveAllParts();
    void MoveSelectedPart(bool up);
    void OpenStack();
    bool SaveStack();
    bool SaveStackAs();
    void OpenCutDialog(StackedMachine machine);

    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void SetModified() { m_modified = true; }
    void SelectRow(int row);
    void RebuildPreview();

    std::unique_ptr<CStackedParts> m_stack;
    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CStackedPartsScene> m_partsScene;
    CStacked3DPanel* m_panel = nullptr;
    QTreeWidget* m_list = nullptr;
    int m_swatchColour = 0;
    std::filesystem::path m_fileName;
    bool m_modified = false;
};

// "Cut as a Stacked Part" of the part dialogs: the stack dialog on a copy of the part.
void RunStackedPartsForPart(QWidget* parent, const CTwistRotPart& part);
void RunStackedPartsForPart(QWidget* parent, const CStlPart& part);
// "Cut by Lathe" and "Cut by Rotating Table" of the part dialogs: the cut dialog
// on a stack of a copy of the part.
void RunStackedCutForPart(QWidget* parent, const CTwistRotPart& part, StackedMachine machine);
void RunStackedCutForPart(QWidget* parent, const CStlPart& part, StackedMachine machine);
// The stack dialog on an empty stack (the Cutting menu and the start-up panel).
void RunStackedPartsDialog(QWidget* parent);
// The formatter's settings dialog of the machine.
void RunGCodeStackedSettings(QWidget* parent, StackedMachine machine);

#pragma once
// "Cut by Lathe" (599) and "Cut by Rotating Table" (602): the cut settings of a
// stack for one machine, a 2D preview of the stack and of the path, and the
// G-code files in the user's format or the controller's, handed to the
// controller or the simulator when asked. The dialog edits the opener's stack
// in place: check boxes at once, typed values on Apply and before every file.
// Every control's object name is "ctl" + its number.

#include "cam/parts3d/StackedMachine.h"
#include "ui/framework/CContextDialog.h"

#include <functional>
#include <memory>
#include <string>

class CEditLength;
class CQVKCurves;
class CStackedParts;
class CEditReal;
class QCheckBox;

class CDialCutLathe : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kLatheTemplateId = 599;
    static constexpr int kTableTemplateId = 602;

    CDialCutLathe(CStackedParts& stack, StackedMachine machine, QWidget* parent = nullptr);
    ~CDialCutLathe() override;

    StackedMachine Machine() const { return m_machine; }
    // "Save" saves the opener's stack file through this; without it the button is hidden.
    std::function<bool()> saveStack;
    const CQVKCurves& PreviewCurves() const { return *m_preview; }

    // Controls into the settings, the preview, the enabling.
    void Recompute();
    void UpdateEnabling();
    // The path chosen for a G-code file; empty when cancelled.
    std::string ChooseGCodeFile() const;

protected:
    void OnInitDialog() override;
    void reject() override;

private:
    void ControlsToSettings();
    void SettingsToControls();
    void ChecksToSettings();
    void BuildPreview();
    void OnApply();
    void OnCreateGCode(bool controller);
    // The preview settings opened on this dialog's rotating-axis offset; a
    // change made there comes back into the dialog and is applied.
    void OnCustomize3DPreview();

    CStackedParts& m_stack;
    StackedMachine m_machine;
    std::unique_ptr<CQVKCurves> m_preview;
    QWidget* m_view = nullptr;
};

// The rotating-table dialog: the lathe's with the table's settings.
class CDialCutTable : public CDialCutLathe {
    Q_OBJECT
public:
    explicit CDialCutTable(CStackedParts& stack, QWidget* parent = nullptr)
        : CDialCutLathe(stack, StackedMachine::Table, parent)
    {
    }
};

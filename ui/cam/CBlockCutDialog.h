#pragma once
// The frame of the cut dialogs that lay their own path over a foam block
// (Grid and Laminated): the cut dialogs' frame (preview, menus, the path
// commands and the controller box, Help, Close, the vertex numbers kept off
// while open, Escape and Alt keys kept from closing) with the block as the
// material that the 3D preview and the controller's files start from.
// Control object names are "ctl" + their numbers.

#include "ui/cam/CCutDialogBase.h"
#include "ui/cam/CutDialogCommands.h"

#include <functional>
#include <memory>

class CCuttingPath;
class QBoxLayout;
class QLabel;

class CBlockCutDialog : public CCutDialogBase {
    Q_OBJECT
public:
    CBlockCutDialog(int templateId, const QString& title, QWidget* parent);
    ~CBlockCutDialog() override;

    virtual void FillControls() = 0;
    virtual void UpdateControls() = 0;

protected:
    bool KeepsMaterialSize() const override { return true; }

    // Call from the subclass's constructor once its engine exists: the
    // menus and the frame's commands under the column of controls.
    void BuildFrame(QBoxLayout* side, const CutPathButtonLabels& labels);
    // The controls' label "um" in the user's unit.
    QLabel* UnitLabel(int id);
    // A new path: the controls read and make run under the wait cursor, then
    // the controls, the preview and the commands show the result.
    void CreatePath(const std::function<void()>& make);
    // After a new path, before the preview is drawn.
    virtual void ShowPathFigures() {}

    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once
// The frame of the cut dialogs that lay their own path over a foam block
// (Grid and Laminated): the preview beside the controls, the block's commands
// (fit, 3D preview and its settings, the export and customize menus, the
// controller box and its two commands, Help, Close), the grip numbers kept
// off while open, Escape and Alt keys kept from closing. Control object names
// are "ctl" + their numbers.

#include "ui/cam/CutDialogCommands.h"
#include "ui/framework/CContextDialog.h"

class CCuttingPath;
class CChildCadViewer2;
class QBoxLayout;
class QComboBox;
class QLabel;
class QMenu;

class CBlockCutDialog : public CContextDialog {
    Q_OBJECT
public:
    CBlockCutDialog(int templateId, QWidget* parent);
    ~CBlockCutDialog() override;

    CChildCadViewer2* Preview() const { return m_preview; }
    QMenu* ExportMenu() const { return m_exportMenu; }
    QMenu* CustomizeMenu() const { return m_customizeMenu; }

    // Hosts of the controller commands; the real file dialog and starters when empty.
    ChooseSaveFileHost chooseSaveFile;
    RunApplicationHost runApplication;

    virtual void ReadControls() = 0;
    virtual void FillControls() = 0;
    virtual void UpdateControls() = 0;

    void OnWriteApplicationFile();
    void OnRunApplication();
    void OnPreview3D();

    void reject() override;

protected:
    virtual CCuttingPath& Engine() = 0;
    // Block's lower-left corner and size, in millimetres, as last read.
    virtual void BlockPlacement(double& left, double& bottom, double& width, double& height) const = 0;
    virtual int Application() const = 0;
    virtual void AfterAdvancedSettings() {}

    // Call from the subclass's constructor once its engine exists: the
    // preview, the menus and the frame's commands under side.
    void BuildFrame(QBoxLayout* side, const QString& preview3DText, const QString& customize3DText);
    QBoxLayout* SideLayout() const { return m_side; }
    QComboBox* ApplicationBox() const { return m_application; }
    // The controls' label "um" in the user's unit.
    QLabel* UnitLabel(int id);
    // The preview shows the drawing again; fit zooms to extents.
    void ShowPreview(bool fit);
    void EnablePathCommands(bool hasPath);

    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

    template <class W>
    W* Named(W* widget, int id)
    {
        NameControl(widget, id);
        return widget;
    }

private:
    static void NameControl(QWidget* widget, int id);

    int m_savedVertexIndexes = 0;
    CChildCadViewer2* m_preview = nullptr;
    QBoxLayout* m_side = nullptr;
    QComboBox* m_application = nullptr;
    QMenu* m_exportMenu = nullptr;
    QMenu* m_customizeMenu = nullptr;
};

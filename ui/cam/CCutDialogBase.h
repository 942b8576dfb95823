#pragma once
// What the 2D cut dialogs share on screen: the preview control, vertex numbers
// switched off while the dialog is open, the placement over the work area,
// numbered controls, and, for the dialogs that cut with the engine, the two
// command menus (Export and Customize), the 3D preview buttons and the
// application box with its two buttons that write the controller's file.

#include "ui/cam/CutDialogParts.h"
#include "ui/framework/CContextDialog.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class CCuttingPath;
class CChildCadViewer2;
class QComboBox;
class QKeyEvent;
class QMenu;
class QPushButton;

class CCutDialogBase : public CContextDialog {
    Q_OBJECT
public:
    ~CCutDialogBase() override;

    CChildCadViewer2* Preview() const { return m_preview; }
    // The two popups of the command menus ("Export", "Customize"); null in
    // dialogs without an engine.
    QMenu* ExportMenu() const { return m_menus.exportMenu; }
    QMenu* CustomizeMenu() const { return m_menus.customizeMenu; }

    // Where the G-code for the selected application goes (empty: cancelled);
    // by default the reporter's save dialog.
    std::function<std::string(const std::string& proposed, const std::string& filter)> chooseSaveFile;
    // Starts the outside program with a written file; by default the
    // controller starters.
    std::function<void(const std::filesystem::path& file, int application)> runApplication;

    // The control values into the dialog's logic (settings written).
    virtual void ReadControls() {}

    // The application buttons: the file for the selected application into a
    // chosen file, or into the Temp folder and the application started.
    void OnWriteApplicationFile();
    void OnRunApplication();
    // The 3D preview of the engine's path on the material.
    void OnPreview3D();

    // Closing gives the vertex numbers back.
    void reject() override;

protected:
    CCutDialogBase(int templateId, const QString& title, QWidget* parent);

    // The frame's start: the dialog placed over the work area.
    void OnInitDialog() override;
    // At (10, 10) over the work area less 20 in width and height.
    void PlaceOnWorkArea();

    // The engine the menus and buttons work on (null: none) and the material
    // origin its files start from (the offset of the parts).
    virtual CCuttingPath* OutputEngine() { return nullptr; }
    virtual std::pair<double, double> MaterialOrigin() const { return {0.0, 0.0}; }
    // The material's size for the 3D preview; negative: the path's.
    virtual std::pair<double, double> MaterialSize() const { return {-1.0, -1.0}; }
    // Whether the controller's file keeps the material size a 3D preview set
    // (a known block) instead of measuring the path.
    virtual bool KeepsMaterialSize() const { return false; }
    // After "Advanced Path settings" changed the engine's record.
    virtual void AfterAdvancedSettings() {}

    // The application box (1916) with its three items.
    QComboBox* NewApplicationBox();
    QComboBox* ApplicationBox() const { return m_application; }
    // Menu 562 on the engine.
    void BuildCutMenus();
    // The shared controls in their order, connected: buttons 2258, the 3D
    // preview settings, 1920, the application box, buttons 1917, 1918, 1919.
    // make makes and places a button, place places the box.
    void AddPathButtons(const CutButtonMaker& make, const std::function<void(QWidget*)>& place,
                        const CutPathButtonLabels& labels = {});
    // The commands that need a path usable only with one.
    void EnablePathCommands(bool hasPath);
    // The preview drawn again; fit zooms to its extents.
    void RedrawPreview(bool fit);
    // Escape ends a pick in the preview (onEscape adds the dialog's part) and
    // Alt keys do nothing; other keys as in any dialog.
    void KeepKeysFromClosing(QKeyEvent* event, const std::function<void()>& onEscape = {});

    template <class W>
    static W* Named(W* widget, int id)
    {
        return NamedCutControl(widget, id);
    }
    static QPushButton* NewButton(QWidget* parent, int id, const QString& text);

    CChildCadViewer2* m_preview = nullptr;

private:
    HiddenVertexNumbers m_vertexNumbers;
    QComboBox* m_application = nullptr;
    CutPathMenus m_menus;
};

// The cut dialog of one logic (CSimpleCutLogic, CAlongVectorCutLogic, and on
// the block frame CGridCutLogic, CLaminatedCutLogic): the logic made and its
// settings read, its preview shown, its engine used with the offset as the
// material origin and, where the logic has a block, the block's size as the
// material's. Its members are in CutDialogFor.h: each dialog's source makes
// its own, its header says so.
template <class CutLogic, class Frame = CCutDialogBase>
class CCutDialogFor : public Frame {
public:
    ~CCutDialogFor() override;
    CutLogic& Logic() { return *m_logic; }

protected:
    CCutDialogFor(int templateId, const QString& title, QWidget* parent);

    CCuttingPath* OutputEngine() override;
    std::pair<double, double> MaterialOrigin() const override;
    std::pair<double, double> MaterialSize() const override;

    std::unique_ptr<CutLogic> m_logic;
};

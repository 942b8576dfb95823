#pragma once
// The frame the two cutting dialogs of a sliced part share: the checked list
// of pieces with its slider, the 2D preview of the selected piece, the 3D
// preview of the whole part, the check commands, "Fit to Screen " and the
// drawing export of the checked pieces. The dialog works on the caller's
// part in place. Every control's object name is "ctl" + its number.
//
// Without a 3D device the dialog still fills its controls, its list and its
// 2D preview; only the 3D view stays empty.

#include "ui/framework/CContextDialog.h"

#include <functional>
#include <memory>
#include <string>

class CCadDrawing;
class CCheckTreeCtrl;
class CChildCadViewer2;
class CDati3DView;
class CPartStlSlice;
class CQVKCurves;
class CStacked3DPanel;
class QCheckBox;
class QSlider;
class QTreeWidgetItem;
class QVBoxLayout;

class CSliceCutDialog : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTree = 2160;
    static constexpr int kCheckAll = 2486;
    static constexpr int kUncheckAll = 2487;
    static constexpr int kCheckSameDz = 2495;
    static constexpr int kCut = 2336;
    static constexpr int kSaveDrawing = 2248;
    static constexpr int kViewer = 1029;
    static constexpr int kSlider = 1154;
    static constexpr int kFit = 2263;
    static constexpr int kShowStl = 1143;
    static constexpr int kClose = 2;
    static constexpr const char* kDrawingFilter = "Varnok file (*.vk1)";

    CSliceCutDialog(int templateId, const char* section, CPartStlSlice& part, QWidget* parent);
    ~CSliceCutDialog() override;

    // Told when the user asks for a rebuild of the part's outlines.
    std::function<void()> markCallerModified;
    // The path of the drawing "Save ... .VK1" writes; empty cancels. The
    // default asks with a file dialog.
    std::function<std::string()> askDrawingPath;

    CPartStlSlice& Part() { return m_part; }
    CDati3DView& Scene() { return *m_scene; }
    CCheckTreeCtrl* Tree() const { return m_tree; }
    QSlider* Slider() const { return m_slider; }
    CChildCadViewer2* Viewer() const { return m_viewer; }
    CQVKCurves& Preview2D();
    bool Has3D() const { return m_has3D; }

    // The pieces' items in list order.
    int ItemCount() const;
    QTreeWidgetItem* ItemAt(int row) const;
    QTreeWidgetItem* SelectedItem() const;
    int SelectedRow() const;
    bool IsRowChecked(int row) const;
    void SelectRow(int row);
    // Checks every item, none, or those whose slice is as thick as the selected
    // one's.
    void CheckAll(bool checked);
    void CheckSameThickness();
    // The pieces' groups follow their check boxes.
    void ApplyChecks();
    // Writes the checked pieces as a drawing to the path; false when nothing
    // is checked or the writer failed.
    bool SaveCheckedDrawing(const std::string& path);

    virtual void FillTree(int rowToSelect) = 0;
    virtual void Rebuild3D() = 0;
    virtual void UpdateDisplay(bool zoom) = 0;
    virtual void UpdateControlStates() = 0;
    // Copies of the checked pieces' outlines laid out in a grid.
    virtual void BuildCheckedDrawing(CQVKCurves& out) = 0;

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    // The slice of an item, -1 when it names none.
    virtual int ItemSlice(const QTreeWidgetItem* item) const = 0;
    // The name of the 3D group of an item.
    virtual std::string ItemGroupName(const QTreeWidgetItem* item) const = 0;
    // The first fill of controls, list and previews after the frame is up.
    virtual void InitialFill() = 0;
    virtual void OnCut() = 0;
    // The slider range after the list was filled.
    virtual int SliderMaximum() const;

    QWidget* Named(QWidget* w, int id);
    QCheckBox* AddCheck(int id, const char* text, bool on);
    QPushButton* AddButton(int id, const char* text, std::function<void()> slot);
    // The settings controls of the derived dialog go here, under the list.
    QVBoxLayout* SettingsArea() const { return m_settings; }
    // The X and Y axis lines of the part's box (with its margin) into the 2D
    // preview.
    void AddAxisLines();
    void FinishDisplay(bool zoom);
    void FinishFill(int rowToSelect);
    bool ShowStl() const;
    void SetShowStl(bool on);
    void OnSaveDrawing();

    CPartStlSlice& m_part;
    bool m_filling = false;

private:
    void OnSliderMoved(int value);
    void OnSelectionChanged();
    void ReadGrids();

    const char* m_section;
    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CCadDrawing> m_drawing;
    CStacked3DPanel* m_panel = nullptr;
    CChildCadViewer2* m_viewer = nullptr;
    CCheckTreeCtrl* m_tree = nullptr;
    QSlider* m_slider = nullptr;
    QVBoxLayout* m_settings = nullptr;
    QCheckBox* m_showStl = nullptr;
    bool m_has3D = false;
};

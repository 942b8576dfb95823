#pragma once
// The "Layers manager" dialog: the drawing's layers and those of the drawings its
// references load, in one list filtered by a tree of sources and categories and by
// a search pattern; new, removed and renamed layers, their states, colour, line
// type and lineweight, the current layer, layer and category files. Edits act on
// the drawing at once; Cancel gives it back its layer table as it was.

#include "ui/dialogs/LayersManagerLogic.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/LayerListChoosers.h"

#include <functional>
#include <optional>

class CCadDrawing;
class CLayerListCtrl;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The line-type dialog belongs to the style managers, which the program hands over
// at start-up; unset (a program without it), choosing a line type says so.
using LinePatternChooserPort = std::function<std::optional<int>(QWidget* parent, CCadDrawing& drawing, int preset)>;
LinePatternChooserPort& LayerLinePatternPort();

// The colour, line-type, lineweight and list choosers of the layer lists, over a
// drawing's palette and tables.
class CDrawingLayerChoosers final : public ILayerListChoosers {
public:
    CDrawingLayerChoosers(CCadDrawing* drawing, QWidget* parent) : m_drawing(drawing), m_parent(parent) {}
    std::optional<int> ChooseColour(std::optional<int> preset) override;
    std::optional<int> ChooseLinePattern(int preset) override;
    std::optional<int> ChooseLineweight(int preset) override;
    std::optional<std::string> ChooseText(const std::vector<std::string>& choices, const std::string& current,
                                          const QRect& screenRect) override;

private:
    CCadDrawing* m_drawing;
    QWidget* m_parent;
};

class CDialLayersManager : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 330;
    // Control ids.
    enum : int {
        kTree = 2077,
        kList = 1848,
        kSortByName = 1487,
        kSortById = 1488,
        kSearch = 2080,
        kNewLayer = 1001,
        kRemove = 1004,
        kSelectAll = 1611,
        kUnselectAll = 1610,
        kSaveLayers = 1208,
        kLoadLayers = 1613,
        kMakeCurrent = 1863,
        kCurrentName = 1864,
        kStatus = 1865,
        kFirstSwitch = 1851,  // to 1862: On/Off pairs of the six states
        kNewCategory = 1866,
        kEditCategory = 1867,
        kRemoveCategory = 1868,
        kLoadCategories = 1870,
        kSaveCategories = 1869,
    };

    explicit CDialLayersManager(CCadDrawing* drawing, QWidget* parent = nullptr);
    ~CDialLayersManager() override;
    // Runs the manager modally on the drawing; true on OK.
    static bool Run(CCadDrawing* drawing, QWidget* parent);

    CLayersManagerLogic& Logic() { return m_logic; }
    CLayerListCtrl* List() const { return m_list; }
    QTreeWidget* Tree() const { return m_tree; }
    QLineEdit* SearchEdit() const { return m_search; }
    QLabel* StatusText() const { return m_status; }
    QLabel* CurrentText() const { return m_current; }
    CDrawingLayerChoosers& Choosers() { return m_choosers; }

    // The list again from the chosen source; rows selected before stay selected.
    void RefreshList();
    void BuildTree();
    // The category dialog's preview asks for these.
    bool IsOpen() const { return m_open; }

    // Runs the category definition dialog on category; true on OK. Tests replace it.
    std::function<bool(CDialLayersManager& owner, CLayerCategory& category, bool isNew)> m_editCategory;

    // The opening steps; called from exec() and by tests that drive the dialog. False
    // when the drawing is missing.
    bool Prepare();
    int exec() override;
    void accept() override;
    void reject() override;

private:
    void UpdateSelectionStatus();
    void UpdateCurrentName();
    std::vector<int> SelectedRows() const;
    void OnNewLayer();
    void OnRemove();
    void OnSwitch(int id);
    void OnMakeCurrent();
    void OnSaveLayers();
    void OnLoadLayers();
    void OnTreeChanged();
    void OnNewCategory();
    void OnEditCategory();
    void OnRemoveCategory();
    void OnLoadCategories();
    void OnSaveCategories();
    int SelectedCategory() const;
    void SelectCategoryItem(int index);
    bool RunCategoryDialog(CLayerCategory& category, bool isNew);

    CCadDrawing* m_drawing;
    CLayersManagerLogic m_logic;
    CDrawingLayerChoosers m_choosers;
    bool m_open = false;
    int m_lastCurrent = -1;
    std::string m_categoryFile = "Categ.lca";

    QTreeWidget* m_tree = nullptr;
    CLayerListCtrl* m_list = nullptr;
    QRadioButton* m_sortByName = nullptr;
    QRadioButton* m_sortById = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_makeCurrent = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_timer = nullptr;
};

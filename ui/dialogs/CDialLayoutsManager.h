#pragma once
// "Printing layouts manager": the printing layouts of the drawing in a list,
// the selected one previewed over the drawing; new, make current, modify,
// clone and delete. Changes go into the drawing at once; a new layout closes
// the dialog and is made by the command that opened it.

#include "ui/dialogs/LayoutsManagerLogic.h"
#include "ui/framework/CContextDialog.h"

#include <QImage>
#include <QWidget>

#include <functional>

class CCadDrawing;
class QCheckBox;
class QPushButton;
class QTreeWidget;

// The preview frame: the drawing with the selected layout highlighted.
class CLayoutsPreview : public QWidget {
public:
    explicit CLayoutsPreview(QWidget* parent = nullptr);
    void Show(CCadDrawing* drawing, int32_t layoutId, bool showAll);

    // A drawing with more entities than this is previewed as its extents box.
    static constexpr int kMaxPreviewEntities = 10000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Background(int w, int h);

    CCadDrawing* m_drawing = nullptr;
    int32_t m_layoutId = 0;
    bool m_showAll = false;
    QImage m_background;
};

class CDialLayoutsManager : public CContextDialog {
    Q_OBJECT
public:
    // editSheet runs the print settings sheet on a record: true on OK.
    CDialLayoutsManager(CCadDrawing& drawing, std::function<bool(CPrintSheetData&)> editSheet,
                        QWidget* parent = nullptr);

    // The user asked for a new layout.
    bool NewLayoutAsked() const { return m_newLayout; }
    CLayoutsManagerLogic& Logic() { return m_logic; }
    QTreeWidget* List() const { return m_list; }
    // The id of the selected row's layout, 0 with none.
    int32_t SelectedId() const;

private:
    void Fill(int32_t select = 0);
    void UpdateButtons();
    void OnMakeCurrent();
    void OnDelete();
    void OnClone();
    void OnModify();

    CCadDrawing& m_drawing;
    CLayoutsManagerLogic m_logic;
    std::function<bool(CPrintSheetData&)> m_editSheet;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_current = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clone = nullptr;
    QCheckBox* m_showAll = nullptr;
    CLayoutsPreview* m_preview = nullptr;
    bool m_newLayout = false;
};

#pragma once
// A tree of named properties: top-level rows are categories drawn as coloured
// bands, the rows under them have a label column and a value column split by
// a splitter the user drags. A row draws and edits its value itself (the
// in-place editors are rows that own a small control). An optional pane below
// shows the focused row's label and description. Selection, expansion, value
// commits and clicks go to a notify callback, whose answer can cancel some.

#include "ui/framework/CPropertyTreeLogic.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CPropertyTreeCtrl;
class QPainter;

class CPropertyTreeItem {
public:
    // The type code of a plain row; the editors have their own.
    static constexpr int kPlainType = 1;

    CPropertyTreeItem();
    virtual ~CPropertyTreeItem();
    CPropertyTreeItem(const CPropertyTreeItem&) = delete;
    CPropertyTreeItem& operator=(const CPropertyTreeItem&) = delete;

    void SetLabelText(const QString& text) { m_label = text; }
    const QString& GetLabelText() const { return m_label; }
    void SetInfoText(const QString& text) { m_info = text; }
    const QString& GetInfoText() const { return m_info; }
    void SetSelected(bool on);
    bool IsSelected() const { return m_selected; }
    // Sets the flag, then tells the row and all below it.
    void Expand(bool on = true);
    bool IsExpanded() const { return m_expanded; }
    void SetReadOnly(bool on = true) { m_readOnly = on; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetHeight(int height) { m_height = height; }
    int GetHeight() const { return m_height; }
    // Own height plus, when expanded, that of the rows below.
    int GetTotalHeight() const;
    void SetCategoryColors(const QColor& band, const QColor& label);
    void SetFillRest(bool on) { m_fillRest = on; }
    bool IsFillRest() const { return m_fillRest; }
    void SetLabelAtTop(bool on) { m_labelAtTop = on; }

    // Opens the row's editor.
    void Activate();
    // Closes the editor and keeps its value; the tree hears of it once.
    void CommitChanges();
    bool IsActive() const { return m_active; }

    int GetId() const { return m_id; }
    int GetType() const { return m_type; }
    CPropertyTreeItem* GetParent() const { return m_parent; }
    const std::vector<std::unique_ptr<CPropertyTreeItem>>& Children() const { return m_children; }
    bool HasChildren() const { return !m_children.empty(); }
    CPropertyTreeCtrl* GetOwner() const { return m_owner; }
    bool IsCategory() const;
    // The value column of the row in the list's viewport (scrolled).
    QRect ValueRect() const { return m_valueRect; }
    int Top() const { return m_top; }
    int Indent() const { return m_indent; }
    QRect LabelRect() const { return m_labelRect; }

    QColor valueBackground, valueText, bandColour, categoryLabelColour, labelColour, labelBackground;

protected:
    // What each kind of row does; the plain row does nothing.
    virtual void DrawAttribute(QPainter& /*painter*/, const QRect& /*value*/) {}
    virtual void DoActivate() {}
    virtual void OnMove() {}
    virtual void OnRefresh() {}
    virtual void DoCommitChanges() {}
    virtual void OnDelete() {}
    virtual void OnDeselect() {}
    virtual void OnSelect() {}
    virtual void OnExpand(bool /*expanded*/) {}
    void SetType(int type) { m_type = type; }
    // The widget that editor controls live in; null before insertion.
    QWidget* EditorParent() const;

private:
    friend class CPropertyTreeCtrl;
    friend class CPropertyTreeView;
    void ExpandNotify(bool on);
    void RefreshAll();

    QString m_label, m_info;
    int m_id = 0;
    CPropertyTreeItem* m_parent = nullptr;
    std::vector<std::unique_ptr<CPropertyTreeItem>> m_children;
    CPropertyTreeCtrl* m_owner = nullptr;
    QRect m_expandBox;
    int m_indent = 0;
    int m_top = 0;
    QRect m_valueRect;
    QRect m_labelRect;
    bool m_committed = false;
    int m_height = PropertyTreeMetrics::kRowHeight;
    bool m_selected = false, m_expanded = false, m_active = false, m_readOnly = false;
    int m_type = kPlainType;
    bool m_labelAtTop = false;
    bool m_fillRest = false;
};

class CPropertyTreeView;
class CPropertyTreeDescription;

class CPropertyTreeCtrl : public QWidget {
    Q_OBJECT
public:
    // Style bits.
    static constexpr unsigned kDescriptionPane = 0x01;
    static constexpr unsigned kNotify = 0x02;
    static constexpr unsigned kPlaceholderTexts = 0x04;
    static constexpr unsigned kFaceMargin = 0x08;
    static constexpr unsigned kBandColours = 0x10;

    // The answer to a notification: nonzero cancels where the code allows it.
    using NotifyCallback = std::function<int(PropertyTreeNotify code, CPropertyTreeItem* item)>;

    explicit CPropertyTreeCtrl(unsigned style = 0, QWidget* parent = nullptr);
    ~CPropertyTreeCtrl() override;

    // Appends the item as the last child of parent (of the top level when
    // null); the tree owns it. Returns the item.
    CPropertyTreeItem* InsertItem(std::unique_ptr<CPropertyTreeItem> item, CPropertyTreeItem* parent = nullptr);
    template <class T>
    T* Insert(std::unique_ptr<T> item, CPropertyTreeItem* parent = nullptr)
    {
        T* raw = item.get();
        InsertItem(std::move(item), parent);
        return raw;
    }
    // Deletes the item and all below it; null deletes every row.
    void DeleteItem(CPropertyTreeItem* item);
    void DeleteAllItems();

    void SetNotify(bool on, NotifyCallback callback);
    void SetFaceMargin(bool on);
    unsigned Style() const { return m_style; }
    void SetColumn(int x);
    int GetColumn() const { return m_splitter; }
    void SetFocusedItem(CPropertyTreeItem* item);
    CPropertyTreeItem* GetFocusedItem() const { return m_focused; }
    void ExpandAll();
    bool IsVisible(const CPropertyTreeItem* item) const;
    // A point of the list's viewport.
    PropertyTreeHit HitTest(const QPoint& point) const;
    CPropertyTreeItem* FindItemAtY(int y) const;
    // Depth first below start (the top level for null); false from the callback
    // skips that item's children and ends the walk with false.
    bool ForEach(CPropertyTreeItem* start, const std::function<bool(CPropertyTreeItem&)>& callback);
    void SetLocked(bool on) { m_locked = on; }
    bool IsLocked() const { return m_locked; }
    int ScrollPosition() const;

    CPropertyTreeView* ListView() const { return m_view; }
    QWidget* DescriptionPane() const;
    // Sends a notification when they are on; the answer, 0 when none is sent.
    int Notify(PropertyTreeNotify code, CPropertyTreeItem* item);
    // Lays the rows out again, moves the editors and repaints.
    void Relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Called for every row just before it is deleted.
    virtual void OnItemDeleting(CPropertyTreeItem& /*item*/) {}

private:
    friend class CPropertyTreeView;
    friend class CPropertyTreeItem;
    void LayoutChildren();
    void DeleteBelow(CPropertyTreeItem& item);
    bool Contains(const CPropertyTreeItem* item) const;
    void FocusRow(CPropertyTreeItem* item);
    void ToggleExpanded(CPropertyTreeItem& item);
    void BringIntoView(CPropertyTreeItem& item);
    void CommittedItem(CPropertyTreeItem& item);

    unsigned m_style;
    CPropertyTreeDescription* m_description;
    CPropertyTreeView* m_view;
    CPropertyTreeItem m_root;
    std::vector<CPropertyTreeItem*> m_visible;
    CPropertyTreeItem* m_focused = nullptr;
    int m_splitter = PropertyTreeMetrics::kInitialColumn;
    bool m_locked = false;
    int m_nextId = 1;
    NotifyCallback m_notify;
};

// The scrolling list of rows.
class CPropertyTreeView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPropertyTreeView(CPropertyTreeCtrl& tree);
    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void PaintItem(QPainter& painter, CPropertyTreeItem& item);
    bool Ignored() const;
    void FocusBy(int delta);

    CPropertyTreeCtrl& m_tree;
    bool m_dragging = false;
    int m_dragX = 0;
};

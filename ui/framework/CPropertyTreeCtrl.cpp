/*
 * Shows and drives a tree of property rows: the control owns the rows under a hidden root, a
 * scrolling view paints them and takes mouse and keys, and a pane describes the focused row.
 * Relayout is the hub: after an insertion, deletion, expansion, scroll or resize it rebuilds
 * m_visible and each row's place, which painting, hit testing and key navigation then read. A
 * click goes through HitTest to FocusRow and perhaps Activate; the row's CommitChanges comes back
 * through CommittedItem. The notify callback can veto expanding, activating and splitter drags by
 * returning non-zero.
 */
#include "ui/framework/CPropertyTreeCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>

using namespace PropertyTreeMetrics;

// The pane under the tree: the focused row's label in bold and its description.
class CPropertyTreeDescription : public QWidget {
public:
    explicit CPropertyTreeDescription(CPropertyTreeCtrl& tree) : QWidget(&tree), m_tree(tree)
    {
        setObjectName("Description");
    }

protected:
    // The focused row is looked up at each paint, so a change of focus needs only an update()
    // here. Deleting a row clears m_focused first, which keeps this from reading a destroyed row.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Disabled, QPalette::Text));
        QString title, body;
        if (const CPropertyTreeItem* item = m_tree.GetFocusedItem()) {
            title = item->GetLabelText();
            body = item->GetInfoText();
        } else if (m_tree.Style() & CPropertyTreeCtrl::kPlaceholderTexts) {
            title = tr("No Item Selected");
            body = tr("Select an item to see its description.");
        }
        const QRect inner = rect().adjusted(4, 4, -4, -4);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const int line = QFontMetrics(bold).height();
        p.drawText(QRect(inner.left(), inner.top(), inner.width(), line), Qt::AlignLeft | Qt::TextSingleLine, title);
        p.setFont(font());
        p.drawText(inner.adjusted(0, line, 0, 0), Qt::AlignLeft | Qt::TextWordWrap, body);
    }

private:
    CPropertyTreeCtrl& m_tree;
};

// ---------------------------------------------------------------------------

CPropertyTreeItem::CPropertyTreeItem()
{
    // The colours are copied from the application palette when the row is made; callers may then
    // replace them row by row, as SetCategoryColors does.
    const QPalette pal = QApplication::palette();
    valueBackground = pal.color(QPalette::Base);
    valueText = pal.color(QPalette::ButtonText);
    bandColour = pal.color(QPalette::Button);
    categoryLabelColour = pal.color(QPalette::ButtonText);
    labelColour = pal.color(QPalette::ButtonText);
    labelBackground = pal.color(QPalette::Base);
}

CPropertyTreeItem::~CPropertyTreeItem() = default;

void CPropertyTreeItem::SetSelected(bool on)
{
    // FocusRow deselects every other row on each call, so without this test OnDeselect would run
    // on rows that were never selected.
    if (m_selected == on)
        return;
    m_selected = on;
    if (on)
        OnSelect();
    else
        OnDeselect();
}

void CPropertyTreeItem::Expand(bool on)
{
    // Only this row's flag changes. The rows below keep their own flags and are merely told, so
    // opening the row again brings back the inner state as it was. No layout is made here: the
    // caller runs Relayout afterwards, once for any number of rows.
    m_expanded = on;
    ExpandNotify(on);
}

void CPropertyTreeItem::ExpandNotify(bool on)
{
    OnExpand(on);
    for (auto& child : m_children)
        child->ExpandNotify(on);
}

int CPropertyTreeItem::GetTotalHeight() const
{
    // A closed row counts for itself alone: with rows 20 high, an open row with two leaves gives
    // 60, and 20 when closed.
    int total = m_height;
    if (m_expanded)
        for (const auto& child : m_children)
            total += child->GetTotalHeight();
    return total;
}

void CPropertyTreeItem::SetCategoryColors(const QColor& band, const QColor& label)
{
    bandColour = band;
    categoryLabelColour = label;
}

bool CPropertyTreeItem::IsCategory() const
{
    // The place in the tree decides, not the type: a direct child of the hidden root is a
    // category. A row not yet inserted has no owner and is none.
    return m_owner && m_parent == &m_owner->m_root;
}

QWidget* CPropertyTreeItem::EditorParent() const
{
    // Controls of a row belong to the viewport because m_valueRect is in viewport coordinates and
    // so can be their geometry as it stands. Null until the row is inserted.
    return m_owner ? m_owner->ListView()->viewport() : nullptr;
}

void CPropertyTreeItem::Activate()
{
    m_active = true;
    // Each activation allows one commit; CommitChanges uses it up.
    m_committed = false;
    DoActivate();
}

void CPropertyTreeItem::CommitChanges()
{
    m_active = false;
    if (m_committed)
        return;
    // Set before the work, so that a nested call, such as one from a control losing the focus
    // while it closes, returns above and the value is not committed twice.
    m_committed = true;
    DoCommitChanges();
    if (m_owner)
        m_owner->CommittedItem(*this);
}

void CPropertyTreeItem::RefreshAll()
{
    OnRefresh();
    for (auto& child : m_children)
        child->RefreshAll();
}

// ---------------------------------------------------------------------------

CPropertyTreeCtrl::CPropertyTreeCtrl(unsigned style, QWidget* parent)
    : QWidget(parent), m_style(style), m_description(new CPropertyTreeDescription(*this)), m_view(nullptr)
{
    setObjectName("CPropertyTreeCtrl");
    // The root never shows, but it must count as open: Relayout takes a stretching row only when
    // its parent is expanded. Its owner lets Contains accept it as a parent.
    m_root.m_owner = this;
    m_root.m_expanded = true;
    m_view = new CPropertyTreeView(*this);
    m_description->setVisible(m_style & kDescriptionPane);
    LayoutChildren();
}

CPropertyTreeCtrl::~CPropertyTreeCtrl()
{
    // Rows own controls inside the list: they go before the list does.
    m_notify = nullptr;
    // At this point OnItemDeleting is the base version, whatever the derived class was. A derived
    // class that keeps track of rows must therefore delete them in its own destructor, as
    // CPropertyGridWnd does.
    DeleteAllItems();
}

QWidget* CPropertyTreeCtrl::DescriptionPane() const
{
    return m_description;
}

CPropertyTreeItem* CPropertyTreeCtrl::InsertItem(std::unique_ptr<CPropertyTreeItem> item, CPropertyTreeItem* parent)
{
    if (!item)
        return nullptr;
    // A parent that is not in this tree does not fail the call: the row goes under the root and
    // becomes a category.
    if (!parent || !Contains(parent))
        parent = &m_root;
    // Ownership moves to the parent's list below, while the row itself stays where it is in
    // memory, so this pointer holds until the row is deleted.
    CPropertyTreeItem* raw = item.get();
    raw->m_id = m_nextId++;
    raw->m_parent = parent;
    raw->m_owner = this;
    parent->m_children.push_back(std::move(item));
    Notify(PropertyTreeNotify::Inserted, raw);
    Relayout();
    return raw;
}

void CPropertyTreeCtrl::DeleteBelow(CPropertyTreeItem& item)
{
    // Deepest rows go first and siblings from the last to the first. Each row is still whole and
    // linked to its parent while OnItemDeleting and OnDelete run; pop_back then destroys it.
    while (!item.m_children.empty()) {
        CPropertyTreeItem& child = *item.m_children.back();
        DeleteBelow(child);
        if (m_focused == &child)
            m_focused = nullptr;
        OnItemDeleting(child);
        child.OnDelete();
        item.m_children.pop_back();
    }
}

void CPropertyTreeCtrl::DeleteItem(CPropertyTreeItem* item)
{
    // Null passes this test and means all rows. The root itself can't be deleted.
    if (item && (item == &m_root || !Contains(item)))
        return;
    // Sent once for the whole deletion, with null when everything goes, and its answer is not
    // used. OnItemDeleting is the call that comes for every single row.
    Notify(PropertyTreeNotify::Deleting, item);
    if (!item) {
        DeleteBelow(m_root);
    } else {
        DeleteBelow(*item);
        if (m_focused == item)
            m_focused = nullptr;
        OnItemDeleting(*item);
        item->OnDelete();
        auto& siblings = item->m_parent->m_children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == item) {
                // This destroys the row and invalidates the iterator, so the loop must end here.
                siblings.erase(it);
                break;
            }
        }
    }
    // The list holds plain pointers, some of them now to destroyed rows, so it is emptied before
    // the layout touches the scroll bar or anything else can walk it.
    m_visible.clear();
    Relayout();
}

void CPropertyTreeCtrl::DeleteAllItems()
{
    DeleteItem(nullptr);
    // Ids start over only here; deleting single rows never frees theirs for reuse.
    m_nextId = 1;
}

void CPropertyTreeCtrl::SetNotify(bool on, NotifyCallback callback)
{
    m_style = on ? (m_style | kNotify) : (m_style & ~kNotify);
    m_notify = std::move(callback);
    Relayout();
}

void CPropertyTreeCtrl::SetFaceMargin(bool on)
{
    m_style = on ? (m_style | kFaceMargin) : (m_style & ~kFaceMargin);
    Relayout();
}

void CPropertyTreeCtrl::SetColumn(int x)
{
    m_splitter = PropertyTreeColumn(x, m_view->viewport()->width());
    Relayout();
}

int CPropertyTreeCtrl::Notify(PropertyTreeNotify code, CPropertyTreeItem* item)
{
    // 0 means "go on", so with notifications off, no callback set or a code that is not sent, the
    // steps that ask for leave simply proceed.
    if (!(m_style & kNotify) || !m_notify || !PropertyTreeSendsNotify(static_cast<int>(code)))
        return 0;
    return m_notify(code, item);
}

bool CPropertyTreeCtrl::Contains(const CPropertyTreeItem* item) const
{
    // Climbs the parents to the root. The row's own fields are read, so the pointer must be null,
    // which gives false, or a row that still exists.
    for (const CPropertyTreeItem* p = item; p; p = p->m_parent)
        if (p == &m_root)
            return item->m_owner == this;
    return false;
}

bool CPropertyTreeCtrl::IsVisible(const CPropertyTreeItem* item) const
{
    return std::find(m_visible.begin(), m_visible.end(), item) != m_visible.end();
}

void CPropertyTreeCtrl::SetFocusedItem(CPropertyTreeItem* item)
{
    if (item && !Contains(item))
        return;
    // A quieter way than FocusRow: no FocusChanged is sent and the rows' selected flags stay as
    // they are.
    m_focused = item;
    if (item)
        BringIntoView(*item);
    m_description->update();
    m_view->viewport()->update();
}

void CPropertyTreeCtrl::ExpandAll()
{
    ForEach(nullptr, [](CPropertyTreeItem& item) {
        if (item.HasChildren())
            item.Expand(true);
        return true;
    });
    Relayout();
}

bool CPropertyTreeCtrl::ForEach(CPropertyTreeItem* start, const std::function<bool(CPropertyTreeItem&)>& callback)
{
    // Visits a row before its children, in display order and including rows inside closed parents;
    // start itself is not visited. One false from the callback ends the whole walk. The loop runs
    // over the live child lists, so the callback must not insert or delete rows.
    CPropertyTreeItem& from = start ? *start : m_root;
    for (auto& child : from.m_children) {
        if (!callback(*child))
            return false;
        if (!ForEach(child.get(), callback))
            return false;
    }
    return true;
}

int CPropertyTreeCtrl::ScrollPosition() const
{
    return m_view->verticalScrollBar()->value();
}

CPropertyTreeItem* CPropertyTreeCtrl::FindItemAtY(int y) const
{
    // Rows keep m_top in content coordinates, so the scroll position is added: y 5 with the bar at
    // 40 looks for the row covering 45. The lower edge is excluded, which gives a shared border to
    // the row below.
    const int content = y + ScrollPosition();
    for (CPropertyTreeItem* item : m_visible)
        if (content >= item->m_top && content < item->m_top + item->m_height)
            return item;
    return nullptr;
}

PropertyTreeHit CPropertyTreeCtrl::HitTest(const QPoint& point) const
{
    const CPropertyTreeItem* item = FindItemAtY(point.y());
    if (!item)
        return PropertyTreeHit::Nothing;
    PropertyTreeRowGeometry row;
    // Back to viewport coordinates, to match the point being tested.
    row.top = item->m_top - ScrollPosition();
    row.height = item->m_height;
    row.category = item->IsCategory();
    row.hasChildren = item->HasChildren();
    return PropertyTreeHitInRow(row, m_splitter, point.x(), point.y());
}

void CPropertyTreeCtrl::LayoutChildren()
{
    const bool pane = m_style & kDescriptionPane;
    // In a control lower than kDescriptionHeight the pane takes all of the height and the view
    // gets none, never a negative one.
    const int paneHeight = pane ? std::min(kDescriptionHeight, height()) : 0;
    m_view->setGeometry(0, 0, width(), height() - paneHeight);
    if (pane)
        m_description->setGeometry(0, height() - paneHeight, width(), paneHeight);
}

void CPropertyTreeCtrl::resizeEvent(QResizeEvent*)
{
    LayoutChildren();
    Relayout();
}

void CPropertyTreeCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        m_view->viewport()->update();
        m_description->update();
    }
    QWidget::changeEvent(event);
}

void CPropertyTreeCtrl::Relayout()
{
    // m_view stays null until the view's constructor has returned; a layout asked for during it
    // does nothing.
    if (!m_view)
        return;
    const int page = m_view->viewport()->height();
    // A row that fills the rest of the window stretches to its bottom.
    CPropertyTreeItem* filler = nullptr;
    ForEach(nullptr, [&](CPropertyTreeItem& item) {
        // The first open row that wants the rest, in display order, gets it; later ones keep their
        // height.
        if (!filler && item.m_fillRest && item.m_expanded && item.m_parent->m_expanded)
            filler = &item;
        return true;
    });
    int content = 0;
    for (const auto& category : m_root.m_children)
        content += category->GetTotalHeight();
    if (filler && content - filler->m_height < page) {
        // The row's present height is taken out first, so an earlier stretch does not add up. With
        // a page of 300, content 120 and a filler of 20, the others take 100 and the filler
        // becomes 199; the next layout finds 299 - 199 and arrives at 199 again.
        filler->m_height = page - (content - filler->m_height) - 1;
        content = page;
    }
    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setPageStep(page + 1);
    bar->setSingleStep(kRowHeight);
    // A page of 300 and content of 500 give a maximum of 199; content that fits gives 0, which
    // hides the bar.
    bar->setRange(0, std::max(0, content - (page + 1)));

    // Positions of the rows that show, top-down.
    m_visible.clear();
    const int width = m_view->viewport()->width();
    m_splitter = PropertyTreeColumn(m_splitter, width);
    // Read only after setRange, which pulls the position back when the content has become shorter.
    const int scroll = bar->value();
    const std::function<void(CPropertyTreeItem&, int, int&)> place = [&](CPropertyTreeItem& item, int indent, int& y) {
        m_visible.push_back(&item);
        item.m_indent = indent;
        // m_top is kept in content coordinates, but the value cell and the expand box below are in
        // viewport coordinates. That is why each scroll needs a new layout.
        item.m_top = y;
        item.m_valueRect =
            QRect(m_splitter + kValueGap, y - scroll, std::max(0, width - m_splitter - kValueGap), item.m_height);
        item.m_expandBox = item.HasChildren()
                               ? QRect(kExpandBoxX, y - scroll + kExpandBoxTop, kExpandBoxSize, kExpandBoxSize)
                               : QRect();
        y += item.m_height;
        // Rows directly under a category keep its indent of 0, and each deeper level adds kMargin.
        // Children of a closed row are not placed and so stay out of m_visible.
        if (item.m_expanded)
            for (auto& child : item.m_children)
                place(*child, item.IsCategory() ? indent : indent + kMargin, y);
    };
    int y = 0;
    for (auto& category : m_root.m_children)
        place(*category, 0, y);
    // Every row is told, hidden ones too, so that a row's control can follow it or go out of
    // sight. A hidden row still has the rectangles of its last showing; IsVisible tells the two
    // apart.
    ForEach(nullptr, [](CPropertyTreeItem& item) {
        item.OnMove();
        return true;
    });
    m_view->viewport()->update();
    m_description->update();
}

void CPropertyTreeCtrl::CommittedItem(CPropertyTreeItem& item)
{
    // The callback comes before the refresh, so values it changes in response show at once.
    Notify(PropertyTreeNotify::Committed, &item);
    item.RefreshAll();
    Relayout();
}

void CPropertyTreeCtrl::FocusRow(CPropertyTreeItem* item)
{
    // All others are deselected before the new row is selected, so that no two rows are selected
    // at a time. Null just clears the selection.
    ForEach(nullptr, [item](CPropertyTreeItem& i) {
        if (&i != item)
            i.SetSelected(false);
        return true;
    });
    if (item)
        item->SetSelected(true);
    const bool changed = m_focused != item;
    // Set before the notification, so the callback already finds the new row through
    // GetFocusedItem. Focusing the same row again sends nothing.
    m_focused = item;
    if (changed)
        Notify(PropertyTreeNotify::FocusChanged, item);
    if (item)
        BringIntoView(*item);
    m_description->update();
    m_view->viewport()->update();
}

void CPropertyTreeCtrl::ToggleExpanded(CPropertyTreeItem& item)
{
    if (!item.HasChildren() || Notify(PropertyTreeNotify::Expanding, &item) != 0)
        return;
    item.Expand(!item.IsExpanded());
    Relayout();
    // Closing a parent can hide the focused row. The focus is then dropped, not moved to the
    // parent, since Enter would otherwise activate a row that can't be seen.
    if (m_focused && !IsVisible(m_focused)) {
        m_focused->SetSelected(false);
        m_focused = nullptr;
        Notify(PropertyTreeNotify::FocusChanged, nullptr);
        m_description->update();
    }
}

void CPropertyTreeCtrl::BringIntoView(CPropertyTreeItem& item)
{
    if (!IsVisible(&item)) {
        // A row inside closed parents has no current position: they are opened and laid out before
        // m_top is used below.
        for (CPropertyTreeItem* p = item.m_parent; p && p != &m_root; p = p->m_parent)
            p->Expand(true);
        Relayout();
    }
    QScrollBar* bar = m_view->verticalScrollBar();
    const int page = m_view->viewport()->height();
    // Scrolls no further than needed. With a page of 300 and the bar at 0, a row at 310 of height
    // 20 ends at 330, so the bar goes to 30 and the row sits at the bottom edge.
    const int top = item.m_top - bar->value();
    if (top < 0)
        bar->setValue(item.m_top);
    else if (top + item.m_height > page)
        bar->setValue(item.m_top + item.m_height - page);
}

// ---------------------------------------------------------------------------

CPropertyTreeView::CPropertyTreeView(CPropertyTreeCtrl& tree) : QAbstractScrollArea(&tree), m_tree(tree)
{
    setObjectName("PropertyTreeView");
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Moves must arrive with no button down, as mouseMoveEvent sets the cursor shape for the
    // splitter and the expand box.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

bool CPropertyTreeView::Ignored() const
{
    // Guards presses, double clicks and keys. The wheel does not ask, so a locked tree can still
    // be scrolled.
    return m_tree.m_locked || !m_tree.isEnabled();
}

void CPropertyTreeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_tree.Relayout();
}

void CPropertyTreeView::scrollContentsBy(int, int)
{
    // No pixels are shifted: the rows' viewport rectangles all depend on the scroll position, so
    // they are worked out anew and the viewport is repainted.
    m_tree.Relayout();
}

void CPropertyTreeView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const bool enabled = m_tree.isEnabled();
    const QRect all = viewport()->rect();
    p.fillRect(all, pal.color(QPalette::Button));
    p.fillRect(all.adjusted(2, 2, -2, -2), enabled ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
    const bool faceMargin = (m_tree.Style() & CPropertyTreeCtrl::kFaceMargin) || !enabled;
    p.fillRect(QRect(0, 0, kMargin, all.height()),
               faceMargin ? pal.color(QPalette::Button) : pal.color(QPalette::Base));
    // Rows are painted over the backgrounds and before the frame and margin line, which would
    // otherwise be covered.
    for (CPropertyTreeItem* item : m_tree.m_visible)
        PaintItem(p, *item);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(kMargin, 0, kMargin, all.height());
    p.drawRect(all.adjusted(0, 0, -1, -1));
    if (m_dragging) {
        // XOR with white inverts what lies beneath, so the drag bar shows on any row colour. It is
        // painted last, and the next full repaint removes it.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRect(m_dragX - 2, 0, 4, all.height()), QBrush(Qt::white, Qt::Dense4Pattern));
    }
}

void CPropertyTreeView::PaintItem(QPainter& p, CPropertyTreeItem& item)
{
    const QPalette& pal = palette();
    const bool enabled = m_tree.isEnabled();
    const int width = viewport()->width();
    const int top = item.m_top - m_tree.ScrollPosition();
    const int splitter = m_tree.m_splitter;
    const QRect row(kMargin, top, width - kMargin, item.m_height);
    if (item.IsCategory()) {
        const bool band = (m_tree.Style() & CPropertyTreeCtrl::kBandColours) || !enabled;
        // On a band fill the tab below has the same colour and merges into it; it stands out only
        // against the plain base colour.
        const QColor fill = band ? item.bandColour : pal.color(QPalette::Base);
        p.fillRect(row, fill);
        // A tab at the right end and a white mark at the left.
        QPainterPath tab;
        tab.moveTo(width - item.m_height / 2, top);
        tab.lineTo(width, top);
        tab.lineTo(width, top + item.m_height);
        tab.closeSubpath();
        p.fillPath(tab, item.bandColour);
        QPainterPath mark;
        mark.moveTo(kMargin, top);
        mark.lineTo(kMargin + item.m_height / 3, top);
        mark.lineTo(kMargin, top + item.m_height / 3);
        mark.closeSubpath();
        p.fillPath(mark, Qt::white);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(enabled ? item.categoryLabelColour : pal.color(QPalette::Disabled, QPalette::Text));
        const QRect label(kMargin, top, width - kMargin, item.m_height);
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, item.GetLabelText());
        item.m_labelRect =
            QRect(kMargin, top, QFontMetrics(bold).horizontalAdvance(item.GetLabelText()), item.m_height);
        p.setFont(font());
    } else {
        const QRect cell(item.m_indent + kMargin, top, std::max(0, splitter - item.m_indent - kMargin), item.m_height);
        p.fillRect(cell, item.labelBackground);
        QColor text = enabled ? item.labelColour : pal.color(QPalette::Disabled, QPalette::Text);
        if (item.IsSelected()) {
            // The highlight covers the indent and the gap before the value as well, so the
            // selected strip has the same width at every depth.
            p.fillRect(QRect(kMargin, top, splitter + kValueGap - kMargin, item.m_height),
                       pal.color(QPalette::Highlight));
            text = pal.color(QPalette::HighlightedText);
        }
        p.setPen(text);
        const QFontMetrics fm(font());
        const QString shown = fm.elidedText(item.GetLabelText(), Qt::ElideRight, std::max(0, cell.width() - 4));
        const Qt::Alignment align = Qt::AlignLeft | (item.m_labelAtTop ? Qt::AlignTop : Qt::AlignVCenter);
        p.drawText(cell.adjusted(2, item.m_labelAtTop ? 5 : 0, 0, 0), align, shown);
        // The width of the whole text, not of the shortened one: a double click on the splitter
        // uses it to make room for the full label.
        item.m_labelRect = QRect(cell.left() + 2, top, fm.horizontalAdvance(item.GetLabelText()), item.m_height);
    }
    if (item.HasChildren()) {
        const QRect box(kExpandBoxX, top + kExpandBoxTop, kExpandBoxSize - 1, kExpandBoxSize - 1);
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(box);
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The upright stroke turns the minus of an open row into the plus of a closed one.
        if (!item.IsExpanded())
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(kMargin, top + item.m_height - 1, width, top + item.m_height - 1);
    if (!item.IsCategory()) {
        p.drawLine(splitter, top, splitter, top + item.m_height - 1);
        // DrawAttribute belongs to the row's own class: the clip keeps it inside the value cell,
        // and save and restore keep its pen, font and clip from the rows that follow.
        p.save();
        p.setClipRect(item.m_valueRect);
        p.fillRect(item.m_valueRect, item.valueBackground);
        item.DrawAttribute(p, item.m_valueRect);
        p.restore();
    }
}

void CPropertyTreeView::mousePressEvent(QMouseEvent* event)
{
    if (Ignored() || event->button() != Qt::LeftButton)
        return;
    // A row's control that holds the keyboard focus loses it here, before the row under the mouse
    // is looked up.
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const PropertyTreeHit hit = m_tree.HitTest(at);
    CPropertyTreeItem* item = m_tree.FindItemAtY(at.y());
    switch (hit) {
    case PropertyTreeHit::Splitter:
        if (m_tree.Notify(PropertyTreeNotify::SplitterDrag, nullptr) == 0) {
            m_dragging = true;
            m_dragX = at.x();
            // With the mouse grabbed, the release arrives even when it happens outside the
            // viewport. Until then only the marker at m_dragX moves.
            viewport()->grabMouse();
            viewport()->update();
        }
        return;
    case PropertyTreeHit::ExpandBox:
        if (item)
            m_tree.ToggleExpanded(*item);
        return;
    case PropertyTreeHit::Nothing: m_tree.FocusRow(nullptr); return;
    case PropertyTreeHit::Label:
    case PropertyTreeHit::Value: break;
    }
    // Focus comes before activation because it may scroll the row into view; the value cell then
    // has its final place when Activate opens a control over it.
    m_tree.FocusRow(item);
    if (hit == PropertyTreeHit::Value && item && !item->IsCategory() && !item->IsReadOnly() &&
        m_tree.Notify(PropertyTreeNotify::Activating, item) == 0)
        item->Activate();
}

void CPropertyTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        m_dragX = at.x();
        viewport()->update();
        return;
    }
    switch (m_tree.HitTest(at)) {
    case PropertyTreeHit::Splitter: viewport()->setCursor(Qt::SizeHorCursor); break;
    case PropertyTreeHit::ExpandBox: viewport()->setCursor(Qt::PointingHandCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

void CPropertyTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    viewport()->releaseMouse();
    // The column changes once, on release, so dragging costs repaints but no layouts.
    m_tree.m_splitter = PropertyTreeDraggedColumn(event->position().toPoint().x(), viewport()->width());
    m_tree.Relayout();
}

void CPropertyTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (Ignored() || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const PropertyTreeHit hit = m_tree.HitTest(at);
    if (hit == PropertyTreeHit::Splitter) {
        // The splitter moves just past the longest label that shows.
        int right = 0;
        for (const CPropertyTreeItem* item : m_tree.m_visible)
            if (!item->IsCategory() && item->GetParent()->IsExpanded())
                right = std::max(right, item->LabelRect().right());
        // Label edges come from the last paint. With the longest ending at 140 the column goes to
        // 140 + kValueGap, but never closer to the right side than kDragRightGap.
        m_tree.m_splitter = std::min(right + kValueGap, viewport()->width() - kDragRightGap);
        m_tree.Relayout();
        return;
    }
    CPropertyTreeItem* item = m_tree.FindItemAtY(at.y());
    // The value cell of an ordinary row does not toggle it, while a category toggles over its full
    // width. On the expand box the second of two quick clicks arrives here instead of as a press,
    // so it toggles too.
    if (!item || !item->HasChildren() || (hit == PropertyTreeHit::Value && !item->IsCategory()))
        return;
    m_tree.FocusRow(item);
    m_tree.ToggleExpanded(*item);
}

void CPropertyTreeView::FocusBy(int delta)
{
    const auto& rows = m_tree.m_visible;
    if (rows.empty())
        return;
    // Steps run over m_visible, so rows in closed parents are skipped. With no focused row, down
    // starts at the first row and up at the last.
    const auto at = std::find(rows.begin(), rows.end(), m_tree.m_focused);
    if (at == rows.end()) {
        m_tree.FocusRow(delta > 0 ? rows.front() : rows.back());
        return;
    }
    // Held at the ends without wrapping: in five rows, one step down from index 4 stays at 4.
    const long index = std::clamp<long>((at - rows.begin()) + delta, 0, static_cast<long>(rows.size()) - 1);
    m_tree.FocusRow(rows[static_cast<std::size_t>(index)]);
}

void CPropertyTreeView::keyPressEvent(QKeyEvent* event)
{
    if (Ignored())
        return;
    CPropertyTreeItem* focused = m_tree.m_focused;
    const auto& rows = m_tree.m_visible;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab moves on and opens the next value for editing at once. A category or read-only row
        // is only focused, and from a category Tab does nothing.
        if (focused && !focused->IsCategory()) {
            FocusBy(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) ? -1 : 1);
            if (CPropertyTreeItem* now = m_tree.m_focused; now && !now->IsCategory() && !now->IsReadOnly())
                now->Activate();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focused && !focused->IsCategory() && !focused->IsReadOnly())
            focused->Activate();
        break;
    case Qt::Key_Home:
        if (!rows.empty())
            m_tree.FocusRow(rows.front());
        break;
    case Qt::Key_End:
        if (!rows.empty())
            m_tree.FocusRow(rows.back());
        break;
    case Qt::Key_Up: FocusBy(-1); break;
    case Qt::Key_Down: FocusBy(1); break;
    case Qt::Key_Left:
        // On a closed or childless row Left acts as Up, going to the row above and not to the
        // parent; Right mirrors this with Down.
        if (focused && focused->HasChildren() && focused->IsExpanded())
            m_tree.ToggleExpanded(*focused);
        else
            FocusBy(-1);
        break;
    case Qt::Key_Right:
        if (focused && focused->HasChildren() && !focused->IsExpanded())
            m_tree.ToggleExpanded(*focused);
        else
            FocusBy(1);
        break;
    // Keys not handled here skip the accept below, leaving the base class to decide whether they
    // go on to the parent.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // Accepted even when nothing changed, so that Enter on a read-only row does not press the
    // default button of a dialog.
    event->accept();
}

void CPropertyTreeView::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() <= 0)
        return;
    const int delta = event->angleDelta().y();
    // One row for each wheel event, whatever the size of its delta; setValue holds the result
    // within the bar's range.
    if (delta != 0)
        bar->setValue(bar->value() + (delta > 0 ? -kRowHeight : kRowHeight));
}

/*
 * Implements property rows that carry a real Qt control as their editor. A row must be in a tree
 * before its Create method can make the control, which becomes a child of the tree's list. The
 * combo and edit rows then go through a cycle: DoActivate places, shows and focuses the control, a
 * key, a pick or a loss of focus calls CommitChanges, and DoCommitChanges hides it again. Button
 * and list rows have no such cycle and just follow the row's place and visibility. Both the row
 * and the parent widget can delete a control, so each is held in a QPointer that turns null when
 * it goes.
 */
#include "ui/framework/PropertyTreeEditors.h"

#include "ui/framework/CComboBoxSuper.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// Whether the focus has gone to another widget of the same tree: an editor
// closes then, but not when the user switches to another program.
bool FocusStaysInTree(const CPropertyTreeItem& item)
{
    // Qt has no focus widget while another program has the focus, so the answer is then false and
    // the editor stays open.
    QWidget* now = QApplication::focusWidget();
    return now && item.GetOwner() && item.GetOwner()->isAncestorOf(now);
}

// Shows a control only while the row shows in the tree.
void PlaceAlwaysShown(QWidget* control, const CPropertyTreeItem& item)
{
    if (!control || !item.GetOwner())
        return;
    // The place is set before the control is shown, so it does not appear at its old position
    // first.
    control->setGeometry(item.ValueRect());
    control->setVisible(item.GetOwner()->IsVisible(&item));
}

}  // namespace

// The edit control of an edit row: its keys and character filter.
class PropertyEditBox : public QLineEdit {
public:
    // The box keeps a plain reference to its row, so it must not outlive it; the row deletes the
    // box in its destructor.
    PropertyEditBox(CPropertyEditItem& item, QWidget* parent) : QLineEdit(parent), m_item(item) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Tab:
        // Tab is swallowed here, so it neither enters a character nor moves the focus out of the
        // editor.
        case Qt::Key_Backtab: event->accept(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_item.CommitChanges();
            event->accept();
            return;
        case Qt::Key_Escape:
            m_item.Cancel();
            event->accept();
            return;
        default: break;
        }
        const QString typed = event->text();
        // Key combinations such as Ctrl+C are commands, not typing, and go past the character
        // filter.
        const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!command && !typed.isEmpty() && typed.at(0).isPrint()) {
            const std::string text = this->text().toStdString();
            // Typed text replaces a selection, so the filter is given the selection's start as the
            // insert position. With characters 2 to 4 selected and the cursor behind them, that is
            // 2 and not 5.
            const int start = hasSelectedText() ? selectionStart() : cursorPosition();
            for (const QChar c : typed) {
                // One refused character drops the whole key event. Each character is checked
                // against the text as it was before the key, at the same position.
                if (!PropertyEditAcceptsChar(m_item.Flags(), text, start, c.unicode())) {
                    event->accept();
                    return;
                }
            }
        }
        QLineEdit::keyPressEvent(event);
    }
    bool event(QEvent* e) override
    {
        // The edit wants every key while it has the focus, Tab and Escape included.
        if (e->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // running a shortcut bound to it.
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // The base class has finished its own focus handling by now. The check for an active row
        // keeps a focus loss from committing a row that is already closed.
        if (m_item.IsActive() && FocusStaysInTree(m_item))
            m_item.CommitChanges();
    }

private:
    CPropertyEditItem& m_item;
};

// ---------------------------------------------------------------------------

CPropertyComboItem::CPropertyComboItem()
{
    SetType(kType);
}

CPropertyComboItem::~CPropertyComboItem()
{
    // Does nothing when OnDelete or the parent widget has deleted the control already, since the
    // pointer is then null.
    delete m_combo;
}

bool CPropertyComboItem::CreateComboBox()
{
    if (!EditorParent() || m_combo)
        return false;
    m_combo = new QComboBox(EditorParent());
    m_combo->setObjectName(QString("PropertyCombo%1").arg(GetId()));
    m_combo->setGeometry(ValueRect());
    m_combo->hide();
    // Qt sends activated only for a choice by the user, so setting the index from code does not
    // commit the row. With the combo as context the connection ends with it, and the captured row
    // deletes the combo before it goes itself.
    QObject::connect(m_combo, &QComboBox::activated, m_combo, [this](int) { CommitChanges(); });
    return true;
}

void CPropertyComboItem::DrawAttribute(QPainter& painter, const QRect& value)
{
    // Painting keeps the hidden control on its row; an open one is left alone so that a repaint
    // does not move it under the user.
    if (m_combo && !IsActive())
        m_combo->setGeometry(value);
    const bool grey = IsReadOnly() || !GetOwner()->isEnabled();
    painter.setPen(grey ? QApplication::palette().color(QPalette::Disabled, QPalette::Text) : valueText);
    // The combo itself holds the value: the closed row reads its current text, which is empty when
    // nothing is chosen.
    painter.drawText(value.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     m_combo ? m_combo->currentText() : QString());
}

void CPropertyComboItem::DoActivate()
{
    if (!m_combo)
        return;
    // The row may have moved since the last paint, so the place is taken afresh before showing.
    m_combo->setGeometry(ValueRect());
    m_combo->show();
    m_combo->setFocus(Qt::OtherFocusReason);
}

void CPropertyComboItem::OnMove()
{
    if (!m_combo)
        return;
    m_combo->setGeometry(ValueRect());
    // An active row keeps its editor open and moves it along; otherwise the control must not show
    // over the drawn value.
    if (!IsActive())
        m_combo->hide();
}

void CPropertyComboItem::OnRefresh()
{
    if (m_combo)
        m_combo->setGeometry(ValueRect());
}

void CPropertyComboItem::DoCommitChanges()
{
    if (m_combo)
        m_combo->hide();
}

void CPropertyComboItem::OnDelete()
{
    delete m_combo;
}

void CPropertyComboItem::OnDeselect()
{
    // Another row took the focus inside the tree: the open list closes with its value.
    if (IsActive())
        CommitChanges();
    else if (m_combo)
        m_combo->hide();
}

// ---------------------------------------------------------------------------

// The control of an owner-drawn combo row. Keys and the wheel in the closed field
// only move the choice: the row closes when an entry is picked from the drop-down,
// on Return, or when the focus goes to another widget of the tree.
class PropertySuperCombo : public CComboBoxSuper {
public:
    PropertySuperCombo(CPropertySuperComboItem& item, QWidget* parent) : CComboBoxSuper(parent), m_item(item)
    {
        QObject::connect(this, &QComboBox::activated, this, [this](int) {
            // Qt sends activated for keys and the wheel too; m_moving tells those from a pick in
            // the drop-down, which alone closes the row here.
            if (!m_moving && m_item.IsActive())
                m_item.CommitChanges();
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Return is handled before the base class sees it and leaves the entry as the arrow
            // keys last set it.
            m_item.CommitChanges();
            event->accept();
            return;
        }
        // The old value is put back afterwards rather than false, so that nested handling does not
        // clear the flag of the outer call.
        const bool was = std::exchange(m_moving, true);
        CComboBoxSuper::keyPressEvent(event);
        m_moving = was;
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const bool was = std::exchange(m_moving, true);
        CComboBoxSuper::wheelEvent(event);
        m_moving = was;
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        CComboBoxSuper::focusOutEvent(event);
        // Opening the drop-down also takes the focus from the field; without the test of the
        // reason the row could close as its list opens.
        if (event->reason() != Qt::PopupFocusReason && m_item.IsActive() && FocusStaysInTree(m_item))
            m_item.CommitChanges();
    }

private:
    CPropertySuperComboItem& m_item;
    bool m_moving = false;
};

CPropertySuperComboItem::CPropertySuperComboItem()
{
    SetType(kType);
}

CPropertySuperComboItem::~CPropertySuperComboItem()
{
    delete m_combo;
}

bool CPropertySuperComboItem::CreateComboBox()
{
    if (!EditorParent() || m_combo)
        return false;
    // The control gets a reference to this row, through which its keys and focus changes commit
    // it.
    m_combo = new PropertySuperCombo(*this, EditorParent());
    m_combo->setObjectName(QString("PropertySuperCombo%1").arg(GetId()));
    m_combo->setFont(GetOwner()->font());
    // The height becomes a count of whole entries, rounded down, with at least one. It is read
    // once, here, so dropDownHeight has to be set before the call.
    m_combo->setMaxVisibleItems(std::max(1, dropDownHeight / CComboBoxSuper::kItemHeight));
    m_combo->setGeometry(FieldRect());
    m_combo->hide();
    return true;
}

CComboBoxSuper* CPropertySuperComboItem::Combo() const
{
    return m_combo;
}

void CPropertySuperComboItem::SetItemHeight(int height)
{
    // Kept even without a control, as CreateComboBox takes its geometry from FieldRect.
    m_fieldHeight = height;
    if (m_combo)
        m_combo->setGeometry(FieldRect());
}

QRect CPropertySuperComboItem::FieldRect() const
{
    // The field is at least as high as the row; a higher one reaches below it.
    QRect field = ValueRect();
    // With the default field height of 20, a row 17 high gets a field of 20 and a row 30 high one
    // of 30.
    field.setHeight(std::max(field.height(), m_fieldHeight));
    return field;
}

void CPropertySuperComboItem::DrawAttribute(QPainter& painter, const QRect& value)
{
    if (!m_combo)
        return;
    if (!IsActive())
        m_combo->setGeometry(FieldRect());
    const bool grey = IsReadOnly() || !GetOwner()->isEnabled();
    const QColor text = grey ? QApplication::palette().color(QPalette::Disabled, QPalette::Text) : valueText;
    // The combo paints its own entry, so open and closed rows look alike. The drawing is given the
    // row's value area, not the possibly higher field, which would reach into the row below.
    m_combo->DrawItem(painter, m_combo->currentIndex(), value, false, {valueBackground, text});
}

void CPropertySuperComboItem::DoActivate()
{
    if (!m_combo)
        return;
    m_combo->setGeometry(FieldRect());
    m_combo->show();
    m_combo->setFocus(Qt::OtherFocusReason);
}

void CPropertySuperComboItem::OnMove()
{
    if (!m_combo)
        return;
    m_combo->setGeometry(FieldRect());
    if (!IsActive())
        m_combo->hide();
}

void CPropertySuperComboItem::OnRefresh()
{
    if (m_combo)
        m_combo->setGeometry(FieldRect());
}

void CPropertySuperComboItem::DoCommitChanges()
{
    if (!m_combo)
        return;
    // Asked before hiding, because a hidden widget loses the focus. The list takes the keyboard
    // only if the combo had it; otherwise a commit caused by a click on another widget would pull
    // the focus away from there.
    const bool hadFocus = m_combo->hasFocus();
    m_combo->hide();
    // The keyboard goes back to the rows, the closed row shows the new choice.
    if (GetOwner()) {
        if (hadFocus)
            GetOwner()->ListView()->setFocus(Qt::OtherFocusReason);
        GetOwner()->ListView()->viewport()->update();
    }
}

void CPropertySuperComboItem::OnDelete()
{
    delete m_combo;
}

void CPropertySuperComboItem::OnDeselect()
{
    // A row still open is committed, which also hides the combo; a closed one only has its control
    // hidden.
    if (IsActive())
        CommitChanges();
    else if (m_combo)
        m_combo->hide();
}

// ---------------------------------------------------------------------------

CPropertyEditItem::CPropertyEditItem()
{
    SetType(kType);
}

CPropertyEditItem::~CPropertyEditItem()
{
    delete m_edit;
}

bool CPropertyEditItem::CreateEditWnd(unsigned flags)
{
    if (!EditorParent() || m_edit)
        return false;
    // Stored for later: the character filter, the number getters and the drawing all go by these
    // flags.
    m_flags = flags;
    m_edit = new PropertyEditBox(*this, EditorParent());
    m_edit->setObjectName(QString("PropertyEdit%1").arg(GetId()));
    if (flags & PropertyEditFlags::kPassword)
        m_edit->setEchoMode(QLineEdit::Password);
    if (flags & PropertyEditFlags::kMultiLine) {
        SetHeight(PropertyTreeMetrics::kMultiLineHeight);
        SetLabelAtTop(true);
        // The new height shifts the rows, so the tree is laid out before ValueRect is used for the
        // control below.
        GetOwner()->Relayout();
    }
    // Brings in a text that SetText was given before the control existed.
    m_edit->setText(m_saved);
    m_edit->setGeometry(ValueRect());
    m_edit->hide();
    return true;
}

void CPropertyEditItem::SetText(const QString& text)
{
    // This is also the text that Cancel restores, so a text set while the edit is open replaces
    // the one it was opened with.
    m_saved = text;
    if (m_edit)
        m_edit->setText(text);
}

QString CPropertyEditItem::Text() const
{
    // While the edit is open this is the text being typed, not yet committed.
    return m_edit ? m_edit->text() : m_saved;
}

void CPropertyEditItem::SetValue(double value, int decimals)
{
    SetText(QString::fromStdString(PropertyEditRealText(value, decimals)));
}

void CPropertyEditItem::SetValue(long value)
{
    SetText(QString::number(value));
}

std::optional<double> CPropertyEditItem::GetReal() const
{
    // An integer row can be read as a real too, but GetInteger refuses a row that has only the
    // real flag. A row with neither flag gives nullopt whatever its text.
    if (!(m_flags & (PropertyEditFlags::kReal | PropertyEditFlags::kInteger)))
        return std::nullopt;
    return PropertyEditReadReal(Text().toStdString());
}

std::optional<long> CPropertyEditItem::GetInteger() const
{
    if (!(m_flags & PropertyEditFlags::kInteger))
        return std::nullopt;
    return PropertyEditReadInteger(Text().toStdString());
}

void CPropertyEditItem::DrawAttribute(QPainter& painter, const QRect& value)
{
    if (m_edit && !IsActive())
        m_edit->setGeometry(value);
    const bool grey = IsReadOnly() || !GetOwner()->isEnabled();
    painter.setPen(grey ? QApplication::palette().color(QPalette::Disabled, QPalette::Text) : valueText);
    QString shown = Text();
    // One star for each character, so the drawn row does not give away what the edit itself masks.
    if (m_flags & PropertyEditFlags::kPassword)
        shown = QString(shown.size(), '*');
    const int align = (m_flags & PropertyEditFlags::kMultiLine) ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap
                                                                : Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(value.adjusted(2, 0, 0, 0), align, shown);
}

void CPropertyEditItem::DoActivate()
{
    if (!m_edit)
        return;
    // Remembered for Cancel; DoCommitChanges overwrites it with the accepted text.
    m_saved = m_edit->text();
    m_edit->setGeometry(ValueRect());
    m_edit->show();
    // With everything selected the first key typed replaces the old value.
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void CPropertyEditItem::Cancel()
{
    // Escape puts back what the edit held when it opened, and still closes it.
    if (m_edit)
        m_edit->setText(m_saved);
    // Leaving by Escape goes the same way as a commit, only with the old text, so the row closes
    // and gives back the focus alike.
    CommitChanges();
}

void CPropertyEditItem::OnMove()
{
    if (!m_edit)
        return;
    m_edit->setGeometry(ValueRect());
    if (!IsActive())
        m_edit->hide();
}

void CPropertyEditItem::OnRefresh()
{
    if (m_edit)
        m_edit->setGeometry(ValueRect());
}

void CPropertyEditItem::DoCommitChanges()
{
    if (!m_edit)
        return;
    m_saved = m_edit->text();
    // Has to be read before the edit is hidden, which takes the focus from it.
    const bool hadFocus = m_edit->hasFocus();
    m_edit->hide();
    // The keyboard goes back to the rows.
    if (hadFocus && GetOwner())
        GetOwner()->ListView()->setFocus(Qt::OtherFocusReason);
}

void CPropertyEditItem::OnDelete()
{
    delete m_edit;
}

void CPropertyEditItem::OnDeselect()
{
    if (IsActive())
        CommitChanges();
    else if (m_edit)
        m_edit->hide();
}

// ---------------------------------------------------------------------------

CPropertyButtonItem::CPropertyButtonItem()
{
    SetType(kType);
}

CPropertyButtonItem::~CPropertyButtonItem()
{
    delete m_button;
}

bool CPropertyButtonItem::CreateButton(const QString& text)
{
    if (!EditorParent() || m_button)
        return false;
    m_button = new QPushButton(text, EditorParent());
    m_button->setObjectName(QString("PropertyButton%1").arg(GetId()));
    // The command is looked up at each click, so SetCommand may come after CreateButton or change
    // the command later; with none set a click does nothing.
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] {
        if (m_command)
            m_command();
    });
    // Unlike the editors that open on demand, the button shows at once if its row does.
    PlaceAlwaysShown(m_button, *this);
    return true;
}

void CPropertyButtonItem::OnMove()
{
    PlaceAlwaysShown(m_button, *this);
}

void CPropertyButtonItem::OnRefresh()
{
    PlaceAlwaysShown(m_button, *this);
}

void CPropertyButtonItem::OnDelete()
{
    delete m_button;
}

void CPropertyButtonItem::OnExpand(bool expanded)
{
    // An expanded parent is not enough: the row must also be visible in the tree. When collapsing,
    // the button is hidden without asking.
    if (m_button)
        m_button->setVisible(expanded && GetOwner()->IsVisible(this));
}

// ---------------------------------------------------------------------------

CPropertyListItem::CPropertyListItem()
{
    SetType(kType);
}

CPropertyListItem::~CPropertyListItem()
{
    delete m_list;
}

bool CPropertyListItem::CreateListCtrl(const QStringList& columns)
{
    if (!EditorParent() || m_list)
        return false;
    m_list = new QTreeWidget(EditorParent());
    m_list->setObjectName(QString("PropertyList%1").arg(GetId()));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSortingEnabled(false);
    // With sorting off and a header that takes no clicks, the entries stay in the order in which
    // they were added.
    m_list->header()->setSectionsClickable(false);
    m_list->setHeaderLabels(columns);
    PlaceAlwaysShown(m_list, *this);
    return true;
}

void CPropertyListItem::OnMove()
{
    PlaceAlwaysShown(m_list, *this);
}

void CPropertyListItem::OnRefresh()
{
    PlaceAlwaysShown(m_list, *this);
}

void CPropertyListItem::OnDelete()
{
    delete m_list;
}

void CPropertyListItem::OnExpand(bool expanded)
{
    // A child widget does not vanish with its row by itself, so collapsing has to hide the list
    // here.
    if (m_list)
        m_list->setVisible(expanded && GetOwner()->IsVisible(this));
}

QComboBox* CPropertyComboItem::Combo() const
{
    return m_combo;
}

QLineEdit* CPropertyEditItem::Edit() const
{
    return m_edit;
}

QPushButton* CPropertyButtonItem::Button() const
{
    return m_button;
}

QTreeWidget* CPropertyListItem::List() const
{
    return m_list;
}

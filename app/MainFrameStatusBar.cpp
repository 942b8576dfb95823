/*
 * Manages a status bar as a list of panes, each a holder widget with a label and, if attached, a
 * control in the label's place. Texts, controls and deletion go by pane id, records by index, and
 * PaneIndex turns one into the other. A pane's record is the stored truth; ApplyRecord carries it
 * to the widgets. The constructor inserts the message pane, and DeletePane refuses to remove the
 * last one.
 */
#include "app/MainFrameStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

CPaneControlStatusBar::CPaneControlStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName("StatusBar");
    setMinimumHeight(28);
    InsertPane(kMessagePaneId, 0);
}

int CPaneControlStatusBar::PaneIndex(int id) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].record.id == id)
            return static_cast<int>(i);
    return -1;
}

bool CPaneControlStatusBar::InsertPane(int id, int index)
{
    // An index equal to the count appends. An id already in use is refused, since lookups by id
    // stop at the first match.
    if (index < 0 || index > PaneCount() || PaneIndex(id) >= 0)
        return false;
    Pane pane;
    pane.record.id = id;
    pane.holder = new QWidget(this);
    pane.holder->setObjectName(QString("Pane%1").arg(id));
    auto* layout = new QHBoxLayout(pane.holder);
    layout->setContentsMargins(2, 0, 2, 0);
    pane.label = new QLabel(pane.holder);
    layout->addWidget(pane.label);
    // The first pane stretches over what the others leave.
    if (index == 0)
        insertWidget(0, pane.holder, 1);
    else if (index == PaneCount())
        addPermanentWidget(pane.holder);
    else
        insertPermanentWidget(index - 1, pane.holder);
    m_panes.insert(m_panes.begin() + index, pane);
    ApplyRecord(m_panes[static_cast<std::size_t>(index)]);
    return true;
}

bool CPaneControlStatusBar::DeletePane(int id)
{
    const int index = PaneIndex(id);
    if (index < 0 || PaneCount() == 1)
        return false;
    // Copied because the list entry is gone after the erase, while its widgets still have to be
    // dealt with.
    Pane pane = m_panes[static_cast<std::size_t>(index)];
    m_panes.erase(m_panes.begin() + index);
    if (pane.control) {
        pane.control->hide();
        if (pane.destroyControl)
            delete pane.control;
        else
            pane.control->setParent(parentWidget());
    }
    removeWidget(pane.holder);
    delete pane.holder;
    return true;
}

bool CPaneControlStatusBar::AttachPaneControl(QWidget* control, int id, bool destroyWithPane)
{
    const int index = PaneIndex(id);
    if (index < 0 || !control)
        return false;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    pane.control = control;
    pane.destroyControl = destroyWithPane;
    // The label is only hidden, so SetPaneText and PaneText keep working on a pane with a control.
    pane.label->hide();
    pane.holder->layout()->addWidget(control);
    control->show();
    ApplyRecord(pane);
    return true;
}

bool CPaneControlStatusBar::GetPaneRecord(int index, StatusPaneRecord& record) const
{
    if (index < 0 || index >= PaneCount())
        return false;
    record = m_panes[static_cast<std::size_t>(index)].record;
    return true;
}

bool CPaneControlStatusBar::SetPaneRecord(int index, const StatusPaneRecord& record)
{
    if (index < 0 || index >= PaneCount())
        return false;
    // Replaces the whole record, the id included. To change one field, read the record with
    // GetPaneRecord, edit it and pass it back.
    m_panes[static_cast<std::size_t>(index)].record = record;
    ApplyRecord(m_panes[static_cast<std::size_t>(index)]);
    return true;
}

void CPaneControlStatusBar::ApplyRecord(Pane& pane)
{
    pane.holder->setObjectName(QString("Pane%1").arg(pane.record.id));
    pane.label->setText(pane.record.text);
    // A width of 0 or less leaves the current minimum in force.
    if (pane.record.width > 0)
        pane.holder->setMinimumWidth(pane.record.width);
    // The Disabled style reaches only an attached control; the label looks the same.
    if (pane.control)
        pane.control->setEnabled((pane.record.style & static_cast<int>(StatusPaneStyle::Disabled)) == 0);
}

void CPaneControlStatusBar::SetPaneText(int id, const QString& text)
{
    const int index = PaneIndex(id);
    if (index < 0)
        return;
    m_panes[static_cast<std::size_t>(index)].record.text = text;
    m_panes[static_cast<std::size_t>(index)].label->setText(text);
}

QString CPaneControlStatusBar::PaneText(int id) const
{
    const int index = PaneIndex(id);
    // An unknown id and a pane without text both give an empty string.
    return index < 0 ? QString() : m_panes[static_cast<std::size_t>(index)].record.text;
}

QWidget* CPaneControlStatusBar::PaneWidget(int id) const
{
    const int index = PaneIndex(id);
    return index < 0 ? nullptr : m_panes[static_cast<std::size_t>(index)].holder;
}

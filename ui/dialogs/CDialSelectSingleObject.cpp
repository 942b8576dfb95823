// The model headers come before any Qt header: one of their members is named
// like a Qt keyword macro.
#include "cad/commands/CadViewCore.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityContain.h"
#include "platform/base/StringTable.h"

#include "ui/views/CViewCad.h"
#include "ui/dialogs/CDialSelectSingleObject.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Takes a text from the string table, or the given fallback when the table yields an empty one.
QString Text(int id, const char* fallback)
{
    const std::string text = GetStringText(id);
    return QString::fromStdString(text.empty() ? std::string(fallback) : text);
}

}  // namespace

CDialSelectSingleObject::CDialSelectSingleObject(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setObjectName("CDialSelectSingleObject");
    setWindowTitle("Select single object :");
    // The copy that blinks and a second, empty one; DrawHighlight receives both, and the dialog
    // owns them for as long as the view may draw them.
    m_scratch[0] = std::make_unique<CCurve>();
    m_scratch[1] = std::make_unique<CCurve>();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The clicked point can select multiple objects...", this));
    layout->addWidget(new QLabel("Please select in the list the object you are going to select :", this));
    m_list = new QTreeWidget(this);
    SetControlId(m_list, kListId);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({Text(63213, "Element type"), Text(63214, "Element Id")});
    // Without this Qt would stretch the id column over the remaining width and ignore the width
    // set below.
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, kTypeColumnWidth);
    m_list->setColumnWidth(1, kIdColumnWidth);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            accept();
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnRowChanged(item); });
}

CDialSelectSingleObject::~CDialSelectSingleObject()
{
    // Covers a dialog destroyed without passing through done, so the view is not left pointing to
    // the copies.
    StopBlinking();
}

void CDialSelectSingleObject::SetCandidates(std::vector<int32_t> ids, std::vector<int16_t> kinds)
{
    m_ids = std::move(ids);
    m_kinds = std::move(kinds);
    // Keeps one kind for each id, since Open reads both lists with the same index. Three ids with
    // two kinds get 0 for the third; surplus kinds are cut off.
    m_kinds.resize(m_ids.size(), 0);
}

void CDialSelectSingleObject::showEvent(QShowEvent* event)
{
    CContextDialog::showEvent(event);
    if (!m_opened)
        Open();
}

void CDialSelectSingleObject::Open()
{
    // Set first, so that a later show does not add the rows or start the timer again.
    m_opened = true;
    // Out of the way of the drawing, where the candidates blink.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->geometry().topLeft());
    for (size_t i = 0; i < m_ids.size(); ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "%li", static_cast<long>(m_ids[i]));
        auto* item = new QTreeWidgetItem(m_list, {QString::fromStdString(GetKindName(m_kinds[i])), QString(id)});
        // The row carries its position in the candidate list, which is what m_chosen holds, not
        // the entity's id.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    // Making the first row current triggers OnRowChanged, which fills the copy before the first
    // timer tick.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    if (m_timerId == 0)
        m_timerId = startTimer(kBlinkMs);
}

void CDialSelectSingleObject::OnRowChanged(QTreeWidgetItem* item)
{
    // Qt passes null when no row is current any more; the last choice is then kept.
    if (!item)
        return;
    m_chosen = item->data(0, Qt::UserRole).toInt();
    // Both copies are emptied first, so an id that is no longer found blinks nothing instead of
    // the previous candidate.
    m_scratch[1]->Clear(true, true);
    m_scratch[0]->Clear(true, true);
    if (m_view) {
        // Asks for a repaint of the view, so that the highlight of the previous candidate does not
        // stay on the screen.
        m_view->viewport()->update();
        CCadDrawing* drawing = m_view->GetDrawing();
        CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
        if (const CCurve* c = curves ? curves->FindCurveById(m_ids[static_cast<size_t>(m_chosen)]) : nullptr)
            m_scratch[0]->Copy(*c);
    }
    // The blink starts over for the new candidate and does not go on from the old one's phase.
    m_blink.Reset();
}

// One timer step: takes the next pair of modes, erases with the first and draws with the second.
// The order matters, as the erase would otherwise follow the new drawing.
void CDialSelectSingleObject::BlinkOnce()
{
    if (!m_view)
        return;
    const SingleObjectBlink::Tick tick = m_blink.Next();
    m_view->DrawHighlight(m_scratch[0].get(), m_scratch[1].get(), true, tick.erase);
    m_view->DrawHighlight(m_scratch[0].get(), m_scratch[1].get(), false, tick.draw);
    // Flips the selection mark for the next tick. This is done on the copy, so the entity in the
    // drawing keeps its own selection state.
    m_scratch[0]->SetSelected(!m_scratch[0]->IsSelected(), 0);
}

void CDialSelectSingleObject::timerEvent(QTimerEvent* event)
{
    // Other timers belong to the base class and are passed on.
    if (event->timerId() == m_timerId)
        BlinkOnce();
    else
        CContextDialog::timerEvent(event);
}

void CDialSelectSingleObject::moveEvent(QMoveEvent* event)
{
    CContextDialog::moveEvent(event);
    // Moving the dialog uncovers part of the drawing, so the view is asked to repaint.
    if (m_view)
        m_view->viewport()->update();
}

void CDialSelectSingleObject::done(int result)
{
    // The current row counts only if it is also selected; otherwise the index from the last row
    // change stands.
    if (result == QDialog::Accepted)
        if (const QTreeWidgetItem* item = m_list->currentItem(); item && item->isSelected())
            m_chosen = item->data(0, Qt::UserRole).toInt();
    StopBlinking();
    CContextDialog::done(result);
}

// Stops the timer and takes the highlight off the view. Both done and the destructor call it; the
// second call finds no timer and acts on the view only if a highlight is still shown.
void CDialSelectSingleObject::StopBlinking()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    // The view must not keep drawing the copies this dialog owns.
    if (m_view && m_view->GetHighlight().shown)
        m_view->DrawHighlight(nullptr, nullptr, true, 0);
}

// Lets the user pick one of several entities under a point. Returns the position in ids, not the
// id: for ids 100 and 205, choosing the second gives 1. Cancel gives -1.
int ChooseSingleObjectDialog(CViewCad& view, const std::vector<int32_t>& ids)
{
    std::vector<int16_t> kinds;
    CCadDrawing* drawing = view.GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    for (int32_t id : ids) {
        const CCurve* c = curves ? curves->FindCurveById(id) : nullptr;
        // An id that is not found still gets an entry, which keeps the kinds in step with the ids.
        kinds.push_back(c ? c->GetKind() : int16_t{0});
    }
    CDialSelectSingleObject dialog(view.viewport());
    dialog.SetCandidates(ids, kinds);
    // Has to come before exec, because the first row change and the blinking reach the drawing
    // through this view.
    dialog.SetView(&view);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Repaints after either answer, to clear what the dialog covered or drew.
    view.viewport()->update();
    return ok ? dialog.Chosen() : -1;
}

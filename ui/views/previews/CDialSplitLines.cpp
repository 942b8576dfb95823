/*
 * Builds a dialog frame with a record list beside a CAD view, and on top of it the dialog that
 * edits splitting lines. Records are changed in place: a button or a grip alters the caller's
 * array, then FillRows refills the list, settles the selected row and has the preview redrawn from
 * scratch. The preview holds only copies of the source and the lines, so a dragged handle must be
 * read back into its record before the next redraw. OnInitDialog has to run before the first edit,
 * because it takes the backup that Cancel restores.
 */
#include "ui/views/previews/CDialSplitLines.h"

#include "ui/views/previews/EditDialogRows.h"
#include "core/model/entities/TextLayout.h"
#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/OwnButtons.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Column 0 of a row keeps its record index under this role, so SelectedRow reads the index from
// there and not from the displayed text, which counts from 1.
constexpr int kListRole = Qt::UserRole;
constexpr double kTextHeightOfHeight = 0.05;
constexpr double kTextHeightOfWidth = 0.02;
constexpr int kHighlightColour = 1;
constexpr int kCutColour = 253;
constexpr int32_t kIndexAlignment = 7;

// Runs f with the wait cursor shown.
template <typename F>
void Waiting(F&& f)
{
    // The scope object lives until f has returned, by whichever of its return statements.
    WaitCursorScope wait;
    f();
}

}  // namespace

// --- the shared frame ---------------------------------------------------------------------------

CRegionEditDialog::CRegionEditDialog(int templateId, std::unique_ptr<CChildViewSplitLines> view, QWidget* parent)
    : CContextDialog(templateId, parent), m_view(std::move(view))
{
    m_preview.Attach(std::string(), std::make_unique<CQVKCurves>());
    m_view->drawing = &m_preview;
    m_view->showCoordinates = 1;
    // The view can report a status before MakeViewColumn has created the label, hence the null
    // test.
    m_view->onStatusChanged = [this] {
        if (m_status)
            m_status->setText(QString::fromStdString(m_view->GetStatusText()));
    };
    // OnGripMoveDone is pure virtual here; going through a lambda defers the call until the view
    // fires it, when the derived dialog exists.
    m_view->onGripMoveDone = [this] { OnGripMoveDone(); };
    // The dialog fills the screen's work area less a margin.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        // The margin comes off both sides: a work area of 1920 by 1040 gives a window of 1900 by
        // 1020, placed 10 pixels in from its corner.
        const QRect area = s->availableGeometry();
        setGeometry(area.left() + kWindowMargin, area.top() + kWindowMargin, area.width() - 2 * kWindowMargin,
                    area.height() - 2 * kWindowMargin);
    }
}

CRegionEditDialog::~CRegionEditDialog() = default;

QWidget* CRegionEditDialog::MakeViewColumn()
{
    auto* column = new QWidget(this);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    struct ButtonRow {
        int id;
        const char* text;
        const char* tip;
    };
    const ButtonRow rows[] = {
        {1016, "&F", "Zoom - Fit to Screen (Ctrl-F or Right mouse button)"},
        {1017, "&E", "Zoom In (Ctrl-E or scroll mouse wheel)"},
        {1018, "&O", "Zoom Out (Ctrl-O or scroll mouse wheel)"},
        {1019, "&Q", "Measure distance and angle between 2 points (Ctrl-Q)"},
    };
    for (const ButtonRow& r : rows) {
        auto* b = Named(new CHoverButton(column), r.id);
        b->setText(r.text);
        b->SetToolTipText(r.tip);
        buttons->addWidget(b);
        // The id is captured by value because the rows table is gone by the time a button is
        // clicked.
        QObject::connect(b, &QPushButton::clicked, this, [this, id = r.id] {
            switch (id) {
            case 1016: m_view->ZoomExtents(); break;
            // The two zoom factors are reciprocal to within rounding, so one step in and one step
            // out come back to practically the same scale.
            case 1017: m_view->ZoomByFactor(1.5, false); break;
            case 1018: m_view->ZoomByFactor(0.66666666, false); break;
            default: m_view->StartMeasure(); break;
            }
        });
    }
    buttons->addStretch(1);
    v->addLayout(buttons);
    // The column becomes the Qt parent, but the unique_ptr still owns the view. Members are
    // destroyed before the QWidget base deletes its children, and a dying widget leaves its
    // parent's list, so the view is deleted once.
    m_view->setParent(column);
    Named(m_view.get(), 1000);
    v->addWidget(m_view.get(), 1);
    m_status = Named(new QLabel(column), 1007);
    v->addWidget(m_status);
    return column;
}

void CRegionEditDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc cancels the view's action; the dialog stays open.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps the key from QDialog's own handler, which would turn Esc into
        // reject().
        m_view->CancelAction();
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

void CRegionEditDialog::wheelEvent(QWheelEvent* event)
{
    // A repaint that happens inside OnMouseWheel sees the flag down and leaves out the green
    // strip; it must be raised again afterwards or paintEvent would never draw the strip.
    m_eraseBackground = false;
    m_view->OnMouseWheel(0, event->angleDelta().y(), event->globalPosition().toPoint());
    m_eraseBackground = true;
    event->accept();
}

void CRegionEditDialog::paintEvent(QPaintEvent* event)
{
    CContextDialog::paintEvent(event);
    if (!m_eraseBackground)
        return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 3), QColor(0, 255, 0));
}

void CRegionEditDialog::reject()
{
    // The question comes up only after a change; answering no leaves the dialog open with the
    // edits intact. Otherwise the records are put back before the dialog closes, so the caller
    // finds the old state when exec returns.
    if (m_modified && !GetReporter().AskYesNo(64532, "Do you really want to exit without saving actual data?"))
        return;
    RestoreBackup();
    CContextDialog::reject();
}

// --- the splitting dialog -----------------------------------------------------------------------

int CRegionEditDialog::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : items.front()->data(0, kListRole).toInt();
}

// All three buttons, even the one that removes everything, depend on a selected row. A derived
// dialog extends this and calls it first.
void CRegionEditDialog::UpdateEnabled()
{
    const bool selected = SelectedRow() >= 0;
    m_remove->setEnabled(selected);
    m_removeAll->setEnabled(selected);
    m_apply->setEnabled(selected);
}

QTreeWidgetItem* CRegionEditDialog::AddRow(const QStringList& texts, int record)
{
    auto* item = new QTreeWidgetItem(texts);
    item->setData(0, kListRole, record);
    m_list->addTopLevelItem(item);
    return item;
}

// Keeps the row by its position, not by its record. With five rows and the last one (4) removed, n
// is 4, so keep drops to 3, the new last row. Without a current row and without selectLast,
// nothing gets selected and only the preview is redrawn.
void CRegionEditDialog::FillRows(bool selectLast, const std::function<void()>& addRows)
{
    int keep = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    {
        // Clearing the list would otherwise fire the selection signal and run OnRowSelected on a
        // half-filled list. The block ends before the row is chosen below.
        const QSignalBlocker block(m_list);
        m_list->clear();
        addRows();
    }
    const int n = m_list->topLevelItemCount();
    if (selectLast || keep >= n)
        keep = n - 1;
    if (n == 0 || keep < 0) {
        RefreshPreview();
    } else {
        QTreeWidgetItem* item = m_list->topLevelItem(keep);
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
        // Called directly so that the edits and the preview are refreshed whether or not the
        // selection signal fired.
        OnRowSelected();
    }
    UpdateEnabled();
}

void CRegionEditDialog::OnRemoveSelected()
{
    const int row = SelectedRow();
    // RecordCount is -1 without an array, so this test also protects RemoveRecord, which uses the
    // array pointer unchecked.
    if (row < 0 || row >= RecordCount())
        return;
    RemoveRecord(row);
    RefillList();
    SetModified();
}

void CRegionEditDialog::OnRemoveAll()
{
    // Only a missing array stops this; an empty one passes and still marks the dialog as modified.
    if (RecordCount() < 0)
        return;
    RemoveAllRecords();
    RefillList();
    SetModified();
}

int CRegionEditDialog::exec()
{
    // A caller may have run OnInitDialog already; a second run would overwrite the backup with
    // records edited since.
    if (!m_initialised)
        OnInitDialog();
    return CContextDialog::exec();
}

void CRegionEditDialog::AddOkCancelRow(QBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    // Push buttons in a QDialog are auto-default, so Enter in an edit field could press one; these
    // two opt out, which keeps Enter from closing the dialog through them.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CRect2D CRegionEditDialog::SourceExtents()
{
    // The collection takes precedence over the single entity, and its extents are recalculated
    // before they are read. With no source the result is a default rectangle.
    if (sourceCurves) {
        sourceCurves->RecalcExtents(false);
        return sourceCurves->GetExtentsRect();
    }
    return sourceEntity ? sourceEntity->GetExtents() : CRect2D();
}

// The label height is the larger of 5% of the source's height and 2% of its width: a source 1000
// wide and 200 high gives max(10, 20) = 20. Call it first in a redraw, since it empties the
// collection and resets the highlight that OnGripMoveDone relies on.
double CRegionEditDialog::StartPreview()
{
    CQVKCurves* preview = m_preview.GetCurves();
    m_highlightRow = SelectedRow();
    m_highlightId = -1;
    if (!preview)
        return 0.0;
    preview->RemoveAllCurves();
    preview->RecalcExtents(false);
    if (sourceCurves)
        preview->AppendCurves(*sourceCurves, false, nullptr, false);
    else if (sourceEntity)
        AppendCopy(*preview, *sourceEntity);
    preview->RecalcExtents(false);
    const CRect2D e = preview->GetExtentsRect();
    return std::max(std::fabs(e.Height()) * kTextHeightOfHeight, e.Width() * kTextHeightOfWidth);
}

CCurve* CRegionEditDialog::AppendCopy(CQVKCurves& to, const CCurve& c)
{
    CCurve* n = to.AddNewCurve(nullptr);
    if (!n)
        return nullptr;
    // The id given by the collection is saved and written back after Copy, so the copy never
    // shares the id of its original and FindCurveById stays unambiguous.
    const int32_t id = n->id;
    n->Copy(c);
    n->id = id;
    n->SetSelected(false, 0);
    return n;
}

void CRegionEditDialog::AddIndexLabel(CQVKCurves& preview, int index, const CPoint2D& at, double height,
                                      int32_t alignment)
{
    if (CCurve* t = preview.AddNewCurve(nullptr))
        MakeText(
            *t, TextParams{
                    .content = std::to_string(index + 1), .insertPoint = at, .height = height, .alignment = alignment});
}

CDialSplitLines::CDialSplitLines(const std::string& unit, QWidget* parent)
    : CRegionEditDialog(kTemplateId, std::make_unique<CChildViewSplitLines>(), parent), m_unit(unit)
{
    setWindowTitle("Adding and managing parts splitting");
    m_view->unitText = unit;
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    top->addWidget(MakeViewColumn(), 1);

    left->addWidget(new QLabel("List of actual Splitting lines :", this));
    m_list = Named(new QTreeWidget(this), 1191);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({"#", "Angle:", "Num. Slots", "(1)", "(2)"});
    const int widths[] = {20, 70, 70, 25, 25};
    for (int i = 0; i < 5; ++i)
        m_list->setColumnWidth(i, widths[i]);
    left->addWidget(m_list, 1);
    m_add = Named(new QPushButton("Add new Splitting line", this), 1579);
    m_remove = Named(new QPushButton("Remove selected Splitting line", this), 1580);
    m_removeAll = Named(new QPushButton("Remove all Splitting lines", this), 1109);
    left->addWidget(m_add);
    left->addWidget(m_remove);
    left->addWidget(m_removeAll);

    auto* group = Named(new QGroupBox(" Selected Splitting line settings : ", this), 2015);
    auto* g = new QGridLayout(group);
    const QString u = QString::fromStdString(unit);
    m_x = Named(new CEditLength(group), 1257);
    m_y = Named(new CEditLength(group), 1071);
    m_angle = Named(new CEditReal(group), 1755);
    m_dovetail = Named(new QCheckBox("Use a Dovetail shaped cutting line", group), 1254);
    m_slots = Named(new CEditInt(group), 1255);
    m_height = Named(new QComboBox(group), 1256);
    m_height->addItems({"(a) Small ", "(b) Medium", "(c) Large"});
    m_rounding = Named(new QComboBox(group), 1258);
    m_rounding->addItems({"(a) No rounding", "(b) Small", "(c) Medium", "(d) Large"});
    m_apply = Named(new QPushButton("Apply to selected", group), 1065);
    g->addWidget(new QLabel("X Position :", group), 0, 0);
    g->addWidget(m_x, 0, 1);
    g->addWidget(Named(new QLabel(u, group), 1643), 0, 2);
    g->addWidget(new QLabel("Y Position :", group), 1, 0);
    g->addWidget(m_y, 1, 1);
    g->addWidget(Named(new QLabel(u, group), 1313), 1, 2);
    g->addWidget(new QLabel("Angle :", group), 2, 0);
    g->addWidget(m_angle, 2, 1);
    g->addWidget(m_dovetail, 3, 0, 1, 3);
    g->addWidget(new QLabel("with", group), 4, 0);
    g->addWidget(m_slots, 4, 1);
    g->addWidget(new QLabel("slots", group), 4, 2);
    g->addWidget(new QLabel("Slots Height (1): ", group), 5, 0);
    g->addWidget(m_height, 5, 1, 1, 2);
    g->addWidget(new QLabel("Slots rounding (2): ", group), 6, 0);
    g->addWidget(m_rounding, 6, 1, 1, 2);
    g->addWidget(m_apply, 7, 0, 1, 3);
    left->addWidget(group);
    m_showIndex = Named(new QCheckBox("Show Splitting line index", this), 1244);
    left->addWidget(m_showIndex);
    AddOkCancelRow(left);

    // The handlers read the controls and the list, so they are connected last, when all of these
    // exist.
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemoveSelected(); });
    connect(m_removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(m_dovetail, &QCheckBox::toggled, this, [this] {
        RefreshPreview();
        UpdateEnabled();
    });
    connect(m_showIndex, &QCheckBox::toggled, this, [this] {
        RefreshPreview();
        UpdateEnabled();
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });
}

CDialSplitLines::~CDialSplitLines() = default;

void CDialSplitLines::OnInitDialog()
{
    m_initialised = true;
    // The initialised flag is already set, so exec does not try again when the caller gave no
    // lines or no source.
    if (!lines || (!sourceCurves && !sourceEntity))
        return;
    m_backup.CopyFrom(*lines);
    const CRect2D e = SourceExtents();
    const CPoint2D c = e.Center();
    // These are the starting values for the first added line: the middle of the source, upright,
    // with a three-slot dovetail. They stay in the edits until a row is selected and ShowLine
    // replaces them.
    m_x->SetValue(c.x);
    m_y->SetValue(c.y);
    m_angle->SetValue(90.0, 2);
    m_dovetail->setChecked(true);
    m_slots->SetValue(3);
    m_height->setCurrentIndex(1);
    m_rounding->setCurrentIndex(1);
    FillList(false);
    // Zooming follows FillList, which has put the source into the preview; before that there would
    // be nothing to fit.
    m_view->ZoomExtents();
    m_view->SetStatusText(std::string());
    UpdateEnabled();
}

// Copies the edits into the record's parameters only; the caller has to run Rebuild afterwards.
// The angle is typed in degrees and stored in radians, 90 becoming about 1.5708. SetSlots raises a
// count below 1 to 1, and a combo box without a choice (-1) counts as the first entry.
void CDialSplitLines::ReadEdits(CSplitLine& line) const
{
    line.position = CPoint2D(m_x->GetValue(), m_y->GetValue());
    line.angle = m_angle->GetValue() * edit_rows::kDegreesToRadians;
    line.dovetail = m_dovetail->isChecked();
    edit_rows::SetSlots(line, m_slots->GetValue());
    line.slotHeight = std::max(m_height->currentIndex(), 0);
    line.rounding = std::max(m_rounding->currentIndex(), 0);
}

void CDialSplitLines::ShowLine(const CSplitLine& line)
{
    // Setting the check box would fire toggled and redraw the preview; OnRowSelected does that
    // itself once all edits are filled.
    const QSignalBlocker block(m_dovetail);
    m_x->SetValue(line.position.x);
    m_y->SetValue(line.position.y);
    m_angle->SetValue(line.angle / edit_rows::kDegreesToRadians, 2);
    m_dovetail->setChecked(line.dovetail);
    m_slots->SetValue(edit_rows::SlotsOf(line));
    m_height->setCurrentIndex(line.slotHeight);
    m_rounding->setCurrentIndex(line.rounding);
}

// Run this after changing a line's parameters and before FillList, whose redraw uses the curves
// line->line and line->cut and not the parameters behind them.
void CDialSplitLines::Rebuild()
{
    if (!lines)
        return;
    if (sourceCurves)
        lines->UpdateAll(*sourceCurves);
    else if (sourceEntity)
        lines->UpdateAllForEntity(*sourceEntity);
}

// The slot controls follow the check box, not the record, so they react as soon as the box is
// toggled and before Apply.
void CDialSplitLines::UpdateEnabled()
{
    CRegionEditDialog::UpdateEnabled();
    const bool dovetail = m_dovetail->isChecked();
    m_slots->setEnabled(dovetail);
    m_height->setEnabled(dovetail);
    m_rounding->setEnabled(dovetail);
}

void CDialSplitLines::FillList(bool selectLast)
{
    if (!lines)
        return;
    FillRows(selectLast, [this] {
        for (int i = 0; i < lines->GetSize(); ++i) {
            QStringList texts;
            for (const std::string& t : edit_rows::SplitLineRow(*lines->GetAt(i), i))
                texts << QString::fromStdString(t);
            AddRow(texts, i);
        }
    });
}

void CDialSplitLines::OnRowSelected()
{
    const int row = SelectedRow();
    // ShowLine must come before UpdateEnabled, which reads the dovetail box that ShowLine sets
    // with its signals blocked.
    if (lines && row >= 0 && row < lines->GetSize())
        ShowLine(*lines->GetAt(row));
    UpdateEnabled();
    RefreshPreview();
}

void CDialSplitLines::OnAdd()
{
    if (!lines)
        return;
    CSplitLine* line = lines->AddNew();
    // The new line takes whatever the edits show, position included, so adding twice without a
    // change puts two lines in the same place. FillList(true) then selects the new row, and a
    // typed slot count of 0 reappears as 1.
    ReadEdits(*line);
    Rebuild();
    FillList(true);
    SetModified();
}

void CDialSplitLines::OnApply()
{
    const int row = SelectedRow();
    if (!lines || row < 0 || row >= lines->GetSize())
        return;
    ReadEdits(*lines->GetAt(row));
    Rebuild();
    FillList(false);
    SetModified();
}

void CDialSplitLines::RefreshPreview()
{
    if (!lines || (!sourceCurves && !sourceEntity))
        return;
    // A return inside the lambda leaves only the lambda, so the view's action is reset below even
    // when there is no collection to draw into.
    Waiting([&] {
        CQVKCurves* preview = m_preview.GetCurves();
        if (!preview)
            return;
        const double textHeight = StartPreview();
        // Taken while the preview holds only the source, so the width of the cut bands does not
        // depend on the lines added below.
        const CRect2D e = preview->GetExtentsRect();
        const int selected = m_highlightRow;
        for (int i = 0; i < lines->GetSize(); ++i) {
            CSplitLine* line = lines->GetAt(i);
            // Only the selected line gets a handle; its id is remembered so that OnGripMoveDone
            // can find the curve after the drag.
            if (i == selected && line->line.GetKind() > 0) {
                CCurve* handle = AppendCopy(*preview, line->line);
                handle->SetColor(kHighlightColour);
                handle->SetSelected(true, 1);
                m_highlightId = handle->id;
            }
            if (line->cut.GetKind() > 0) {
                CCurve* wide = AppendCopy(*preview, line->cut);
                wide->SetColor(kCutColour);
                // Half the larger extent, cut to a whole number and capped to fit 16 bits: 1000 by
                // 200 gives 500, while 100000 would give 50000 and is held at 32000. A second,
                // plain copy of the cut then goes on top of the band.
                wide->lineweight = static_cast<int16_t>(
                    std::min(std::trunc(std::max(e.Width(), std::fabs(e.Height())) / 2.0), 32000.0));
                AppendCopy(*preview, line->cut);
            }
            if (m_showIndex->isChecked())
                AddIndexLabel(*preview, i, line->position, textHeight, kIndexAlignment);
        }
    });
    m_view->ResetAction(false, true, true);
}

void CDialSplitLines::OnGripMoveDone()
{
    if (!lines || m_highlightRow < 0 || m_highlightRow >= lines->GetSize())
        return;
    CQVKCurves* preview = m_preview.GetCurves();
    CCurve* handle = preview ? preview->FindCurveById(m_highlightId) : nullptr;
    if (!handle || handle->IsErased())
        return;
    // The handle is defined by the line's position and a point along its angle.
    CPointList points;
    if (!handle->GetGripPoints(points, true) || points.GetSize() < 2)
        return;
    // The points are copied by value, as FillList below empties the preview and the handle with
    // it. Only the direction from a to b counts, not the distance: a at (0, 0) and b at (0, 10)
    // give a quarter turn, listed as 90 degrees.
    const CPoint2D a = *points.GetAt(0), b = *points.GetAt(1);
    CSplitLine* line = lines->GetAt(m_highlightRow);
    line->position = a;
    line->angle = std::atan2(b.y - a.y, b.x - a.x);
    Rebuild();
    FillList(false);
    SetModified();
}

void CDialSplitLines::RestoreBackup()
{
    // The content is copied back into the caller's own array, so pointers to the array itself stay
    // valid.
    if (lines)
        lines->CopyFrom(m_backup);
}

void CDialSplitLines::accept()
{
    // The records were edited in place and need no copying. Only the preview is tidied: erased
    // curves are dropped and the handle's selection is cleared.
    if (CQVKCurves* preview = m_preview.GetCurves()) {
        preview->PurgeErased();
        preview->SelectAll(false, 0);
    }
    CRegionEditDialog::accept();
}

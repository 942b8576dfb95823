/*
 * Edits the caller's collection of lightening holes in place and keeps the list, the settings
 * group and the preview drawing in step with it. The caller sets the holes, the source shape and
 * optionally its area before OnInitDialog, which saves a backup that RestoreBackup can put back.
 * Edit handlers change a hole, then call FillList to rebuild the rows and SetModified. Selecting a
 * row rebuilds the preview with that hole highlighted and loads its values into the settings. When
 * its outline is dragged by the grips, OnGripMoveDone carries the new outline back into the hole.
 */
#include "ui/views/previews/CDialSideAllegg.h"

#include "ui/views/previews/EditDialogRows.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lies above the roles Qt reserves for itself; FillList stores each hole's picture under it in
// column 0.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int16_t kSelectedFill = 1;
constexpr int32_t kIndexAlignment = 11;
// Smaller differences between the edited position and the hole's centre count as no move in
// OnApply.
constexpr double kMoveTolerance = 1e-7;

}  // namespace

CDialSideAllegg::CDialSideAllegg(const std::string& unit, QWidget* parent)
    : CRegionEditDialog(kTemplateId, std::make_unique<CChildViewSideAllegg>(), parent), m_unit(unit)
{
    setWindowTitle("Customization of lightening holes");
    // The view gets the unit text passed in, while the unit labels beside the edits follow the
    // global unit of measure.
    m_view->unitText = unit;
    const QString u = QString::fromStdString(GetUnitOfMeasure().IsInch() ? "in" : "mm");
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    top->addWidget(MakeViewColumn(), 1);

    left->addWidget(new QLabel("List of actual lightening holes :", this));
    m_list = Named(new QTreeWidget(this), 1191);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({"#", "Thickness:", "Saved area: %"});
    m_list->setColumnWidth(0, 50);
    m_list->setColumnWidth(1, 80);
    m_list->setColumnWidth(2, 80);
    left->addWidget(m_list, 1);
    m_saving = Named(new QLabel(this), 1196);
    left->addWidget(m_saving);
    auto* addHole = Named(new QPushButton("Add new Hole", this), 1579);
    auto* addRect = Named(new QPushButton("Add new Rectangle", this), 1105);
    auto* addEllipse = Named(new QPushButton("Add new Circle/Ellipse", this), 1107);
    m_remove = Named(new QPushButton("Remove selected", this), 1580);
    m_removeAll = Named(new QPushButton("Remove all ", this), 1109);
    for (QPushButton* b : {addHole, addRect, addEllipse, m_remove, m_removeAll})
        left->addWidget(b);

    m_group = Named(new QGroupBox(" Selected Hole settings : ", this), 2015);
    auto* g = new QGridLayout(m_group);
    m_x = Named(new CEditLength(m_group), 1257);
    m_y = Named(new CEditLength(m_group), 1071);
    m_type = Named(new QComboBox(m_group), 1106);
    // The item index is stored directly as the hole's type, so reordering or inserting items
    // changes the meaning of existing holes.
    m_type->addItems({"Simple", "45\u00b0", "135\u00b0", "0\u00b0", "90\u00b0", "Crossed Angled", "Crossed",
                      "Crossed Full", "Diamond"});
    m_width = Named(new CEditLengthPositive(m_group), 2064);
    m_thickness = Named(new CEditLengthPositive(m_group), 1755);
    m_height = Named(new CEditLengthPositive(m_group), 2067);
    m_symmetry = Named(new QComboBox(m_group), 1260);
    // Here too the index itself is the stored value, in the hole's symmetry field.
    m_symmetry->addItems({"None", "Horizontal axe", "Vertical axe", "Both axis"});
    m_angle = Named(new CEditReal(m_group), 1005);
    m_mirrorX = Named(new QCheckBox("Add also a X mirrored Hole", m_group), 1261);
    m_mirrorY = Named(new QCheckBox("Add also a Y mirrored Hole", m_group), 1262);
    m_apply = Named(new QPushButton("Apply to selected", m_group), 1065);
    m_labels[0] = Named(new QLabel("Type :", m_group), 2016);
    m_labels[1] = Named(new QLabel("Thickness:", m_group), 2017);
    m_labels[2] = Named(new QLabel("Symmetry:", m_group), 2025);
    m_widthUnit = Named(new QLabel(u, m_group), 1313);
    m_degree = Named(new QLabel("\u00b0", m_group), 2018);
    g->addWidget(new QLabel("Position (x,y) :", m_group), 0, 0);
    g->addWidget(m_x, 0, 1);
    g->addWidget(m_y, 0, 2);
    g->addWidget(Named(new QLabel(u, m_group), 1315), 0, 3);
    g->addWidget(m_labels[0], 1, 0);
    // The type and width controls share one grid cell, as do thickness and height in row 2 and
    // symmetry and angle in row 3. ShowKindControls must keep one of each pair hidden, or they
    // would overlap.
    g->addWidget(m_type, 1, 1, 1, 2);
    g->addWidget(m_width, 1, 1, 1, 2);
    g->addWidget(m_widthUnit, 1, 3);
    g->addWidget(m_labels[1], 2, 0);
    g->addWidget(m_thickness, 2, 1, 1, 2);
    g->addWidget(m_height, 2, 1, 1, 2);
    g->addWidget(Named(new QLabel(u, m_group), 1643), 2, 3);
    g->addWidget(m_labels[2], 3, 0);
    g->addWidget(m_symmetry, 3, 1, 1, 2);
    g->addWidget(m_angle, 3, 1, 1, 2);
    g->addWidget(m_degree, 3, 3);
    g->addWidget(m_mirrorX, 4, 0, 1, 4);
    g->addWidget(m_mirrorY, 5, 0, 1, 4);
    g->addWidget(m_apply, 6, 0, 1, 4);
    left->addWidget(m_group);
    m_showIndex = Named(new QCheckBox("Show Hole index", this), 1244);
    left->addWidget(m_showIndex);
    AddOkCancelRow(left);

    connect(addHole, &QPushButton::clicked, this, [this] { OnAddHole(); });
    connect(addRect, &QPushButton::clicked, this, [this] { OnAddShape(HoleKind::Rectangle); });
    connect(addEllipse, &QPushButton::clicked, this, [this] { OnAddShape(HoleKind::Ellipse); });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemoveSelected(); });
    connect(m_removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    // The index labels are entities of the preview drawing, so switching them on or off means
    // building it again.
    connect(m_showIndex, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });
    // The list is filled again afterwards: not inside the list's own mouse handling.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this] { QTimer::singleShot(0, this, [this] { OnListDoubleClick(); }); });
}

CDialSideAllegg::~CDialSideAllegg() = default;

void CDialSideAllegg::OnInitDialog()
{
    m_initialised = true;
    // Without holes, or without either form of source shape, the controls keep the state the
    // constructor gave them.
    if (!holes || (!sourceCurves && !sourceEntity))
        return;
    // Saved before FillList can drop invalid holes, so the backup reflects the list as it was
    // handed in.
    m_backup.CopyFrom(*holes);
    const CRect2D e = SourceExtents();
    // A negative area asks for it to be computed; zero or more is taken from the caller as it
    // stands. Erased curves do not count, and absolute values stop areas of opposite sign from
    // cancelling out.
    if (sourceArea < 0.0) {
        sourceArea = 0.0;
        if (sourceCurves) {
            for (int i = 0; i < sourceCurves->GetSize(); ++i)
                if (CCurve* c = sourceCurves->GetAt(i); c && !c->IsErased())
                    sourceArea += std::fabs(GetArea(*c));
        } else {
            sourceArea = std::fabs(GetArea(*sourceEntity));
        }
    }
    const CPoint2D c = e.Center();
    m_x->SetValue(c.x);
    m_y->SetValue(c.y);
    // The height can be negative when top and bottom are swapped. A box of 300 by -200 then counts
    // as 500 before the share is applied, not as 100.
    const double size = (e.Width() + std::fabs(e.Height())) * kNewSizeShare;
    m_width->SetValue(size);
    m_height->SetValue(size);
    // Index 1 is the 45 degree shape.
    m_type->setCurrentIndex(1);
    m_thickness->SetValue(kDefaultThickness);
    m_angle->SetValue(0.0, 2);
    ShowKindControls(true, HoleKind::Free);
    FillList(false);
    m_view->ZoomExtents();
    m_view->SetStatusText(std::string());
    UpdateEnabled();
}

// Besides rebuilding the rows it removes invalid holes from the caller's collection, so hole
// pointers and indexes held from before the call may no longer fit.
void CDialSideAllegg::FillList(bool selectLast)
{
    if (!holes)
        return;
    double total = 0.0;
    const bool inches = GetUnitOfMeasure().IsInch();
    FillRows(selectLast, [&] {
        int number = 0;
        // The index advances only past a hole that is kept, because a removal moves the next one
        // into the same place. With A, an invalid hole and C, C slides to index 1 and gets number
        // 2.
        for (int i = 0; i < holes->GetSize();) {
            CLighteningHole* h = holes->GetAt(i);
            if (!h->valid) {
                // A hole that could not be made is dropped from the list.
                holes->RemoveAt(i);
                continue;
            }
            QStringList texts;
            // The range expression is evaluated once per loop, so the number goes up once for each
            // hole and not once for each text.
            for (const std::string& t : edit_rows::HoleRow(*h, ++number, sourceArea, inches))
                texts << QString::fromStdString(t);
            // Earlier invalid holes are already gone, so i is the hole's final index in the
            // collection; the handlers use the selected row as that index.
            AddRow(texts, i)->setData(0, kImageRole, edit_rows::HoleImage(*h));
            total += h->savedArea;
            ++i;
        }
        m_saving->setText(QString::fromStdString(edit_rows::WeightSavingText(total, sourceArea)));
    });
}

// The kind is ignored when freeHole is true. Otherwise any kind but Rectangle gets the ellipse
// captions.
void CDialSideAllegg::ShowKindControls(bool freeHole, HoleKind kind)
{
    m_type->setVisible(freeHole);
    m_symmetry->setVisible(freeHole);
    m_thickness->setVisible(freeHole);
    m_width->setVisible(!freeHole);
    m_height->setVisible(!freeHole);
    m_angle->setVisible(!freeHole);
    m_degree->setVisible(!freeHole);
    m_widthUnit->setVisible(!freeHole);
    if (freeHole) {
        m_labels[0]->setText("Type :");
        m_labels[1]->setText("Thickness:");
        m_labels[2]->setText("Symmetry:");
        m_group->setTitle(" Selected Hole settings : ");
    } else if (kind == HoleKind::Rectangle) {
        m_labels[0]->setText("Width:");
        m_labels[1]->setText("Height:");
        m_labels[2]->setText("Angle:");
        m_group->setTitle(" Selected Rectangle settings : ");
    } else {
        m_labels[0]->setText("X diameter:");
        m_labels[1]->setText("Y diameter:");
        m_labels[2]->setText("Angle:");
        m_group->setTitle(" Selected Ellipse settings : ");
    }
}

// Only the controls that belong to the hole's kind are written. The hidden ones keep their values,
// which the add buttons read for the next hole.
void CDialSideAllegg::ShowHole(const CLighteningHole& h)
{
    m_x->SetValue(h.centre.x);
    m_y->SetValue(h.centre.y);
    const bool freeHole = h.kind == HoleKind::Free;
    ShowKindControls(freeHole, h.kind);
    if (freeHole) {
        m_type->setCurrentIndex(h.type);
        m_thickness->SetValue(h.thickness);
        m_symmetry->setCurrentIndex(h.symmetry);
    } else {
        m_width->SetValue(h.width);
        m_height->SetValue(h.height);
        // The hole keeps its angle in radians and the edit shows degrees: pi/2 appears as 90.
        m_angle->SetValue(h.angle / edit_rows::kDegreesToRadians, 2);
    }
    m_mirrorX->setChecked(h.mirrorX);
    m_mirrorY->setChecked(h.mirrorY);
}

void CDialSideAllegg::OnRowSelected()
{
    RefreshPreview();
    const int row = SelectedRow();
    // The row is negative when nothing is selected; the settings then keep their last values.
    if (holes && row >= 0 && row < holes->GetSize())
        ShowHole(*holes->GetAt(row));
    UpdateEnabled();
}

void CDialSideAllegg::OnListDoubleClick()
{
    // This runs from a timer after the double click, so the selection is read and checked afresh.
    const int row = SelectedRow();
    if (!holes || row < 0 || row >= holes->GetSize())
        return;
    CLighteningHole* h = holes->GetAt(row);
    h->type = edit_rows::NextHoleShape(h->type);
    // The pieces have to be made again for the new shape before FillList builds the row's texts
    // and picture from the hole.
    h->Generate();
    FillList(false);
    SetModified();
}

// Fits a free-form hole into a box around the centre of the source shape. The position edits are
// not used, unlike in OnAddShape; the user moves the hole afterwards.
void CDialSideAllegg::OnAddHole()
{
    if (!holes)
        return;
    {
        WaitCursorScope wait;
        CLighteningHole* h = holes->AddNew();
        // A combo box without a current item reports -1, which becomes the first entry.
        const int shape = std::max(m_type->currentIndex(), 0);
        // Thickness never goes below 1.0: an entry of 0.4 gives 1.0, an entry of 5 stays 5.
        const double t = m_thickness->GetValue() > 1.0 ? m_thickness->GetValue() : 1.0;
        h->symmetry = std::max(m_symmetry->currentIndex(), 0);
        h->mirrorX = m_mirrorX->isChecked();
        h->mirrorY = m_mirrorY->isChecked();
        const CRect2D e = SourceExtents();
        const CPoint2D c = e.Center();
        h->mirrorCentre = c;
        // These are half sizes, measured from the centre. With the centre at (100, 50), a = 20 and
        // b = 10, the corners passed are (80, 40), (120, 40), (120, 60) and (80, 60), going round
        // the box in order.
        const double a = kHoleBoxShare * e.Width(), b = kHoleBoxShare * std::fabs(e.Height());
        h->FitFreeHole(CPoint2D(c.x - a, c.y - b), CPoint2D(c.x + a, c.y - b), CPoint2D(c.x + a, c.y + b),
                       CPoint2D(c.x - a, c.y + b), t, shape);
    }
    // Passing true asks for the last row to be selected, so that the settings and grips apply to
    // the new hole.
    FillList(true);
    m_view->ZoomExtents();
    m_view->SetStatusText("Move the Hole to the right position and size/shape it....");
    SetModified();
}

// Places the shape at the position and size in the edits; any kind other than Rectangle makes an
// ellipse.
void CDialSideAllegg::OnAddShape(HoleKind kind)
{
    if (!holes)
        return;
    CLighteningHole* h = holes->AddNew();
    const double w = edit_rows::HoleSizeFromEdit(m_width->GetValue());
    const double hh = edit_rows::HoleSizeFromEdit(m_height->GetValue());
    const double angle = m_angle->GetValue() * edit_rows::kDegreesToRadians;
    // The mirror settings go in before the shape is set, since no separate Generate call follows
    // as it does in OnApply.
    h->mirrorX = m_mirrorX->isChecked();
    h->mirrorY = m_mirrorY->isChecked();
    h->mirrorCentre = SourceExtents().Center();
    const CPoint2D at(m_x->GetValue(), m_y->GetValue());
    if (kind == HoleKind::Rectangle)
        h->SetRectangle(at, w, hh, angle);
    else
        h->SetEllipse(at, w, hh, angle);
    FillList(true);
    m_view->ZoomExtents();
    m_view->SetStatusText("Move the Hole to the right position and size/shape it....");
    SetModified();
}

// Writes the settings into the selected hole. The hole's own kind decides which edits are read, so
// Apply cannot turn a free hole into a rectangle or ellipse.
void CDialSideAllegg::OnApply()
{
    const int row = SelectedRow();
    if (!holes || row < 0 || row >= holes->GetSize())
        return;
    CLighteningHole* h = holes->GetAt(row);
    const CPoint2D at(m_x->GetValue(), m_y->GetValue());
    h->mirrorX = m_mirrorX->isChecked();
    h->mirrorY = m_mirrorY->isChecked();
    if (h->kind == HoleKind::Free) {
        h->type = std::max(m_type->currentIndex(), 0);
        h->thickness = m_thickness->GetValue() > 1.0 ? m_thickness->GetValue() : 1.0;
        // A free hole is moved by the difference from its present centre: with the centre at x =
        // 100 and 112.5 entered, the outline shifts by 12.5. SyncFromOutline then brings the
        // hole's data into line with the moved outline.
        if (std::fabs(at.x - h->centre.x) > kMoveTolerance || std::fabs(at.y - h->centre.y) > kMoveTolerance) {
            h->outline.MoveCurve(at.x - h->centre.x, at.y - h->centre.y);
            h->SyncFromOutline();
        }
        const int symmetry = std::max(m_symmetry->currentIndex(), 0);
        // SetSymmetry is called only for a real change, so applying another setting leaves the
        // outline's symmetry alone.
        if (symmetry != h->symmetry)
            h->SetSymmetry(symmetry);
    } else {
        const double w = edit_rows::HoleSizeFromEdit(m_width->GetValue());
        const double hh = edit_rows::HoleSizeFromEdit(m_height->GetValue());
        const double angle = m_angle->GetValue() * edit_rows::kDegreesToRadians;
        if (h->kind == HoleKind::Rectangle)
            h->SetRectangle(at, w, hh, angle);
        else
            h->SetEllipse(at, w, hh, angle);
    }
    // One call after all changes covers both branches, including changes to the mirror flags
    // alone.
    h->Generate();
    FillList(false);
    SetModified();
}

// Rebuilds the preview from copies of the hole geometry, so dragging in the view leaves the holes
// untouched until OnGripMoveDone.
void CDialSideAllegg::RefreshPreview()
{
    if (!holes || (!sourceCurves && !sourceEntity))
        return;
    {
        WaitCursorScope wait;
        CQVKCurves* preview = m_preview.GetCurves();
        const double textHeight = StartPreview();
        const int selected = m_highlightRow;
        // The selected hole goes last, after everything it might overlap. With four holes and row
        // 1 selected the order is 0, 2, 3, 1.
        std::vector<int> order;
        for (int i = 0; i < holes->GetSize(); ++i)
            if (i != selected)
                order.push_back(i);
        if (selected >= 0 && selected < holes->GetSize())
            order.push_back(selected);
        for (int i : order) {
            CLighteningHole* h = holes->GetAt(i);
            if (!h->valid)
                continue;
            CRect2D pieces;
            bool any = false;
            for (int k = 0; k < h->curves.GetSize(); ++k) {
                CCurve* piece = AppendCopy(*preview, *h->curves.GetAt(k));
                if (i == selected)
                    SetFillColor(*piece, kSelectedFill);
                const CRect2D box = piece->GetExtents();
                // The first piece sets the box outright, so the initial value of pieces has no
                // influence. Union gets a copy of pieces because the same object receives the
                // result.
                if (!any)
                    pieces = box;
                else
                    pieces.Union(CRect2D(pieces), box);
                any = true;
            }
            // The outline is added as a selected entity so that it offers grips. Its id is
            // remembered because OnGripMoveDone looks the moved copy up by it.
            if (i == selected && h->outline.GetKind() > 0) {
                CCurve* outline = AppendCopy(*preview, h->outline);
                outline->SetSelected(true, 1);
                m_highlightId = outline->id;
            }
            // The label sits at the centre of the box around all the hole's pieces; a hole without
            // pieces gets none.
            if (m_showIndex->isChecked() && any)
                AddIndexLabel(*preview, i, pieces.Center(), textHeight, kIndexAlignment);
        }
    }
    // Extents are not recomputed, so picking another row does not ask for a new fit; the repaint
    // is requested at once.
    m_view->ResetAction(false, true, true);
}

void CDialSideAllegg::OnGripMoveDone()
{
    if (!holes || m_highlightRow < 0 || m_highlightRow >= holes->GetSize())
        return;
    CQVKCurves* preview = m_preview.GetCurves();
    // The lookup can fail when the highlighted hole had no outline to show or the preview has
    // changed; the hole then stays as it was.
    CCurve* outline = preview ? preview->FindCurveById(m_highlightId) : nullptr;
    if (!outline || outline->IsErased())
        return;
    CLighteningHole* h = holes->GetAt(m_highlightRow);
    h->outline.Copy(*outline);
    // The preview copy was marked as selected for its grips, and that mark must not stay on the
    // stored outline.
    h->outline.SetSelected(false, 0);
    h->SyncFromOutline();
    h->Generate();
    // The settings are updated before FillList, which may remove this hole if it is no longer
    // valid; h must not be used after that call.
    ShowHole(*h);
    FillList(false);
    SetModified();
}

// Copies the saved contents into the caller's own collection, so additions, removals and edits are
// undone together and the caller's pointer remains the same.
void CDialSideAllegg::RestoreBackup()
{
    if (holes)
        holes->CopyFrom(m_backup);
}

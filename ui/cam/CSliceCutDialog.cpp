// The model's headers first: one of their members is named like a Qt keyword
// macro.
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/SliceExports.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"

#include "platform/base/WaitCursor.h"
#include "ui/cam/CSliceCutDialog.h"
#include "ui/cam/CStacked3DPanel.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/views/previews/CChildCadViewer.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The axis lines reach this share of the part's width plus depth beyond it.
constexpr double kAxisMarginShare = 0.1;
// The slider's range before the list is filled.
constexpr int kSliderIdleMax = 1000;
// Shown until FinishFill sets the real range and row; the slider's signal is not connected yet
// when this is set.
constexpr int kSliderIdle = 500;

}  // namespace

// Builds the whole widget tree but fills nothing; the list, slider range and previews are filled
// from OnInitDialog. The scene and the drawing are made in the initialiser list because the 3D
// panel and the 2D viewer are given them below. The signals of list and slider are connected last,
// so the starting values set here trigger no handler.
CSliceCutDialog::CSliceCutDialog(int templateId, const char* section, CPartStlSlice& part, QWidget* parent)
    : CContextDialog(templateId, parent), m_part(part), m_section(section), m_scene(std::make_unique<CDati3DView>()),
      m_drawing(std::make_unique<CCadDrawing>())
{
    setSizeGripEnabled(true);
    ReadGrids();
    // Preview2D dereferences the drawing's curves without a check, so a collection has to be
    // attached before anything draws.
    m_drawing->Attach("", std::make_unique<CQVKCurves>());

    auto* split = new QSplitter(Qt::Horizontal, this);
    Named(split, 2531);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    auto* listRow = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    m_tree = new CCheckTreeCtrl(left);
    Named(m_tree, kTree);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    listColumn->addWidget(m_tree, 1);
    listRow->addLayout(listColumn, 1);
    m_slider = new QSlider(Qt::Vertical, left);
    Named(m_slider, kSlider);
    m_slider->setInvertedAppearance(true);
    m_slider->setRange(0, kSliderIdleMax);
    m_slider->setValue(kSliderIdle);
    listRow->addWidget(m_slider);
    leftLayout->addLayout(listRow, 1);
    auto* checks = new QHBoxLayout;
    leftLayout->addLayout(checks);
    m_settings = new QVBoxLayout;
    leftLayout->addLayout(m_settings);
    m_viewer = new CChildCadViewer2(left);
    Named(m_viewer, kViewer);
    m_viewer->showHelpLine = 0;
    m_viewer->snapToVertices = 0;
    // The viewer gets a plain pointer; m_drawing keeps the ownership.
    m_viewer->drawing = m_drawing.get();
    m_viewer->setMinimumHeight(200);
    leftLayout->addWidget(m_viewer, 2);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_panel = new CStacked3DPanel(*m_scene, right);
    rightLayout->addWidget(m_panel, 1);
    auto* bottom = new QHBoxLayout;
    rightLayout->addLayout(bottom);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(split, 1);
    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);

    checks->addWidget(AddButton(kCheckAll, "Check all Parts", [this] { CheckAll(true); }));
    checks->addWidget(AddButton(kUncheckAll, "Uncheck all Parts", [this] { CheckAll(false); }));
    // Index 2 puts the button after the list row (0) and the check buttons (1), and so above
    // m_settings, which moves down to 3.
    leftLayout->insertWidget(2, AddButton(kCheckSameDz, "Check all Parts with the same dz of the selected one",
                                          [this] { CheckSameThickness(); }));
    leftLayout->addWidget(AddButton(kFit, "Fit to Screen ", [this] { m_viewer->ZoomExtents(); }));
    m_showStl = AddCheck(kShowStl, "Show STL", true);
    bottom->addWidget(m_showStl);
    connect(m_showStl, &QCheckBox::toggled, this, [this](bool on) {
        // A scene without an "Stl" group is left as it is; only the redraw happens.
        if (C3DObjectGroup* stl = m_scene->groups.FindOrAdd("Stl", false))
            stl->visible = on ? 1 : 0;
        m_panel->Redraw();
    });
    buttons->addStretch(1);
    buttons->addWidget(AddButton(kClose, "Close", [this] { reject(); }));

    connect(m_tree, &CCheckTreeCtrl::ChecksChanged, this, [this] { ApplyChecks(); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { OnSliderMoved(v); });
}

CSliceCutDialog::~CSliceCutDialog()
{
    // The list and the slider go with the widget base: nothing they say then reaches this dialog.
    disconnect(m_tree, nullptr, this, nullptr);
    disconnect(m_slider, nullptr, this, nullptr);
    // The grid flags are taken from the scene, so their state at closing is what ReadGrids finds
    // under the same section and keys next time. This has to come while the scene still exists.
    const IniFilePath ini;
    ini.IniWriteInt(m_section, "SHOW_XY_GRID", m_scene->showGridXY);
    ini.IniWriteInt(m_section, "SHOW_XZ_GRID", m_scene->showGridXZ);
    ini.IniWriteInt(m_section, "SHOW_YZ_GRID", m_scene->showGridYZ);
    // The 3D window goes before the scene it shows.
    delete m_panel;
    m_panel = nullptr;
}

// Where the settings hold no value yet, the XY grid starts shown and the other two hidden.
void CSliceCutDialog::ReadGrids()
{
    const IniFilePath ini;
    m_scene->showGridXY = ini.IniReadInt(m_section, "SHOW_XY_GRID", 1);
    m_scene->showGridXZ = ini.IniReadInt(m_section, "SHOW_XZ_GRID", 0);
    m_scene->showGridYZ = ini.IniReadInt(m_section, "SHOW_YZ_GRID", 0);
}

// Gives a control both its id and an object name made from it, so 2531 becomes "ctl2531". It
// returns the same widget.
QWidget* CSliceCutDialog::Named(QWidget* w, int id)
{
    SetControlId(w, id);
    w->setObjectName(QString("ctl%1").arg(id));
    return w;
}

QCheckBox* CSliceCutDialog::AddCheck(int id, const char* text, bool on)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    Named(box, id);
    box->setChecked(on);
    return box;
}

// The button starts as a child of the dialog; adding it to a layout hands it to the widget that
// layout belongs to.
QPushButton* CSliceCutDialog::AddButton(int id, const char* text, std::function<void()> slot)
{
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    Named(b, id);
    // Without this, Enter pressed in a field could click one of these buttons, as Qt makes buttons
    // in a dialog auto-default.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [slot = std::move(slot)] { slot(); });
    return b;
}

bool CSliceCutDialog::ShowStl() const
{
    return m_showStl->isChecked();
}

// Changes the check mark only: with the signal blocked, the "Stl" group's visibility and the
// redraw are left to the caller.
void CSliceCutDialog::SetShowStl(bool on)
{
    const QSignalBlocker quiet(m_showStl);
    m_showStl->setChecked(on);
}

CQVKCurves& CSliceCutDialog::Preview2D()
{
    return *m_drawing->GetCurves();
}

void CSliceCutDialog::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    WaitCursorScope busy;
    // The controls, the list and the 2D preview are filled with or without 3D.
    m_has3D = m_panel->CreateWindow3D();
    InitialFill();
}

void CSliceCutDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a measure in the 2D preview; it never closes the dialog.
    if (event->key() == Qt::Key_Escape) {
        m_viewer->ResetPick();
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

int CSliceCutDialog::ItemCount() const
{
    return m_tree->topLevelItemCount();
}

// Null for a row outside the list; IsRowChecked and SelectRow rely on that instead of testing the
// range.
QTreeWidgetItem* CSliceCutDialog::ItemAt(int row) const
{
    return m_tree->topLevelItem(row);
}

QTreeWidgetItem* CSliceCutDialog::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Row 0 is also the answer when nothing is selected or the list is empty. Use SelectedItem where
// that difference matters.
int CSliceCutDialog::SelectedRow() const
{
    QTreeWidgetItem* item = SelectedItem();
    return item ? m_tree->indexOfTopLevelItem(item) : 0;
}

bool CSliceCutDialog::IsRowChecked(int row) const
{
    QTreeWidgetItem* item = ItemAt(row);
    return item && CCheckTreeCtrl::IsChecked(item);
}

// Emits the list's selection signal unless the caller blocks it, as OnSliderMoved does.
void CSliceCutDialog::SelectRow(int row)
{
    if (QTreeWidgetItem* item = ItemAt(row)) {
        m_tree->setCurrentItem(item);
        item->setSelected(true);
        m_tree->scrollToItem(item);
    }
}

// One slider position per row: 12 rows give 0 to 11. An empty list gives -1, which FinishFill
// raises to 0.
int CSliceCutDialog::SliderMaximum() const
{
    return ItemCount() - 1;
}

// Ends the filling state, so that OnSelectionChanged reacts again. With 12 rows the new range 0 to
// 11 first pulls an idle value of 500 down to 11; the blocker keeps that jump and the final value
// from reaching OnSliderMoved. The list's own selection is not touched.
void CSliceCutDialog::FinishFill(int rowToSelect)
{
    m_filling = false;
    const QSignalBlocker quiet(m_slider);
    m_slider->setRange(0, std::max(SliderMaximum(), 0));
    m_slider->setValue(rowToSelect);
}

void CSliceCutDialog::CheckAll(bool checked)
{
    {
        // Blocked so that the changed marks don't run ApplyChecks on their own; the single call
        // after this scope covers them all.
        const QSignalBlocker quiet(m_tree);
        m_tree->SetCheckAll(checked);
    }
    ApplyChecks();
}

// Replaces the current marks rather than adding to them. Without a selected row that maps to a
// slice, everything ends up unchecked.
void CSliceCutDialog::CheckSameThickness()
{
    const QSignalBlocker quiet(m_tree);
    m_tree->SetCheckAll(false);
    QTreeWidgetItem* selected = SelectedItem();
    // -1 stands for no selection and fails the range test below.
    const int slice = selected ? ItemSlice(selected) : -1;
    if (slice >= 0 && slice < m_part.slices.GetSize()) {
        const double dz = m_part.slices[slice].ThicknessMM;
        for (int row = 0; row < ItemCount(); ++row) {
            QTreeWidgetItem* item = ItemAt(row);
            const int s = ItemSlice(item);
            // The difference must be strictly below the tolerance. Rows that map to no slice stay
            // unchecked.
            if (s >= 0 && s < m_part.slices.GetSize() &&
                std::fabs(m_part.slices[s].ThicknessMM - dz) < kSameThicknessMM)
                item->setCheckState(0, Qt::Checked);
        }
    }
    ApplyChecks();
}

// Carries the list's check marks over to the visibility of the scene groups, matched by group
// name. Rows without a group are skipped, and the scene is redrawn once at the end.
void CSliceCutDialog::ApplyChecks()
{
    for (int row = 0; row < ItemCount(); ++row) {
        QTreeWidgetItem* item = ItemAt(row);
        if (C3DObjectGroup* group = m_scene->groups.FindOrAdd(ItemGroupName(item), false))
            group->visible = CCheckTreeCtrl::IsChecked(item) ? 1 : 0;
    }
    m_panel->Redraw();
    UpdateControlStates();
}

void CSliceCutDialog::OnSelectionChanged()
{
    // While the list is being filled, selection changes are ignored; FinishFill lifts this.
    if (m_filling)
        return;
    if (QTreeWidgetItem* item = SelectedItem()) {
        // Otherwise moving the slider would come back through OnSliderMoved, which clears and
        // remakes the selection and updates the display a second time.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_tree->indexOfTopLevelItem(item));
    }
    UpdateDisplay(true);
}

void CSliceCutDialog::OnSliderMoved(int value)
{
    {
        // The counterpart of the block in OnSelectionChanged: clearing and selecting would each
        // report a change. The old selection is cleared first so that SelectedItem, which takes
        // the first selected item, finds the new row.
        const QSignalBlocker quiet(m_tree);
        m_tree->clearSelection();
        SelectRow(value);
    }
    UpdateDisplay(false);
}

// Adds a cross through the origin to the 2D preview. For a part spanning 0 to 200 in X and 0 to
// 100 in Y the margin is 0.1 * 300 = 30, so the lines run from -30 to 230 and from -30 to 130.
void CSliceCutDialog::AddAxisLines()
{
    const C3DBox box = m_part.solid.GetExtents();
    const double m = kAxisMarginShare * (box.SizeX() + box.SizeY());
    CQVKCurves& curves = Preview2D();
    curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(box.minX - m, 0.0), CPoint2D(box.maxX + m, 0.0), CurveKind::Line);
    curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0.0, box.minY - m), CPoint2D(0.0, box.maxY + m), CurveKind::Line);
}

// Called once the preview's curves are in place: their extents are renewed before the view is
// fitted or redrawn.
void CSliceCutDialog::FinishDisplay(bool zoom)
{
    Preview2D().RecalcExtents(false);
    m_panel->Redraw();
    // The preview's picture is kept between paints: a new one is drawn now.
    if (zoom)
        m_viewer->ZoomExtents();
    else
        m_viewer->Redraw();
}

// Builds a collection of its own, apart from the preview's, and hands it over to the writer. False
// with nothing written when the checked rows yield no curves; otherwise the writer's result.
bool CSliceCutDialog::SaveCheckedDrawing(const std::string& path)
{
    WaitCursorScope busy;
    auto collection = std::make_unique<CQVKCurves>();
    BuildCheckedDrawing(*collection);
    if (collection->GetSize() == 0)
        return false;
    return SaveSlicesDrawing(path, std::move(collection), GetUnitOfMeasure().IsInch());
}

void CSliceCutDialog::OnSaveDrawing()
{
    bool any = false;
    for (int row = 0; row < ItemCount() && !any; ++row)
        any = IsRowChecked(row);
    // With no row checked, no path is asked for.
    if (!any)
        return;
    std::string path;
    // An installed askDrawingPath takes the place of the file dialog. Either way an empty path
    // means cancelled, and nothing is saved.
    if (askDrawingPath)
        path = askDrawingPath();
    else
        path = QFileDialog::getSaveFileName(this, QString(), "*.vk1", kDrawingFilter).toStdString();
    if (!path.empty())
        SaveCheckedDrawing(path);
}

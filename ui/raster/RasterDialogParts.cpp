// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Reporter.h"
#include "raster/trace/CAutotracer.h"

#include "ui/framework/EditControls.h"
#include "ui/raster/RasterDialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The dialog keeps this many pixels of the screen free around it.
constexpr int kScreenInset = 20;
// Multiplies the label's point size: 10 becomes 13.
constexpr double kHintFontScale = 1.3;
// A zone narrower than the raster by more than this is zoomed to.
constexpr double kSameWidth = 1e-7;

constexpr int kExitWithoutSending = 64620;
constexpr const char* kExitWithoutSendingText =
    "Are you sure you want to exit without sending the Traced Polylines to the actual Drawing?";

}  // namespace

// Constructing the layout on the dialog installs it, so the dialog must not have one yet. Stretch
// 1 against the side's 0 gives spare width to the preview.
void PlacePreviewBeside(QWidget& dialog, QWidget* preview, QLayout* side)
{
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(preview, 1);
    layout->addLayout(side);
}

// The inset is the total per axis, half of it on each side: an available area of 1920 by 1040 at
// the origin gives a window of 1900 by 1020 at (10, 10). Without a primary screen the geometry
// stays as it is.
void FillMostOfScreen(QWidget& dialog)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog.setGeometry(area.left() + kScreenInset / 2, area.top() + kScreenInset / 2, area.width() - kScreenInset,
                           area.height() - kScreenInset);
    }
}

// Call it once per label, as the enlargement builds on the current font: 10 becomes 13, and a
// second call would make it 16.9.
void StyleHintLabels(std::initializer_list<QLabel*> labels, const char* styleSheet)
{
    for (QLabel* l : labels) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * kHintFontScale);
        l->setFont(f);
        l->setStyleSheet(styleSheet);
        l->setWordWrap(true);
    }
}

// The widgets belong to parent, but the grid has no owner until the caller adds it to a layout.
// The unit text is read once, here. No button is connected, so the caller wires both.
RescaleRows MakeRescaleRows(QWidget* parent)
{
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    RescaleRows rows;
    rows.layout = new QGridLayout;
    rows.width = new CEditLengthPositive(parent);
    rows.height = new CEditLengthPositive(parent);
    rows.rescaleWidth = new QPushButton("<- Rescale to", parent);
    rows.rescaleHeight = new QPushButton("<- Rescale to", parent);
    rows.rescaleWidth->setObjectName("RescaleWidth");
    rows.rescaleHeight->setObjectName("RescaleHeight");
    rows.layout->addWidget(new QLabel("Width:", parent), 0, 0);
    rows.layout->addWidget(rows.width, 0, 1);
    rows.layout->addWidget(new QLabel(unit, parent), 0, 2);
    rows.layout->addWidget(rows.rescaleWidth, 0, 3);
    rows.layout->addWidget(new QLabel("Height:", parent), 1, 0);
    rows.layout->addWidget(rows.height, 1, 1);
    rows.layout->addWidget(new QLabel(unit, parent), 1, 2);
    rows.layout->addWidget(rows.rescaleHeight, 1, 3);
    return rows;
}

// Overwrites the three pointers with new widgets and connects none of them; the caller attaches
// the selection and button handlers.
void AddElementList(QWidget* parent, QBoxLayout* side, QListWidget*& list, QPushButton*& deleteSelected,
                    QPushButton*& keepSelected)
{
    list = new QListWidget(parent);
    list->setObjectName("ElementList");
    side->addWidget(new QLabel("# - Type", parent));
    side->addWidget(list, 1);
    deleteSelected = new QPushButton("Delete selected element", parent);
    keepSelected = new QPushButton("Keep only selected element", parent);
    side->addWidget(deleteSelected);
    side->addWidget(keepSelected);
}

// The leading stretch takes the spare width and pushes both buttons right. The caller must add the
// returned row to a layout and connect the buttons.
QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton("OK", parent);
    cancel = new QPushButton("Cancel", parent);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

void ConnectVertexToggle(QCheckBox* box, CChildCadViewer3* preview)
{
    // clicked fires for the user's action but not for setChecked, so code that sets the box itself
    // must also set the preview's markers. The preview pointer is captured as it is and must stay
    // valid while the box can be clicked.
    QObject::connect(box, &QCheckBox::clicked, box, [preview](bool on) {
        preview->showVertexMarkers = on ? 1 : 0;
        preview->Redraw();
    });
}

// Appends without clearing, and numbering starts at #1 on each call, so a refill needs an emptied
// list. A null collection adds nothing. Elements without a name get no number but stay in the
// collection, unlike in CFilterScaleElementsLogic::Rebuild.
void AddElementRows(QListWidget& list, CQVKCurves* curves, const char* (*name)(CCurve&))
{
    int row = 0;
    for (int i = 0; curves && i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        const char* kind = name(*c);
        if (!kind)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "#%i - %s", ++row, kind);
        auto* item = new QListWidgetItem(text, &list);
        item->setData(Qt::UserRole, c->id);
    }
}

int32_t SelectedElementId(const QListWidget& list)
{
    const QListWidgetItem* item = list.currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

bool SelectRowOfId(QListWidget& list, int32_t id)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).toInt() == id) {
            // Changing the current row emits the list's signals, so connected handlers run before
            // this function returns.
            list.setCurrentRow(row);
            list.scrollToItem(list.item(row));
            return true;
        }
    return false;
}

// The pick box is set in pixels, so its world size follows the zoom. The minimum of 1 keeps a
// setting of 0 from giving a zero tolerance.
double PickTolerance(CChildCadViewer3& preview)
{
    return preview.GetViewMapping().LengthToWorld(std::max(GetOptions().PickBoxSizePixel, 1));
}

// When there is no picture, the preview is left untouched. Otherwise the new extents are set and
// the cache dropped before drawing. Just the widths are compared: with a raster 200 wide, a zone
// 80 wide is zoomed to, while one 200 wide is simply redrawn.
bool ShowTraceImageInPreview(CAutotracer& engine, ShownImage which, CChildCadViewer3& preview)
{
    CRect2D zone;
    if (!ShowTraceImage(engine, which, zone))
        return false;
    const double fullWidth = engine.rasterFrame.right - engine.rasterFrame.left;
    preview.viewExtents = zone;
    preview.InvalidateCache();
    if (std::fabs((zone.right - zone.left) - fullWidth) > kSameWidth)
        preview.ZoomExtents();
    else
        preview.Redraw();
    return true;
}

bool MayLeaveListedElements(const QListWidget& list)
{
    // An empty list short-circuits the test, so the question appears just when there is something
    // to lose.
    return list.count() == 0 || GetReporter().AskYesNo(kExitWithoutSending, kExitWithoutSendingText);
}

// True means the key is used up, and the caller should then not pass it on: QDialog closes on
// Escape by default. afterEscape may be empty, but deleteSelected is called unchecked and must be
// set.
bool HandleListDialogKey(const QKeyEvent& event, CChildCadViewer3& preview, const QListWidget& list,
                         const std::function<void()>& afterEscape, const std::function<void()>& deleteSelected)
{
    if (event.key() == Qt::Key_Escape) {
        preview.EndRectanglePick();
        preview.Redraw();
        if (afterEscape)
            afterEscape();
        return true;
    }
    // The focus test leaves Delete to other controls, so pressing it in a size edit does not
    // remove an element.
    if (event.key() == Qt::Key_Delete && list.hasFocus()) {
        deleteSelected();
        return true;
    }
    return false;
}

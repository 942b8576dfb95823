// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"

#include "ui/dialogs/CDialLayoutsManager.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/CViewMapping.h"
#include "platform/qt/QPainterDevice.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace {

// Shows the drawing's print layouts in a list beside a preview and passes the button actions to
// m_logic. The id of the single selected row, with 0 for none, links the parts: UpdateButtons
// enables actions by it, the action handlers work on it and the preview outlines that layout. An
// action that changes something calls Fill, which rereads the rows, chooses a selection and renews
// buttons and preview. The preview only stores what to show and does its drawing in paintEvent,
// fitting the picture and the outline to the same extents so that they line up.
constexpr int kTemplateId = 477;
constexpr int kPreviewMargin = 10;
// The full picture is drawn four times as wide and as high, then scaled down, which smooths its
// lines.
constexpr int kBackgroundFactor = 4;
// Has to equal kPreviewMargin times kBackgroundFactor: 40 pixels shrink to the 10 that paintEvent
// uses. Otherwise the layout outline would not match the picture.
constexpr int kBackgroundMargin = 40;
// Colour 5 of the palette, blue: the extents box of a large drawing.
const QColor kBoxColour(0, 0, 255);
const QColor kLayoutColour(255, 0, 0);
constexpr double kTiny = 1e-7;

CRect2D PreviewExtents(CCadDrawing& drawing)
{
    CQVKCurves* curves = drawing.GetCurves();
    return curves ? curves->GetExtents(true) : CRect2D();
}

bool HasSize(const CRect2D& r)
{
    // One extent is enough, so a drawing of a single horizontal line, with no height, still
    // counts. Only when both are below kTiny is there nothing to fit.
    return std::fabs(r.Width()) >= kTiny || std::fabs(r.Height()) >= kTiny;
}

void DrawEntities(CCadDrawing& drawing, CQImageDevice& device, CViewMapping& mapping)
{
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    // White matches the fill in paintEvent and has to be set before UpdateContrastColors, which
    // works from the context's background.
    dc.backgroundColor = DeviceRgb(255, 255, 255);
    dc.UpdateContrastColors();
    // End is paired only with a Begin that succeeded; if Begin fails, the image is left without
    // entities.
    if (dc.Begin()) {
        drawing.Draw(dc);
        dc.End();
    }
}

}  // namespace

// --- preview ------------------------------------------------------------------------------------

CLayoutsPreview::CLayoutsPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("LayoutsPreview");
    setMinimumSize(260, 180);
}

// Does no drawing itself: update() schedules a repaint, and Qt merges several calls made before
// it. The drawing is kept as a plain pointer and must outlive its use here.
void CLayoutsPreview::Show(CCadDrawing* drawing, int32_t layoutId, bool showAll)
{
    m_drawing = drawing;
    m_layoutId = layoutId;
    m_showAll = showAll;
    update();
}

QImage CLayoutsPreview::Background(int w, int h)
{
    // Built once a dialog: later changes of the drawing do not show in it. A
    // resized frame needs it again, or the layout would be drawn off its picture.
    if (!m_drawing || (!m_background.isNull() && m_background.size() == QSize(w, h)))
        return m_background;
    // Drawing the entities at the larger size can take time; the scope object ends with the
    // method.
    WaitCursorScope wait;
    // A 300 by 200 area gives an image of 1200 by 800 with the drawing fitted between 40 and 1160
    // across. Scaled back, that is 10 to 290, the same span paintEvent maps to.
    const int bw = w * kBackgroundFactor, bh = h * kBackgroundFactor;
    CQImageDevice big(bw, bh);
    CViewMapping mapping;
    mapping.FitRect(CDeviceRect{kBackgroundMargin, kBackgroundMargin, bw - kBackgroundMargin, bh - kBackgroundMargin},
                    PreviewExtents(*m_drawing), true);
    DrawEntities(*m_drawing, big, mapping);
    m_background = big.Image().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_background;
}

void CLayoutsPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::gray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Leaves one pixel on each side for the grey frame, so 260 by 180 becomes 258 by 178. The
    // lower limit of 1 keeps the image sizes valid in a tiny widget.
    const int w = std::max(1, width() - 2), h = std::max(1, height() - 2);
    if (!m_drawing || !m_drawing->GetCurves())
        return;
    CQVKCurves& curves = *m_drawing->GetCurves();
    const CRect2D box = PreviewExtents(*m_drawing);
    if (!HasSize(box))
        return;
    CViewMapping mapping;
    mapping.FitRect(CDeviceRect{kPreviewMargin, kPreviewMargin, w - kPreviewMargin, h - kPreviewMargin}, box, true);
    // Above this count the entities are not drawn on each repaint. They appear only with the
    // show-all option, which uses the stored background.
    const bool large = curves.GetSize() > kMaxPreviewEntities;
    if (m_showAll) {
        painter.drawImage(QPoint(1, 1), Background(w, h));
    } else if (!large) {
        CQImageDevice device(w, h);
        DrawEntities(*m_drawing, device, mapping);
        painter.drawImage(QPoint(1, 1), device.Image());
    }
    // The clip is set before the shift, so it is in widget coordinates and covers the inside of
    // the frame. After the shift, mapped point (0, 0) falls on pixel (1, 1), where the images are
    // placed too.
    painter.setClipRect(QRect(1, 1, w, h));
    painter.translate(1, 1);
    if (large && !m_showAll) {
        // A large drawing is shown as its extents and its name.
        const CRect2D extents = curves.GetExtents(false);
        if (HasSize(extents)) {
            const CDeviceRect r = mapping.WorldToDevice(extents);
            // Makes width and height positive whichever way round the mapping returns the corners,
            // since the text position below is computed from them.
            const QRect frame = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
            painter.setPen(kBoxColour);
            painter.drawRect(frame);
            const std::string name = std::filesystem::path(m_drawing->filePath).stem().string();
            // The text starts a twentieth of the frame in from its lower left corner: in a frame
            // 200 wide and 100 high, 10 to the right and 5 up.
            painter.drawText(frame.left() + frame.width() / 20, frame.bottom() - frame.height() / 20,
                             QString::fromStdString(name));
        }
    }
    CCurve* layout = m_layoutId > 0 ? curves.FindCurveById(m_layoutId) : nullptr;
    if (layout && GetPrintSheetData(*layout)) {
        // UpdatePrintSheet works on a copy, so painting does not alter the layout stored in the
        // drawing.
        CCurve copy;
        copy.Copy(*layout);
        UpdatePrintSheet(copy, &curves, nullptr);
        CPointList corners;
        if (copy.GetVertices(corners, copy.GetPath(1)) && corners.GetSize() > 1) {
            QPolygon polygon;
            for (int i = 0; i < corners.GetSize(); ++i)
                polygon << QPoint(mapping.ToDeviceX(corners.GetAt(i)->x), mapping.ToDeviceY(corners.GetAt(i)->y));
            painter.setPen(QPen(kLayoutColour, 2));
            // drawPolygon joins the last corner to the first, so the corners need not repeat the
            // starting point.
            painter.drawPolygon(polygon);
        }
    }
}

// --- dialog -------------------------------------------------------------------------------------

CDialLayoutsManager::CDialLayoutsManager(CCadDrawing& drawing, std::function<bool(CPrintSheetData&)> editSheet,
                                         QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_drawing(drawing), m_logic(drawing), m_editSheet(std::move(editSheet))
{
    setObjectName("LayoutsManager");
    setWindowTitle(tr("Printing layouts manager"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* listBox = new QGroupBox(tr("Printing layouts list:"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    m_list = new QTreeWidget(listBox);
    m_list->setObjectName("LayoutsList");
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({tr("Name"), tr("Type"), tr("Format"), tr("Description")});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 60);
    m_list->setColumnWidth(2, 100);
    m_list->setColumnWidth(3, 300);
    listLayout->addWidget(m_list);
    left->addWidget(listBox);
    const auto button = [this, left](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so Enter could press one. This is turned off
        // for the five action buttons, where a stray key would change the drawing or leave the
        // dialog.
        b->setAutoDefault(false);
        left->addWidget(b);
        return b;
    };
    m_new = button("LayoutsNew", tr("New Printing layout"));
    m_current = button("LayoutsMakeCurrent", tr("Make selected Printing layout current"));
    m_modify = button("LayoutsModify", tr("Modify selected Printing layout"));
    m_delete = button("LayoutsDelete", tr("Delete selected Printing layout"));
    m_clone = button("LayoutsClone", tr("Clone selected Printing layout"));
    auto* right = new QVBoxLayout;
    auto* previewBox = new QGroupBox(tr(" Selected Printing layout preview : "), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_preview = new CLayoutsPreview(previewBox);
    previewLayout->addWidget(m_preview);
    right->addWidget(previewBox, 1);
    m_showAll = new QCheckBox(tr("Always Show all drawing objects"), this);
    m_showAll->setObjectName("LayoutsShowAll");
    right->addWidget(m_showAll);
    auto* exit = new QPushButton(tr("&Exit"), this);
    exit->setObjectName("LayoutsExit");
    right->addWidget(exit);
    top->addLayout(left);
    top->addLayout(right, 1);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateButtons();
        m_preview->Show(&m_drawing, SelectedId(), m_showAll->isChecked());
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnMakeCurrent(); });
    connect(m_new, &QPushButton::clicked, this, [this] {
        // New and Exit both close the dialog through reject; this flag is what tells them apart
        // afterwards.
        m_newLayout = true;
        reject();
    });
    connect(m_current, &QPushButton::clicked, this, [this] { OnMakeCurrent(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_clone, &QPushButton::clicked, this, [this] { OnClone(); });
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) { m_preview->Show(&m_drawing, SelectedId(), on); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it uses the buttons, the check box and the preview.
    Fill();
}

int32_t CDialLayoutsManager::SelectedId() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // 0 stands for no selection, and the callers test for it before they act, so a layout id must
    // not be 0.
    return selected.size() == 1 ? selected.front()->data(0, Qt::UserRole).toInt() : 0;
}

// Rebuilds the list and selects the row with the given id. Without an id, or if it is not found,
// the former row number is kept, so after a deletion the next layout takes its place.
void CDialLayoutsManager::Fill(int32_t select)
{
    // Read before clear(), which destroys the items.
    int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    m_list->clear();
    const std::vector<LayoutRow> rows = m_logic.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LayoutRow& r = rows[i];
        auto* item =
            new QTreeWidgetItem(m_list, {QString::fromStdString(r.name), QString::fromStdString(r.type),
                                         QString::fromStdString(r.format), QString::fromStdString(r.description)});
        item->setData(0, Qt::UserRole, r.id);
        item->setIcon(0, style()->standardIcon(r.current ? QStyle::SP_DialogApplyButton : QStyle::SP_FileIcon));
        if (select != 0 && r.id == select)
            row = static_cast<int>(i);
    }
    if (m_list->topLevelItemCount() > 0) {
        // If the last of three rows was deleted, row 2 no longer exists in a list of two and the
        // selection goes to the first row.
        if (row < 0 || row >= m_list->topLevelItemCount())
            row = 0;
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_list->topLevelItem(row)->setSelected(true);
    }
    // Called directly as well as through the selection signal, since an empty list selects nothing
    // and still has to disable the buttons and drop the outline.
    UpdateButtons();
    m_preview->Show(&m_drawing, SelectedId(), m_showAll->isChecked());
}

void CDialLayoutsManager::UpdateButtons()
{
    const int32_t id = SelectedId();
    m_current->setEnabled(id != 0);
    m_modify->setEnabled(id != 0);
    m_clone->setEnabled(id != 0);
    // Deleting has a further condition: the logic is asked about the layout, but only when one is
    // selected.
    m_delete->setEnabled(id != 0 && m_logic.CanDelete(id));
}

void CDialLayoutsManager::OnMakeCurrent()
{
    if (const int32_t id = SelectedId()) {
        m_logic.MakeCurrent(id);
        // The rebuild moves the mark of the current layout to its new row, and passing the id
        // keeps the same layout selected.
        Fill(id);
    }
}

void CDialLayoutsManager::OnDelete()
{
    // The list is rebuilt only if the logic reports a deletion. No id is passed because the
    // selected layout is gone.
    if (const int32_t id = SelectedId(); id && m_logic.Delete(id))
        Fill();
}

void CDialLayoutsManager::OnClone()
{
    if (const int32_t id = SelectedId())
        if (const int32_t clone = m_logic.Clone(id))
            Fill(clone);
}

void CDialLayoutsManager::OnModify()
{
    // The sheet editor given to the constructor is handed on to the logic. If Modify returns
    // false, the list and preview are not renewed.
    if (const int32_t id = SelectedId(); id && m_logic.Modify(id, m_editSheet))
        Fill(id);
}

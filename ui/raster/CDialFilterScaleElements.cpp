// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"

#include "ui/framework/EditControls.h"
#include "ui/raster/CDialFilterScaleElements.h"
#include "ui/raster/RasterDialogParts.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lets the user thin out and rescale vector elements before an import, with a logic object holding
// the working drawing that the preview paints. Deleting, keeping or reloading changes the logic
// first; FillList then rebuilds the rows from it and OnListSelection brings styles, sizes and
// buttons in line. The elements are loaded at the end of construction, and a failed load is
// remembered so that exec returns as cancelled without opening the window.
constexpr int kDontShowInfo = 64718;
constexpr const char* kDontShowInfoText =
    "Selecting this option this dialog won't appear when opening a Vectorial file.\nYou can enable it again using "
    "the \"Setting - Show selection dialog when a you load Vectorial elements...\" button included in the Startup "
    "dial.";
constexpr const char* kClickHint = "Click an element to select it in the list...";
constexpr const char* kImportHint = "The listed elements will be imported";
constexpr const char* kOnlyOneHint = "You must filter to only 1 element";

}  // namespace

CDialFilterScaleElements::CDialFilterScaleElements(CQVKCurves* wholeFile, CQVKCurves* candidates, FilterScaleMode mode,
                                                   bool exactlyOne, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_logic(wholeFile, candidates, mode, exactlyOne)
{
    setWindowTitle("Filter and optionally scale elements");
    m_preview = new CChildCadViewer3(this);
    m_preview->setMinimumSize(480, 360);
    // The preview borrows the drawing held by m_logic, so the destructor has to take it away
    // again.
    m_preview->drawing = &m_logic.Working();
    m_preview->onPicked = [this] { OnPreviewClick(); };

    auto* side = new QVBoxLayout;
    AddElementList(this, side, m_list, m_delete, m_keep);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_restore = new QPushButton("Restore all original elements", this);
    side->addWidget(m_restore);

    const RescaleRows sizes = MakeRescaleRows(this);
    m_width = sizes.width;
    m_height = sizes.height;
    m_rescaleWidth = sizes.rescaleWidth;
    m_rescaleHeight = sizes.rescaleHeight;
    side->addLayout(sizes.layout);

    m_vertices = new QCheckBox("Show Vertices", this);
    m_wholeFile = new QCheckBox("Show also the original vectorial file (dotted)", this);
    m_dontShow = new QCheckBox("Don't show again this dialog when opening a Vectorial file.", this);
    m_fit = new QPushButton("Fit To Screen Picture", this);
    m_manualFixButton = new QPushButton("Advanced: Abort and go to manually fix...", this);
    side->addWidget(m_vertices);
    side->addWidget(m_wholeFile);
    side->addWidget(m_fit);
    side->addWidget(m_dontShow);
    side->addWidget(m_manualFixButton);

    m_hint = new QLabel(kClickHint, this);
    m_importHint = new QLabel(exactlyOne ? kOnlyOneHint : kImportHint, this);
    StyleHintLabels({m_hint, m_importHint}, "color: rgb(0, 0, 255)");
    side->addWidget(m_hint);
    side->addWidget(m_importHint);
    side->addLayout(MakeOkCancelRow(this, m_ok, m_cancel));

    PlacePreviewBeside(*this, m_preview, side);
    FillMostOfScreen(*this);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_keep, &QPushButton::clicked, this, [this] { KeepSelected(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { Reload(); });
    // The clicked signal does not come from setChecked, so only the user's own click reloads the
    // elements.
    connect(m_wholeFile, &QCheckBox::clicked, this, [this] { Reload(); });
    connect(m_rescaleWidth, &QPushButton::clicked, this, [this] { Rescale(true); });
    connect(m_rescaleHeight, &QPushButton::clicked, this, [this] { Rescale(false); });
    connect(m_fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    ConnectVertexToggle(m_vertices, m_preview);
    connect(m_dontShow, &QCheckBox::clicked, this,
            [] { GetReporter().ShowMessage(kDontShowInfo, kDontShowInfoText, MessageType::Information); });
    // This accepts the dialog without asking OkEnabled, so it works even while OK is disabled. The
    // flag tells this way out from a normal OK and is set before accept returns control to the
    // caller.
    connect(m_manualFixButton, &QPushButton::clicked, this, [this] {
        m_manualFix = true;
        accept();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The same rule that enables the button, asked again with the count of rows at the moment
        // of the click.
        if (m_logic.OkEnabled(m_list->count()))
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &CDialFilterScaleElements::reject);

    {
        WaitCursorScope wait;
        // Loaded without the dotted original, which matches the check box in its first, unticked
        // state. The block ends the wait cursor before the view is fitted and the list filled.
        m_loadFailed = !m_logic.Load(false);
    }
    Refit();
    FillList();
}

// m_logic, and the working drawing with it, is destroyed before the base class deletes the child
// widgets, so the preview must let go of the drawing here.
CDialFilterScaleElements::~CDialFilterScaleElements()
{
    m_preview->drawing = nullptr;
}

int CDialFilterScaleElements::exec()
{
    // No part to offer: the importer goes on as if the user had cancelled.
    if (m_loadFailed) {
        // Keeps result() in agreement with the returned value, since the base exec is not run.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CContextDialog::exec();
}

bool CDialFilterScaleElements::DontShowAgain() const
{
    return m_dontShow->isChecked();
}

// Needs a loaded working drawing, as the extents come from there. Deleting and keeping do not call
// it, so the view stays put while the user filters.
void CDialFilterScaleElements::Refit()
{
    m_preview->viewExtents = m_logic.Working().extents;
    m_preview->ZoomExtents();
}

// Serves both the restore button and the check box for the original file, so ticking or unticking
// that box also brings back elements filtered out before.
void CDialFilterScaleElements::Reload()
{
    WaitCursorScope wait;
    const bool loaded = m_logic.Load(m_wholeFile->isChecked());
    wait.End();
    if (!loaded) {
        m_loadFailed = true;
        // The base class is called directly, which skips the question about listed elements: after
        // a failed load there is no choice to offer.
        CContextDialog::reject();
        return;
    }
    Refit();
    FillList();
}

int32_t CDialFilterScaleElements::SelectedId() const
{
    return SelectedElementId(*m_list);
}

// The rows come from the logic's Rebuild, and the id stored in each is what the other methods use
// to name an element. With signals blocked, OnListSelection runs once, after the list is complete.
void CDialFilterScaleElements::FillList()
{
    const int remembered = m_list->currentRow();
    m_list->blockSignals(true);
    m_list->clear();
    for (const CFilterScaleElementsLogic::Row& row : m_logic.Rebuild()) {
        auto* item = new QListWidgetItem(QString::fromStdString(row.text), m_list);
        item->setData(Qt::UserRole, row.id);
    }
    if (m_list->count() > 0) {
        // Keeps the place in the list: if the last of three rows was selected and is gone, the
        // remembered 2 is clamped to 1. Without a former selection, -1 becomes the first row.
        m_list->setCurrentRow(std::clamp(remembered, 0, m_list->count() - 1));
        m_list->scrollToItem(m_list->currentItem());
    }
    m_list->blockSignals(false);
    OnListSelection();
}

void CDialFilterScaleElements::OnListSelection()
{
    m_logic.StyleSelection(SelectedId());
    ShowSizes();
    UpdateButtons();
    m_preview->Redraw();
}

void CDialFilterScaleElements::ShowSizes()
{
    // When the logic has no size for the selection, both edits keep the values they had.
    if (const auto size = m_logic.ScaledSize(SelectedId())) {
        m_width->SetValue(size->first);
        m_height->SetValue(size->second);
    }
}

// Restoring depends on whether the logic was modified, and OK on its rule for the number of rows,
// so this has to run after each change of the list or the selection.
void CDialFilterScaleElements::UpdateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    for (QPushButton* b : {m_delete, m_keep, m_rescaleWidth, m_rescaleHeight})
        b->setEnabled(selected);
    m_restore->setEnabled(m_logic.Modified());
    m_ok->setEnabled(m_logic.OkEnabled(m_list->count()));
}

// When the logic refuses the deletion nothing has changed, and the list is not rebuilt.
void CDialFilterScaleElements::DeleteSelected()
{
    if (!m_logic.Delete(SelectedId()))
        return;
    FillList();
}

void CDialFilterScaleElements::KeepSelected()
{
    if (!m_logic.KeepOnly(SelectedId()))
        return;
    FillList();
}

// Only the edit that belongs to the pressed button is read. ShowSizes then writes both from the
// logic, so a value typed into the other one is replaced.
void CDialFilterScaleElements::Rescale(bool byWidth)
{
    const int32_t id = SelectedId();
    if (byWidth)
        m_logic.RescaleByWidth(id, m_width->GetValue());
    else
        m_logic.RescaleByHeight(id, m_height->GetValue());
    ShowSizes();
}

// Beeps when no element lies within the tolerance, and also when the element found has no row in
// the list.
void CDialFilterScaleElements::OnPreviewClick()
{
    const CPoint2D& p = m_preview->pickedPoint;
    const std::optional<int32_t> id = m_logic.ElementAt(p.x, p.y, PickTolerance(*m_preview));
    if (id && SelectRowOfId(*m_list, *id))
        return;
    QApplication::beep();
}

void CDialFilterScaleElements::reject()
{
    if (MayLeaveListedElements(*m_list))
        CContextDialog::reject();
}

// The first callback is empty because the hint in this dialog never changes and needs no
// restoring.
void CDialFilterScaleElements::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the dialog: it ends what the preview was doing.
    if (!HandleListDialogKey(*event, *m_preview, *m_list, {}, [this] { DeleteSelected(); }))
        CContextDialog::keyPressEvent(event);
}

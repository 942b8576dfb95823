// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include "ui/framework/EditControls.h"
#include "ui/raster/CAutotraceSettings.h"
#include "ui/raster/CDialAutotrace2.h"
#include "ui/raster/FilterScaleElements.h"
#include "ui/raster/RasterDialogParts.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPreprocessFirst = 64617;
constexpr const char* kPreprocessFirstText =
    "You must press the 'Apply Preprocessing' button before Tracing a Polyline!";
constexpr int kDontShowInfo = 64717;
constexpr const char* kDontShowInfoText =
    "Selecting this option this dialog won't appear when opening a Raster file.\nYou can enable it again using the "
    "\"Setting - Show advanced dialog when a you load Raster elements...\" button included in the Startup dial.";
constexpr const char* kApplyFirst = "Apply raster Preprocessing before Tracing elements!";
constexpr const char* kClickToSelect = "Click a traced element to select it....";
constexpr const char* kImportHint = "The listed elements will be imported";
constexpr const char* kOnlyOneHint = "You must filter to only 1 element";
// Limits the threshold in both directions: in the spin box's range and when values pass to and
// from the engine.
constexpr int kMaxThreshold = 255;
constexpr int kSelectedMark = 3;
constexpr int kFixedColour = 1;
constexpr uint8_t kFixedTransparency = 75;

}  // namespace

// Builds the dialog with no image loaded. The engine gets its tolerance and mode first, because
// the calls at the end copy engine values into the controls.
CDialAutotrace2::CDialAutotrace2(bool single, RasterImportMode mode, QWidget* parent,
                                 const std::filesystem::path& settingsFile)
    : CContextDialog(kTemplateId, parent), m_tracer(settingsFile), m_settingsFile(settingsFile)
{
    setWindowTitle("AutoTrace elements");
    // Accept writes this key, so the tolerance of the last accepted dialog is the starting value
    // here.
    m_tracer.Engine().tolerancePixels =
        IniFilePath().IniReadDouble(kSection, kTolerancePixelsKey, kDefaultTolerancePixels);
    m_tracer.rescaleFactor = 1.0;
    // Until an image loads the dialog shows the import's kind.
    m_tracer.Engine().enhanceMode =
        mode == RasterImportMode::Regions ? EnhanceMode::ExternalBorders : EnhanceMode::AllMeanLines;

    m_preview = new CChildCadViewer3(this);
    m_preview->setMinimumSize(480, 360);
    m_preview->onPicked = [this] { OnPreviewClick(); };

    auto* side = new QVBoxLayout;
    auto* values = new QGridLayout;
    values->addWidget(new QLabel("Threshold:", this), 0, 0);
    m_threshold = new QSpinBox(this);
    m_threshold->setRange(0, kMaxThreshold);
    values->addWidget(m_threshold, 0, 1);
    values->addWidget(new QLabel("Tracing tolerance :", this), 1, 0);
    m_tolerance = new QDoubleSpinBox(this);
    m_tolerance->setDecimals(2);
    m_tolerance->setRange(0.0, 1000.0);
    values->addWidget(m_tolerance, 1, 1);
    m_pixelText = new QLabel(this);
    values->addWidget(m_pixelText, 1, 2);
    side->addLayout(values);
    m_trace = new QPushButton("Trace again all elements!", this);
    m_settings = new QPushButton("Tracing settings....", this);
    side->addWidget(m_trace);
    side->addWidget(m_settings);
    // The row index is cast to ShownImage when an entry is chosen, so the texts must stand in the
    // order of that enum.
    m_image = new QComboBox(this);
    for (const char* text : kShownImageTexts)
        m_image->addItem(text);
    side->addWidget(m_image);
    m_vertices = new QCheckBox("Show Vertices", this);
    side->addWidget(m_vertices);
    m_fit = new QPushButton("Fit To Screen Picture", this);
    side->addWidget(m_fit);

    AddElementList(this, side, m_list, m_delete, m_keep);

    const RescaleRows sizes = MakeRescaleRows(this);
    m_width = sizes.width;
    m_height = sizes.height;
    m_rescaleWidth = sizes.rescaleWidth;
    m_rescaleHeight = sizes.rescaleHeight;
    side->addLayout(sizes.layout);

    m_dontShow = new QCheckBox("Don't show again this dialog when opeing a Raster file.", this);
    side->addWidget(m_dontShow);
    m_manualFixButton = new QPushButton("Advanced: Abort and go to manually fix...", this);
    side->addWidget(m_manualFixButton);

    m_info = new QLabel(this);
    m_importHint = new QLabel(single ? kOnlyOneHint : kImportHint, this);
    StyleHintLabels({m_info, m_importHint}, "color: rgb(255, 0, 0)");
    side->addWidget(m_info);
    side->addWidget(m_importHint);
    side->addLayout(MakeOkCancelRow(this, m_ok, m_cancel));

    PlacePreviewBeside(*this, m_preview, side);
    FillMostOfScreen(*this);

    connect(m_trace, &QPushButton::clicked, this, [this] { TraceAll(); });
    // The sheet edits the engine's own parameters in place. No run follows here, so the listed
    // elements stay as they are until the trace button is pressed.
    connect(m_settings, &QPushButton::clicked, this, [this] {
        CAutotraceSettings sheet(m_tracer.Engine().params, this, m_settingsFile);
        sheet.DoModal();
    });
    // activated reports only choices made by the user; code that sets the index, such as
    // RefreshAfterTrace, has to call ShowImage itself.
    connect(m_image, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ShowImage(static_cast<ShownImage>(index)); });
    ConnectVertexToggle(m_vertices, m_preview);
    connect(m_fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_keep, &QPushButton::clicked, this, [this] { KeepSelected(); });
    connect(m_rescaleWidth, &QPushButton::clicked, this, [this] { Rescale(true); });
    connect(m_rescaleHeight, &QPushButton::clicked, this, [this] { Rescale(false); });
    connect(m_dontShow, &QCheckBox::clicked, this,
            [] { GetReporter().ShowMessage(kDontShowInfo, kDontShowInfoText, MessageType::Information); });
    connect(m_manualFixButton, &QPushButton::clicked, this, [this] { Accept(true); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Accept(false); });
    connect(m_cancel, &QPushButton::clicked, this, &CDialAutotrace2::reject);

    ShowValues();
    UpdatePixelText();
    // With nothing loaded this also sets the first button states, through OnListSelection and
    // UpdateButtons.
    FillList(false);
    UpdateInfo();
}

// Members such as m_tracer are destroyed before the QWidget base deletes its child widgets, so the
// preview outlives the drawing it points to.
CDialAutotrace2::~CDialAutotrace2()
{
    // The preview must not paint a drawing the engine is about to free.
    m_preview->drawing = nullptr;
}

// Loads without tracing; the first run comes from showEvent or from TraceSilently. On failure it
// returns false with m_loaded off, and the text is in m_loadError.
bool CDialAutotrace2::LoadRasterFile(const std::filesystem::path& file, RasterImportMode mode, bool single)
{
    // Dropped first because the pointer belongs to the engine's earlier result, which a load may
    // replace.
    m_preview->drawing = nullptr;
    m_loaded = false;
    m_handedOver = false;
    m_loadError.clear();
    WaitCursorScope wait;
    const bool loaded = m_tracer.LoadRasterFile(file, mode, single, m_loadError);
    wait.End();
    m_importHint->setText(single ? kOnlyOneHint : kImportHint);
    if (!loaded)
        return false;
    // Must be set before FillList, which treats an unloaded dialog as having no elements.
    m_loaded = true;
    m_preview->drawing = m_tracer.Engine().Result();
    m_preview->viewExtents = m_tracer.Engine().rasterFrame;
    ShowValues();
    UpdatePixelText();
    FillList(false);
    UpdateInfo();
    return true;
}

// Runs the tracer with the values now in the controls and refreshes the list. Returns false, after
// a message, when no image is loaded or the run fails.
bool CDialAutotrace2::TraceAll()
{
    ReadValues();
    WaitCursorScope wait;
    const bool traced = m_loaded && m_tracer.TraceAll();
    // A run gives new curves at traced size, so the next GetResult has to rescale them again.
    m_handedOver = false;
    // Ended here so that the message box below does not appear under the wait cursor.
    wait.End();
    if (!traced) {
        GetReporter().ShowMessage(kPreprocessFirst, kPreprocessFirstText, MessageType::Information);
        UpdateButtons();
        UpdateInfo();
        return false;
    }
    RefreshAfterTrace();
    return true;
}

// Works without showing the dialog, since RefreshAfterTrace then updates the list only. A failed
// run is still reported by TraceAll, and a run that leaves no curve counts as false.
bool CDialAutotrace2::TraceSilently()
{
    if (!TraceAll())
        return false;
    CQVKCurves* result = m_tracer.Engine().Result() ? m_tracer.Engine().Result()->GetCurves() : nullptr;
    return result && result->GetSize() > 0;
}

CQVKCurves* CDialAutotrace2::GetResult()
{
    if (!m_loaded)
        return nullptr;
    // The result is rescaled in place: once, however often it is asked for.
    if (m_handedOver)
        return m_tracer.Engine().Result()->GetCurves();
    // LoadRasterFile and TraceAll clear this flag, as they are the places that bring new curves.
    m_handedOver = true;
    return m_tracer.GetResult();
}

// The choice is only reported here; this dialog does not store it.
bool CDialAutotrace2::DontShowAgain() const
{
    return m_dontShow->isChecked();
}

void CDialAutotrace2::RefreshAfterTrace()
{
    FillList(true);
    // Before the first showing there is no picture to update. showEvent sets m_opened ahead of its
    // TraceAll, so that run passes this test.
    if (!m_opened)
        return;
    // After a run the picture is the map without the traced pixels.
    m_image->setCurrentIndex(static_cast<int>(ShownImage::PreprocessedUntraced));
    ShowImage(ShownImage::PreprocessedUntraced);
    UpdateInfo();
}

void CDialAutotrace2::ShowValues()
{
    const CAutotracer& e = m_tracer.Engine();
    // An engine threshold of 300 is shown as 255, and ReadValues then writes 255 back at the next
    // run.
    m_threshold->setValue(std::min(e.threshold, kMaxThreshold));
    m_tolerance->setValue(e.tolerancePixels);
}

void CDialAutotrace2::ReadValues()
{
    CAutotracer& e = m_tracer.Engine();
    e.threshold = std::min(m_threshold->value(), kMaxThreshold);
    e.tolerancePixels = m_tolerance->value();
}

// Depends on the rescale factor, so it is called again after a load and after each rescale. A
// pixel size of 0.1 with a factor of 2.5 reads "1 pixel = 0.25", followed by the source's unit, or
// mm when there is no source or it has no curves.
void CDialAutotrace2::UpdatePixelText()
{
    const CCadDrawing* source = m_tracer.Source();
    char text[128];
    std::snprintf(text, sizeof text, "pixels, 1 pixel = %.2f %s",
                  m_tracer.Engine().PixelSize() * m_tracer.rescaleFactor,
                  source && source->GetCurves() ? source->GetCurves()->unitAbbrev.c_str() : "mm");
    m_pixelText->setText(text);
}

void CDialAutotrace2::showEvent(QShowEvent* event)
{
    CContextDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again; the setup and the first run
    // belong to the first one only.
    if (m_opened)
        return;
    // Set before TraceAll below, because RefreshAfterTrace skips the picture while it is false.
    m_opened = true;
    CCadDrawing* source = m_tracer.Source();
    // A two-colour raster has nothing to threshold.
    m_threshold->setEnabled(source && source->rasterPalette.size() != 2);
    m_image->setCurrentIndex(static_cast<int>(ShownImage::Original));
    if (!m_loaded)
        return;
    m_preview->drawing = m_tracer.Engine().Result();
    m_preview->viewExtents = m_tracer.Engine().rasterFrame;
    // Loading sets the extents but does not zoom, so the first view is fitted here, before the
    // elements are traced.
    m_preview->ZoomExtents();
    TraceAll();
}

void CDialAutotrace2::ShowImage(ShownImage which)
{
    ShowTraceImageInPreview(m_tracer.Engine(), which, *m_preview);
}

int32_t CDialAutotrace2::SelectedId() const
{
    return SelectedElementId(*m_list);
}

// Rebuilds the rows from the engine's result, then selects the last row or the one at the
// remembered position.
void CDialAutotrace2::FillList(bool selectLast)
{
    const int remembered = m_list->currentRow();
    // Clearing and adding rows would send currentRowChanged for a half-filled list;
    // OnListSelection is called once at the end instead.
    m_list->blockSignals(true);
    m_list->clear();
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    CQVKCurves* curves = result ? result->GetCurves() : nullptr;
    AddElementRows(*m_list, curves, ListedKindName);
    if (m_list->count() > 0) {
        // If row 4 of rows 0 to 4 was deleted, four rows remain and clamp(4, 0, 3) selects row 3.
        // With no earlier row, -1 becomes 0. The test for an empty list keeps the upper bound from
        // falling below the lower one.
        m_list->setCurrentRow(selectLast ? m_list->count() - 1 : std::clamp(remembered, 0, m_list->count() - 1));
        m_list->scrollToItem(m_list->currentItem());
    }
    m_list->blockSignals(false);
    OnListSelection();
}

void CDialAutotrace2::OnListSelection()
{
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    CQVKCurves* curves = result ? result->GetCurves() : nullptr;
    const int32_t id = SelectedId();
    // Goes over all curves, not just the chosen one, so that the mark of the earlier selection is
    // taken off as well.
    for (int i = 0; curves && i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        c->SetSelected(c->id == id, kSelectedMark);
    }
    ShowSizes();
    UpdateButtons();
    // Redrawn last, when the marks are up to date.
    m_preview->Redraw();
}

// The curves keep their traced size until GetResult, so the factor is applied for display: left 2,
// right 12 and a factor of 1.5 show a width of 15. With no selected curve the boxes keep their
// numbers.
void CDialAutotrace2::ShowSizes()
{
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    CCurve* c = result && result->GetCurves() ? result->GetCurves()->FindCurveById(SelectedId()) : nullptr;
    if (!c)
        return;
    const CRect2D e = c->GetExtents();
    m_width->SetValue((e.right - e.left) * m_tracer.rescaleFactor);
    m_height->SetValue((e.top - e.bottom) * m_tracer.rescaleFactor);
}

void CDialAutotrace2::UpdateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    // The rows can be picked only once the engine has preprocessed the image.
    m_list->setEnabled(m_tracer.Engine().preprocessed);
    for (QPushButton* b : {m_delete, m_keep, m_rescaleWidth, m_rescaleHeight})
        b->setEnabled(selected);
    const int rows = m_list->count();
    // A single import needs exactly one row: with three rows OK stays off until the others are
    // deleted or one is kept. Accept applies the same rule, so change both together.
    m_ok->setEnabled(m_tracer.Single() ? rows == 1 : rows >= 1);
    m_trace->setEnabled(m_loaded);
    m_manualFixButton->setEnabled(m_loaded);
}

void CDialAutotrace2::UpdateInfo()
{
    m_info->setText(m_tracer.Engine().preprocessed ? kClickToSelect : kApplyFirst);
}

// Removes the curve from the engine's result itself, so GetResult no longer hands it over.
void CDialAutotrace2::DeleteSelected()
{
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    // -1 stands for no image as well as for an id that is not found. The test is needed because
    // the key handler calls this too, where the disabled button is no guard.
    const int at = result ? result->GetCurves()->IndexOfId(SelectedId()) : -1;
    if (at < 0)
        return;
    result->GetCurves()->RemoveCurveAt(at);
    // Keeping the row position selects the element that followed the deleted one.
    FillList(false);
}

void CDialAutotrace2::KeepSelected()
{
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    const int32_t id = SelectedId();
    // Without a valid id the loop below would find no match and remove every curve.
    if (!result || result->GetCurves()->IndexOfId(id) < 0)
        return;
    CQVKCurves& curves = *result->GetCurves();
    // Runs backwards because a removal shifts the curves after it; the indices still to visit stay
    // right.
    for (int i = curves.GetSize() - 1; i >= 0; --i)
        if (curves.GetAt(i)->id != id)
            curves.RemoveCurveAt(i);
    FillList(false);
}

// One factor serves the whole result, so width and height change together. For a curve 10 by 5
// with 25 typed as the width, a factor of 2.5 makes ShowSizes put 12.5 in the height box.
void CDialAutotrace2::Rescale(bool byWidth)
{
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    CCurve* c = result ? result->GetCurves()->FindCurveById(SelectedId()) : nullptr;
    if (!c)
        return;
    // These are the traced extents without the current factor; the typed value is the wanted size.
    const CRect2D e = c->GetExtents();
    if (byWidth)
        m_tracer.RescaleTo(e.right - e.left, m_width->GetValue());
    else
        m_tracer.RescaleTo(e.top - e.bottom, m_height->GetValue());
    // Both the sizes and the pixel text are derived from the factor that has just changed.
    ShowSizes();
    UpdatePixelText();
}

void CDialAutotrace2::OnPreviewClick()
{
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    CQVKCurves* curves = result ? result->GetCurves() : nullptr;
    const double tol = PickTolerance(*m_preview);
    const CPoint2D& p = m_preview->pickedPoint;
    // Takes the first curve in stored order that lies within the tolerance, even if a later one is
    // nearer. A curve whose row cannot be selected is passed over, and a click that finds nothing
    // beeps.
    for (int i = 0; curves && i < curves->GetSize(); ++i) {
        if (curves->GetAt(i)->DistanceToPath(p.x, p.y) <= tol && SelectRowOfId(*m_list, curves->GetAt(i)->id))
            return;
    }
    QApplication::beep();
}

void CDialAutotrace2::Accept(bool manualFix)
{
    const int rows = m_list->count();
    // The way to manual fixing is exempt from the row count, so it may be taken with an empty list
    // or with several rows in a single import.
    if (!manualFix && !(m_tracer.Single() ? rows == 1 : rows >= 1))
        return;
    // Read again because the boxes may have changed since the last run; the tolerance now shown is
    // the one saved.
    ReadValues();
    IniFilePath().IniWriteDouble(kSection, kTolerancePixelsKey, m_tracer.Engine().tolerancePixels);
    // Both endings go through accept, so the dialog result cannot tell them apart; this flag does.
    m_manualFix = manualFix;
    CCadDrawing* result = m_loaded ? m_tracer.Engine().Result() : nullptr;
    if (manualFix && result) {
        // What goes to the fix by hand is what the list shows, in plain colours.
        CQVKCurves* curves = result->GetCurves();
        // Recolours the engine's own curves, so the colours go along with what GetResult returns.
        for (int i = 0; i < curves->GetSize(); ++i) {
            CCurve* c = curves->GetAt(i);
            c->SetColor(kFixedColour);
            SetFillColor(*c, kFixedColour);
            SetFillTransparency(*c, kFixedTransparency);
        }
    }
    accept();
}

// Both the Cancel button and closing the window end up here in Qt, so the question about listed
// elements covers both; a refusal keeps the dialog open.
void CDialAutotrace2::reject()
{
    if (MayLeaveListedElements(*m_list))
        CContextDialog::reject();
}

// The helper gets two callbacks, one to restore the info line and one to delete the selected
// element. Only keys it does not take reach the base class.
void CDialAutotrace2::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the dialog: it ends what the preview was doing.
    if (!HandleListDialogKey(
            *event, *m_preview, *m_list, [this] { UpdateInfo(); }, [this] { DeleteSelected(); }))
        CContextDialog::keyPressEvent(event);
}

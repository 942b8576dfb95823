// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/Reporter.h"
#include "raster/trace/RasterDialogRules.h"

#include "ui/raster/CAutotraceSettings.h"
#include "ui/raster/CDialAutotraceElements.h"
#include "ui/raster/FilterScaleElements.h"
#include "ui/raster/RasterDialogParts.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// Turns a raster image into curves in two steps, preprocessing and then tracing, and collects the
// curves in a result drawing held by the engine. The constructor wires buttons, list and preview
// to methods that copy the controls into the engine, run it, and then refresh list and picture.
// Both trace methods refuse to run until the engine reports a preprocessed map. The list mirrors
// the result's curves in the same order, with the curve id stored in the row, so a change of the
// collection has to be followed by FillList.
constexpr int kPreprocessFirst = 64617;
constexpr const char* kPreprocessFirstText =
    "You must press the 'Apply Preprocessing' button before Tracing a Polyline!";
constexpr const char* kApplyFirst = "Apply raster Preprocessing before Tracing elements!";
constexpr const char* kClickToTrace =
    "Click in the graphic picture the Element to trace or press 'Trace all elements!' button.....";
constexpr const char* kClickToSelect = "Click a traced element to select it....";
constexpr const char* kPickZoneText = "Click the opposite vertices of the rectangular zone you want to preprocess.....";
// The raster's transparency in the preview: 0 opaque to 255 gone.
constexpr int kMaxTransparency = 255;
constexpr int kTransparencyTick = 128;
// Half the pick box of a click, in preview pixels.
constexpr int kPickBoxPixels = 5;
constexpr int kMaxThreshold = 255;
constexpr int kSelectedMark = 3;

}  // namespace

// The engine keeps the address of the source and PreprocessZone reads it back later, so the
// drawing must outlive the dialog. Widgets are built first and filled at the end, because
// ShowValues and FillList touch nearly all of them.
CDialAutotraceElements::CDialAutotraceElements(CCadDrawing& source, QWidget* parent,
                                               const std::filesystem::path& settingsFile)
    : CContextDialog(kTemplateId, parent), m_engine(settingsFile), m_settingsFile(settingsFile)
{
    setWindowTitle("AutoTrace elements");
    m_engine.SetSource(&source);
    m_engine.ResetResultDrawing();
    // The start values go into the engine only; ShowValues brings them to the controls at the end.
    // Without a raster the engine keeps the values it was built with.
    if (source.rasterImage) {
        const AutotraceStart start = AutotraceStartValues(*source.rasterImage);
        m_engine.threshold = start.threshold;
        m_engine.enhanceMode = start.mode;
    }

    m_preview = new CChildCadViewer3(this);
    // The pointer is borrowed and taken after ResetResultDrawing, so that the preview paints the
    // drawing the traces will go to. The destructor clears it again.
    m_preview->drawing = m_engine.Result();
    // The preview shows the whole raster, traced or not.
    m_preview->viewExtents = m_engine.rasterFrame;
    m_preview->setMinimumSize(480, 360);
    m_preview->onPicked = [this] { OnPreviewClick(); };

    auto* side = new QVBoxLayout;
    auto* step1 = new QGroupBox("Step 1: raster preprocessing", this);
    auto* grid = new QGridLayout(step1);
    grid->addWidget(new QLabel("Threshold:", step1), 0, 0);
    m_threshold = new QSpinBox(step1);
    m_threshold->setRange(0, kMaxThreshold);
    grid->addWidget(m_threshold, 0, 1);
    m_erode = new QCheckBox("Erode", step1);
    grid->addWidget(m_erode, 1, 0);
    m_erodeSteps = new QSpinBox(step1);
    m_erodeSteps->setRange(-100, 100);
    grid->addWidget(m_erodeSteps, 1, 1);
    grid->addWidget(new QLabel("pixels (negative = Dilate)", step1), 1, 2);
    m_modes = new QButtonGroup(this);
    const char* modeTexts[] = {"Enhance BORDERS", "Enhance EXTERNAL BORDERS", "Enhance ALL MEAN LINES (skeleton)",
                               "Enhance CLOSED MEAN LINES (skeleton)", "No Enhancing process"};
    // The button id is the numeric value of EnhanceMode, and ShowValues, ReadValues and ModeButton
    // cast between the two. The texts must therefore stay in the order of the enum. The third
    // text, for example, gets id 2 and grid row 4; the five buttons fill rows 2 to 6, which is why
    // the zone check box sits in row 7.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(modeTexts[i], step1);
        m_modes->addButton(b, i);
        grid->addWidget(b, 2 + i, 0, 1, 3);
    }
    m_askZone = new QCheckBox("Ask for Zone ->", step1);
    grid->addWidget(m_askZone, 7, 0);
    m_preprocess = new QPushButton("Apply Preprocessing", step1);
    grid->addWidget(m_preprocess, 7, 1, 1, 2);
    side->addWidget(step1);

    auto* step2 = new QGroupBox("Step 2: tracing", this);
    auto* grid2 = new QGridLayout(step2);
    grid2->addWidget(new QLabel("Tracing tolerance :", step2), 0, 0);
    m_tolerance = new QDoubleSpinBox(step2);
    m_tolerance->setDecimals(2);
    m_tolerance->setRange(0.0, 1000.0);
    grid2->addWidget(m_tolerance, 0, 1);
    m_pixelText = new QLabel(step2);
    grid2->addWidget(m_pixelText, 0, 2);
    m_follow = new QCheckBox("Follow intersecating elements as well", step2);
    grid2->addWidget(m_follow, 1, 0, 1, 3);
    m_clickTrace = new QRadioButton("Trace a new element", step2);
    m_clickSelect = new QRadioButton("Select a traced element", step2);
    // The two click modes exclude each other as radio buttons of the same parent. Checking one
    // here, before the connections are made, gives OnPreviewClick a defined mode from the start.
    m_clickTrace->setChecked(true);
    grid2->addWidget(m_clickTrace, 2, 0, 1, 2);
    grid2->addWidget(m_clickSelect, 3, 0, 1, 2);
    m_traceAll = new QPushButton("Trace all elements!", step2);
    grid2->addWidget(m_traceAll, 4, 0, 1, 3);
    m_list = new QListWidget(step2);
    grid2->addWidget(m_list, 5, 0, 1, 3);
    m_delete = new QPushButton("Delete selected element", step2);
    m_deleteAll = new QPushButton("Delete ALL elements", step2);
    m_resetPixels = new QPushButton("Reset deleted Pixels", step2);
    grid2->addWidget(m_delete, 6, 0);
    grid2->addWidget(m_deleteAll, 6, 1);
    grid2->addWidget(m_resetPixels, 6, 2);
    m_settings = new QPushButton("Tracing settings....", step2);
    grid2->addWidget(m_settings, 7, 0);
    side->addWidget(step2);

    auto* view = new QGridLayout;
    m_image = new QComboBox(this);
    // The item index is cast to ShownImage and back, so these texts must follow the order of that
    // enum.
    for (const char* text : kShownImageTexts)
        m_image->addItem(text);
    view->addWidget(m_image, 0, 0, 1, 2);
    m_vertices = new QCheckBox("Show Vertices", this);
    view->addWidget(m_vertices, 1, 0);
    m_fit = new QPushButton("Fit To Screen Picture", this);
    view->addWidget(m_fit, 1, 1);
    m_transparency = new QSlider(Qt::Horizontal, this);
    m_transparency->setRange(0, kMaxTransparency);
    m_transparency->setTickPosition(QSlider::TicksBelow);
    m_transparency->setTickInterval(kTransparencyTick);
    m_transparency->setValue(0);
    view->addWidget(m_transparency, 2, 0, 1, 2);
    side->addLayout(view);

    m_info = new QLabel(this);
    m_info->setStyleSheet("color: rgb(0, 0, 255)");
    m_info->setWordWrap(true);
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = MakeOkCancelRow(this, m_ok, cancel);
    side->addWidget(m_info);
    side->addStretch();
    side->addLayout(buttons);

    PlacePreviewBeside(*this, m_preview, side);

    connect(m_preprocess, &QPushButton::clicked, this, [this] { ApplyPreprocessing(); });
    connect(m_traceAll, &QPushButton::clicked, this, [this] { TraceAllElements(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(m_resetPixels, &QPushButton::clicked, this, [this] { ResetDeletedPixels(); });
    connect(m_settings, &QPushButton::clicked, this, [this] {
        CAutotraceSettings sheet(m_engine.params, this, m_settingsFile);
        sheet.DoModal();
    });
    // One connection covers both radio buttons, since choosing either of them toggles this one
    // too.
    connect(m_clickTrace, &QRadioButton::toggled, this, [this] { UpdateInfo(); });
    // The second half of a zone run: ApplyPreprocessing only starts the pick, and the engine runs
    // here once the preview reports that the pick is done.
    m_preview->onDone = [this] { PreprocessZone(m_preview->rectStartPixel, m_preview->rectEndPixel); };
    // The activated signal comes only from a choice by the user. Code that calls setCurrentIndex
    // therefore has to call ShowImage itself, as AfterPreprocessing does.
    connect(m_image, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ShowImage(static_cast<ShownImage>(index)); });
    ConnectVertexToggle(m_vertices, m_preview);
    connect(m_fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    // The raster is drawn again only when the slider is let go.
    connect(m_transparency, &QSlider::sliderReleased, this,
            [this] { m_preview->SetRasterLevel(m_transparency->value()); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnListSelection(); });
    // The controls are read once more, so that the engine holds the values on screen even when
    // they were edited after the last run.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        ReadValues();
        accept();
    });
    // Bound to the override of reject, so Cancel passes the same check on listed elements as any
    // other way of rejecting the dialog.
    connect(cancel, &QPushButton::clicked, this, &CDialAutotraceElements::reject);

    // A two-colour raster has nothing to threshold.
    m_threshold->setEnabled(source.rasterPalette.size() != 2);
    char text[128];
    // A pixel size of 0.1 in a drawing measured in mm gives "pixels, 1 pixel = 0.10 mm". A source
    // without a curve collection leaves the unit blank.
    std::snprintf(text, sizeof text, "pixels, 1 pixel = %.2f %s", m_engine.PixelSize(),
                  source.GetCurves() ? source.GetCurves()->unitAbbrev.c_str() : "");
    m_pixelText->setText(text);
    m_preview->rasterLevel = 0;
    m_image->setCurrentIndex(static_cast<int>(ShownImage::Original));
    ShowValues();
    // This also sets the first state of the buttons, because FillList ends in OnListSelection,
    // which calls UpdateButtons.
    FillList(false);
    UpdateInfo();
    m_preview->ZoomExtents();
}

// The engine is a member and is destroyed right after this body, while the preview is a child
// widget and lives on until the QWidget base deletes its children. In between it would hold a
// dangling pointer.
CDialAutotraceElements::~CDialAutotraceElements()
{
    // The preview must not paint a drawing the engine is about to free.
    m_preview->drawing = nullptr;
}

// The collection still belongs to the result drawing. Callers have to expect null, which is what
// they get when the engine has no result drawing.
CQVKCurves* CDialAutotraceElements::Result()
{
    return m_engine.Result() ? m_engine.Result()->GetCurves() : nullptr;
}

// Null when the group has no button with that id.
QRadioButton* CDialAutotraceElements::ModeButton(EnhanceMode mode) const
{
    return qobject_cast<QRadioButton*>(m_modes->button(static_cast<int>(mode)));
}

void CDialAutotraceElements::ShowValues()
{
    // A threshold above the range is shown as 255, and the next ReadValues then writes 255 back to
    // the engine: 300 becomes 255.
    m_threshold->setValue(std::min(m_engine.threshold, kMaxThreshold));
    m_tolerance->setValue(m_engine.tolerancePixels);
    m_erode->setChecked(m_engine.erodeOn);
    m_erodeSteps->setValue(m_engine.erodeSteps);
    m_follow->setChecked(m_engine.followBranches);
    // A mode without a button leaves the current choice as it is.
    if (QAbstractButton* b = m_modes->button(static_cast<int>(m_engine.enhanceMode)))
        b->setChecked(true);
}

// Called before each engine run and on OK, so edits need no handlers of their own: a changed
// control has no effect on the engine until then.
void CDialAutotraceElements::ReadValues()
{
    m_engine.threshold = std::min(m_threshold->value(), kMaxThreshold);
    m_engine.tolerancePixels = m_tolerance->value();
    m_engine.erodeOn = m_erode->isChecked();
    m_engine.erodeSteps = m_erodeSteps->value();
    m_engine.followBranches = m_follow->isChecked();
    // checkedId is -1 while no button is checked; the engine then keeps its mode instead of taking
    // an invalid enum value.
    if (m_modes->checkedId() >= 0)
        m_engine.enhanceMode = static_cast<EnhanceMode>(m_modes->checkedId());
}

namespace {

// Lets the user decide, when Escape stops a run, whether the half-processed state is kept: Yes
// returns true. The hook captures nothing, so it stays valid after this function has returned.
CPixelMapThinner::AbortHooks AskOnAbort()
{
    CPixelMapThinner::AbortHooks hooks;
    hooks.keepPartialResult = [] {
        return GetReporter().AskYesNo(64627, "Operation aborted by User Esc key.\nWill you show/use the actual "
                                             "processing state?");
    };
    return hooks;
}

}  // namespace

// False does not always mean failure: with "Ask for Zone" ticked the method only starts the pick
// and returns false at once, and the result of the later run is seen only by PreprocessZone.
bool CDialAutotraceElements::ApplyPreprocessing()
{
    ReadValues();
    if (m_askZone->isChecked()) {
        // The run waits for the two corners of the zone.
        m_info->setText(kPickZoneText);
        m_preview->rectanglePickMode = 1;
        // The zone is picked on the original raster, whatever picture was shown before, and with
        // the whole of it in view.
        m_image->setCurrentIndex(static_cast<int>(ShownImage::Original));
        ShowImage(ShownImage::Original);
        m_preview->ZoomExtents();
        return false;
    }
    WaitCursorScope wait;
    const bool ok = m_engine.PreprocessAll(AskOnAbort());
    wait.End();
    // Done after a failed or aborted run as well, since buttons, hint and picture are set from the
    // engine's state and not from ok.
    AfterPreprocessing();
    return ok;
}

// The corners may come in any order. On an image of 100 by 80 pixels, (40, 10) and (20, 30) give
// columns 19 to 41 and rows 9 to 31. A corner at column 0 would give -1 and is held at 0; the
// upper limits may reach the width and height themselves.
bool CDialAutotraceElements::PreprocessZone(std::pair<int, int> corner1, std::pair<int, int> corner2)
{
    if (!m_engine.Source())
        return false;
    const int32_t w = m_engine.Source()->rasterWidth;
    const int32_t h = m_engine.Source()->rasterHeight;
    const PixelZone zone{std::clamp(std::min(corner1.first, corner2.first) - 1, 0, w),
                         std::clamp(std::min(corner1.second, corner2.second) - 1, 0, h),
                         std::clamp(std::max(corner1.first, corner2.first) + 1, 0, w),
                         std::clamp(std::max(corner1.second, corner2.second) + 1, 0, h)};
    ReadValues();
    WaitCursorScope wait;
    const bool ok = m_engine.Preprocess(zone, AskOnAbort());
    wait.End();
    AfterPreprocessing();
    return ok;
}

// The picture follows resultState, what the last run left in the engine, and not the radio button,
// which may have been changed since. A skeleton of all mean lines is shown as preprocessed, every
// other state as the untraced map.
void CDialAutotraceElements::AfterPreprocessing()
{
    UpdateButtons();
    m_preview->ZoomExtents();
    const ShownImage shown = m_engine.resultState == static_cast<int32_t>(EnhanceMode::AllMeanLines)
                                 ? ShownImage::Preprocessed
                                 : ShownImage::PreprocessedUntraced;
    m_image->setCurrentIndex(static_cast<int>(shown));
    UpdateInfo();
    ShowImage(shown);
}

ShownImage CDialAutotraceElements::ComboImage() const
{
    // An empty choice, index -1, counts as the first picture so that the cast stays within the
    // enum.
    return static_cast<ShownImage>(std::max(m_image->currentIndex(), 0));
}

// When the helper returns false the preview is still repainted, so changes to the curves show up
// in either case.
void CDialAutotraceElements::ShowImage(ShownImage which)
{
    if (!ShowTraceImageInPreview(m_engine, which, *m_preview))
        m_preview->Redraw();
}

bool CDialAutotraceElements::PreprocessedOrSay() const
{
    if (!m_engine.preprocessed)
        GetReporter().ShowMessage(kPreprocessFirst, kPreprocessFirstText, MessageType::Information);
    return m_engine.preprocessed;
}

// Returns the count given by the engine, and 0 without a run when preprocessing is missing.
int CDialAutotraceElements::TraceAllElements()
{
    if (!PreprocessedOrSay())
        return 0;
    ReadValues();
    WaitCursorScope wait;
    const int added = m_engine.TraceAll();
    wait.End();
    // The selection moves to the last row, even if this run added nothing.
    FillList(true);
    RefreshUntracedPicture();
    return added;
}

// The click need not hit a line exactly: tracing starts from the nearest set pixel within the pick
// box. With none in reach it beeps, returns 0 and leaves the list alone.
int CDialAutotraceElements::TraceAtPixel(int32_t column, int32_t row)
{
    if (!PreprocessedOrSay())
        return 0;
    ReadValues();
    // The pick box turned into raster pixels, plus one.
    const CRect2D shown = m_preview->ShownExtents();
    // The box is fixed on the screen, so zooming in makes it smaller on the raster. A preview 500
    // pixels wide that shows 250 units has 0.5 units per screen pixel; 5 of them are 2.5 units, or
    // 10 raster pixels of size 0.25, which gives a radius of 11. A preview without width gives a
    // radius of 1.
    const double worldPerScreen = m_preview->width() > 0 ? (shown.right - shown.left) / m_preview->width() : 0.0;
    const int32_t radius =
        static_cast<int32_t>(std::ceil(kPickBoxPixels * worldPerScreen / std::max(m_engine.PixelSize(), 1e-12))) + 1;
    const std::optional<PixelPoint> start = m_engine.Map().FindNearestSet(column, row, radius);
    if (!start) {
        QApplication::beep();
        return 0;
    }
    const int added = m_engine.Trace(start->col, start->row, m_engine.followBranches);
    FillList(true);
    RefreshUntracedPicture();
    return added;
}

// The radio buttons decide what a click means: selecting works on the curves in world coordinates,
// tracing on the raster in pixels.
void CDialAutotraceElements::OnPreviewClick()
{
    const CPoint2D& p = m_preview->pickedPoint;
    if (m_clickSelect->isChecked()) {
        CQVKCurves* result = Result();
        const CRect2D shown = m_preview->ShownExtents();
        const double tol =
            m_preview->width() > 0 ? kPickBoxPixels * (shown.right - shown.left) / m_preview->width() : 0;
        // The first curve within the tolerance wins, not the nearest. With a tolerance of 0.5, a
        // curve 0.4 away at index 0 is taken before one 0.1 away at index 1.
        for (int i = 0; result && i < result->GetSize(); ++i)
            if (result->GetAt(i)->DistanceToPath(p.x, p.y) <= tol) {
                // The collection index serves as the row number, which holds because the rows are
                // in collection order. The row change then fires OnListSelection, which marks the
                // curve; clicking the curve of the current row changes nothing.
                m_list->setCurrentRow(i);
                m_list->scrollToItem(m_list->item(i));
                return;
            }
        QApplication::beep();
        return;
    }
    // The preview can show more than the raster, so a click beyond its frame is turned away before
    // any pixel is looked up. The frame's edges count as inside.
    const CRect2D& f = m_engine.rasterFrame;
    if (p.x < f.left || p.x > f.right || p.y < f.bottom || p.y > f.top) {
        QApplication::beep();
        return;
    }
    TraceAtPixel(m_preview->pickedPixel.first, m_preview->pickedPixel.second);
}

// Signals are blocked because clearing and refilling would fire OnListSelection while the list is
// half built. It is called once at the end instead, also for an empty list.
void CDialAutotraceElements::FillList(bool selectLast)
{
    const int remembered = m_list->currentRow();
    m_list->blockSignals(true);
    m_list->clear();
    CQVKCurves* result = Result();
    AddElementRows(*m_list, result, TracedKindName);
    // After a deletion the selection stays at the same place: with row 2 of five removed, the next
    // element moves up to row 2 and is selected; with row 4 removed, the clamp gives row 3. The
    // count is tested first because std::clamp needs an upper limit not below the lower one.
    if (m_list->count() > 0)
        m_list->setCurrentRow(selectLast ? m_list->count() - 1 : std::clamp(remembered, 0, m_list->count() - 1));
    m_list->blockSignals(false);
    OnListSelection();
}

// Curves are matched by id, and every curve is set anew, so the mark of the former selection goes
// away. Without a current item all of them are unmarked.
void CDialAutotraceElements::OnListSelection()
{
    CQVKCurves* result = Result();
    QListWidgetItem* item = m_list->currentItem();
    for (int i = 0; result && i < result->GetSize(); ++i) {
        CCurve* c = result->GetAt(i);
        c->SetSelected(item && c->id == item->data(Qt::UserRole).toInt(), kSelectedMark);
    }
    UpdateButtons();
    m_preview->Redraw();
}

// The pixel marks in the engine's map are left as they are; they are cleared separately by
// ResetDeletedPixels. An id no longer in the collection removes nothing, and the list is rebuilt
// all the same.
void CDialAutotraceElements::DeleteSelected()
{
    QListWidgetItem* item = m_list->currentItem();
    CQVKCurves* result = Result();
    if (!item || !result)
        return;
    const int at = result->IndexOfId(item->data(Qt::UserRole).toInt());
    if (at >= 0)
        result->RemoveCurveAt(at);
    FillList(false);
}

void CDialAutotraceElements::DeleteAll()
{
    if (CQVKCurves* result = Result())
        result->RemoveAllCurves();
    FillList(false);
}

// Only the marks in the map are reset; curves already listed stay.
void CDialAutotraceElements::ResetDeletedPixels()
{
    m_engine.Map().ResetMarks();
    RefreshUntracedPicture();
}

void CDialAutotraceElements::RefreshUntracedPicture()
{
    if (ComboImage() == ShownImage::PreprocessedUntraced)
        ShowImage(ShownImage::PreprocessedUntraced);
    else
        m_preview->Redraw();
}

void CDialAutotraceElements::UpdateButtons()
{
    m_list->setEnabled(m_engine.preprocessed);
    m_delete->setEnabled(m_list->currentRow() >= 0);
    m_deleteAll->setEnabled(m_list->count() > 0);
    // This goes by the state of the last run. After a run with EnhanceMode::None the button is
    // off, while a click in the preview can still trace, because TraceAtPixel asks only whether
    // the map is preprocessed.
    m_traceAll->setEnabled(m_engine.resultState != static_cast<int32_t>(EnhanceMode::None));
}

// Also the way back from the zone hint, which ApplyPreprocessing writes straight into the label.
void CDialAutotraceElements::UpdateInfo()
{
    if (!m_engine.preprocessed)
        m_info->setText(kApplyFirst);
    else
        m_info->setText(m_clickSelect->isChecked() ? kClickToSelect : kClickToTrace);
}

void CDialAutotraceElements::reject()
{
    if (MayLeaveListedElements(*m_list))
        CContextDialog::reject();
}

void CDialAutotraceElements::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the dialog: it ends a pick in the preview.
    if (!HandleListDialogKey(
            *event, *m_preview, *m_list, [this] { UpdateInfo(); }, [this] { DeleteSelected(); }))
        CContextDialog::keyPressEvent(event);
}

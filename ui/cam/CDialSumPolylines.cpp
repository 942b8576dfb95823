// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/FileImporters.h"
#include "cam/parts3d/PolylineSum.h"
#include "cam/parts3d/TwistRotMessages.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/CDialSumPolylines.h"
#include "ui/cam/CDialTwistRotDrawCurve.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user add the offsets of another polyline to a curve, within a height range, and see the
// result at once. CPolylineSumSession holds the curve, the range, the wave settings and the undo
// steps; the widgets are a view of it. The three ways of summing share one path: ReadControls
// hands the fields to the session, CheckRange may stop the action, the session sums, and AfterSum
// refreshes the dialog. The caller has to set the curve before the dialog is shown, because
// OnInitDialog already draws it.
constexpr int kShapeCount = 5;

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

}  // namespace

// Creates the session and the widgets but leaves the fields and the shape list empty until
// OnInitDialog. The drawing gets its curve collection here, and RedrawPreview relies on that by
// using GetCurves without a null test.
CDialSumPolylines::CDialSumPolylines(int samples, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_session(std::make_unique<CPolylineSumSession>(samples)),
      m_drawing(std::make_unique<CCadDrawing>())
{
    setWindowTitle(tr("Sum new Polyline(s) to the actual one"));
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());

    auto* top = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    top->addLayout(column);

    auto* range = new QGroupBox(tr("Set the Height range where to sum the new Polyline: "), this);
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(new QLabel(tr("Bottom"), range), 0, 1);
    rangeGrid->addWidget(new QLabel(tr("Top"), range), 0, 2);
    rangeGrid->addWidget(new QLabel(tr("Height range:"), range), 1, 0);
    m_bottom = Named(new CEditLengthPositive(range), 2397);
    m_top = Named(new CEditLengthPositive(range), 2398);
    rangeGrid->addWidget(m_bottom, 1, 1);
    rangeGrid->addWidget(m_top, 1, 2);
    rangeGrid->addWidget(Named(new QLabel(unit, range), 1643), 1, 3);
    auto* reset = Named(NewCutButton(range, 2402, tr("Reset to Full Height")), 2402);
    rangeGrid->addWidget(reset, 2, 0, 1, 4);
    auto* fromFile = Named(NewCutButton(range, 2347, tr("Sum a custom Polyline from file....")), 2347);
    rangeGrid->addWidget(fromFile, 3, 0, 1, 4);
    auto* draw = Named(NewCutButton(range, 2399, tr("Go to draw the new Polyline to sum...")), 2399);
    rangeGrid->addWidget(draw, 4, 0, 1, 4);
    column->addWidget(range);

    auto* wave = new QGroupBox(tr("Wave shaped Polyline: "), this);
    auto* waveGrid = new QGridLayout(wave);
    waveGrid->addWidget(new QLabel(tr("Number of Half waves:"), wave), 0, 0);
    m_halfWaves = Named(new CEditIntPositive(wave), 2400);
    waveGrid->addWidget(m_halfWaves, 0, 1);
    waveGrid->addWidget(new QLabel(tr("Wave Height factor:"), wave), 1, 0);
    m_factor = Named(new CEditRealPositive(wave), 2401);
    waveGrid->addWidget(m_factor, 1, 1);
    waveGrid->addWidget(new QLabel(tr("Wave Shape:"), wave), 2, 0);
    m_shape = Named(new QComboBox(wave), 2403);
    waveGrid->addWidget(m_shape, 2, 1);
    m_facetsLabel = Named(new QLabel(tr("Number of facets:"), wave), 2406);
    m_facets = Named(new CEditIntPositive(wave), 2405);
    waveGrid->addWidget(m_facetsLabel, 3, 0);
    waveGrid->addWidget(m_facets, 3, 1);
    m_positive = Named(new QCheckBox(tr("Force Waves to Positive values"), wave), 1141);
    m_invert = Named(new QCheckBox(tr("Invert Waves"), wave), 1142);
    waveGrid->addWidget(m_positive, 4, 0, 1, 2);
    waveGrid->addWidget(m_invert, 5, 0, 1, 2);
    auto* sumWave = Named(NewCutButton(wave, 2404, tr("Sum the specified wave shaped Polyline")), 2404);
    waveGrid->addWidget(sumWave, 6, 0, 1, 2);
    column->addWidget(wave);

    auto* buttons = new QGridLayout;
    m_undo = Named(NewCutButton(this, 1449, tr("Undo")), 1449);
    m_redo = Named(NewCutButton(this, 1026, tr("Redo")), 1026);
    auto* ok = Named(new QPushButton(tr("OK"), this), 1);
    ok->setDefault(true);
    auto* cancel = Named(NewCutButton(this, 2, tr("Cancel")), 2);
    auto* help = Named(NewCutButton(this, 9, tr("&Help")), 9);
    buttons->addWidget(m_undo, 0, 0);
    buttons->addWidget(m_redo, 0, 1);
    buttons->addWidget(ok, 1, 0);
    buttons->addWidget(cancel, 1, 1);
    buttons->addWidget(help, 2, 0);
    column->addLayout(buttons);
    column->addStretch(1);

    m_preview = NewCutPreview(this);
    m_preview->snapToVertices = 0;
    m_preview->drawing = m_drawing.get();
    top->addWidget(m_preview, 1);

    // The fields are read first because WriteControls rewrites them all from the session. Without
    // that, wave settings typed but not yet summed would be lost on a reset of the range.
    connect(reset, &QPushButton::clicked, this, [this] {
        ReadControls();
        m_session->ResetRange();
        WriteControls();
    });
    connect(fromFile, &QPushButton::clicked, this, &CDialSumPolylines::OnSumFromFile);
    connect(draw, &QPushButton::clicked, this, &CDialSumPolylines::OnDraw);
    connect(sumWave, &QPushButton::clicked, this, &CDialSumPolylines::OnSumWave);
    connect(m_undo, &QPushButton::clicked, this, [this] { OnUndoRedo(false); });
    connect(m_redo, &QPushButton::clicked, this, [this] { OnUndoRedo(true); });
    // This also fires while OnInitDialog fills the list. UpdateButtons only derives widget states
    // from the shape and the session, so running it repeatedly changes nothing else.
    connect(m_shape, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    // OK needs no final reading of the fields: a sum has already changed the session's curve, and
    // settings that were typed but not summed do not affect it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CDialSumPolylines::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

// The preview is a child widget and is deleted by Qt after m_drawing has gone, so its pointer to
// the drawing is cleared first.
CDialSumPolylines::~CDialSumPolylines()
{
    if (m_preview)
        m_preview->drawing = nullptr;
}

void CDialSumPolylines::SetCurve(const CCurve& curve)
{
    m_session->Start(curve);
}

CCurve& CDialSumPolylines::Curve()
{
    return m_session->Curve();
}

void CDialSumPolylines::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    m_shape->clear();
    // The shape texts have to carry consecutive numbers starting at kShapeSinusoidal. Their order
    // must also match WaveShape, because ReadControls casts the list index to it and WriteControls
    // casts back.
    for (int i = 0; i < kShapeCount; ++i)
        m_shape->addItem(QString::fromStdString(TwistRotText(twistrot_msg::kShapeSinusoidal + i)));
    // The range is set in the session before WriteControls, which copies the session's values into
    // the still empty fields.
    m_session->ResetRange();
    WriteControls();
    RedrawPreview(true);
    UpdateButtons();
}

// Passes the fields to the session and then writes back what the session holds, so that a value it
// adjusted would show up in its field. The sums, undo and redo depend on this call to bring typed
// values into the session.
void CDialSumPolylines::ReadControls()
{
    m_session->SetRange({m_bottom->GetValue(), m_top->GetValue()});
    WaveSettings w;
    // With nothing chosen the index is -1, which max turns into 0, the first shape.
    w.shape = static_cast<WaveShape>(std::max(m_shape->currentIndex(), 0));
    w.forcePositive = m_positive->isChecked();
    w.invert = m_invert->isChecked();
    w.halfWaves = m_halfWaves->GetValue();
    w.heightFactor = m_factor->GetValue();
    w.facets = m_facets->GetValue();
    m_session->SetWave(w);
    WriteControls();
}

void CDialSumPolylines::WriteControls()
{
    // These are references into the session, not copies. Setting the shape below may signal
    // UpdateButtons, which does not change the session, so the values stay the same while the
    // fields are written.
    const SumRange& r = m_session->Range();
    const WaveSettings& w = m_session->Wave();
    m_bottom->SetValue(r.bottom);
    m_top->SetValue(r.top);
    m_halfWaves->SetValue(w.halfWaves);
    m_factor->SetValue(w.heightFactor, 2);
    m_facets->SetValue(w.facets);
    m_shape->setCurrentIndex(static_cast<int>(w.shape));
    m_positive->setChecked(w.forcePositive);
    m_invert->setChecked(w.invert);
}

// The facet count and its label are shown for the multi-faceted shape alone; for other shapes the
// field is hidden but ReadControls still reads it.
void CDialSumPolylines::UpdateButtons()
{
    const bool faceted = m_shape->currentIndex() == static_cast<int>(WaveShape::MultiFaceted);
    m_facetsLabel->setVisible(faceted);
    m_facets->setVisible(faceted);
    m_undo->setEnabled(m_session->CanUndo());
    m_redo->setEnabled(m_session->CanRedo());
}

// Replaces the preview's content with a fresh copy of the session's curve, so the drawing does not
// share the curve being edited. The extents are recalculated before the zoom that fits them, and
// the cached picture is dropped before painting.
void CDialSumPolylines::RedrawPreview(bool zoom)
{
    CQVKCurves& curves = *m_drawing->GetCurves();
    curves.RemoveAllCurves();
    curves.InsertCurveCopy(&m_session->Curve(), nullptr, CQVKCurves::kCurrentLayer);
    curves.RecalcExtents(false);
    m_preview->InvalidateCache();
    if (zoom)
        m_preview->ZoomExtents();
    else
        m_preview->Redraw();
}

// When the session reports no change, the fields and the picture are left alone and just the
// button states are refreshed.
void CDialSumPolylines::AfterSum(bool changed)
{
    if (changed) {
        ReadControls();
        RedrawPreview(true);
    }
    UpdateButtons();
}

// The range is checked before a file is asked for, so a refused range does not cost the user a
// file choice. An import result of 0 ends the action with the curve unchanged.
void CDialSumPolylines::OnSumFromFile()
{
    ReadControls();
    if (!m_session->CheckRange())
        return;
    CPolylineImporter importer;
    if (importer.ImportFromFile(true, false) == 0)
        return;
    WaitCursorScope wait;
    AfterSum(m_session->Sum(importer.Result()));
}

// The drawing starts from a copy, so colouring it does not touch the session's own starting curve.
// Afterwards this dialog is brought to the front again, before a failed drawing is reported, and
// only a successful one is summed.
void CDialSumPolylines::OnDraw()
{
    ReadControls();
    if (!m_session->CheckRange())
        return;
    CCurve start;
    start.Copy(m_session->DrawingStart());
    start.SetColor(1);
    CCurve drawn;
    const bool ok = DrawGeneratorCurvePort()(this, start, false, drawn);
    activateWindow();
    raise();
    if (!ok) {
        ReportTwistRot(twistrot_msg::kNoValidElement, MessageType::Information);
        return;
    }
    WaitCursorScope wait;
    AfterSum(m_session->Sum(drawn));
}

// SumWave takes no arguments: it works on the wave settings that ReadControls has just stored in
// the session.
void CDialSumPolylines::OnSumWave()
{
    ReadControls();
    if (!m_session->CheckRange())
        return;
    WaitCursorScope wait;
    AfterSum(m_session->SumWave());
}

// If there is no step to take, nothing is refreshed. After a step the range and wave settings are
// taken from the fields, so what the user has typed there stays while the curve goes back or
// forward.
void CDialSumPolylines::OnUndoRedo(bool redo)
{
    WaitCursorScope wait;
    if (!(redo ? m_session->Redo() : m_session->Undo()))
        return;
    ReadControls();
    RedrawPreview(true);
    UpdateButtons();
}

// The session decides whether the dialog may close; when ConfirmCancel returns false it stays open
// with its sums intact.
void CDialSumPolylines::reject()
{
    if (m_session->ConfirmCancel())
        QDialog::reject();
}

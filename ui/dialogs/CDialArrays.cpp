// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "core/geometry/CViewMapping.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CDrawContext.h"

#include "ui/dialogs/CDialArrays.h"

#include "platform/base/Reporter.h"
#include "platform/qt/QPainterDevice.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Runs two modal forms that edit an array record owned by the caller. Each constructor builds its
// edits, hands them to Finish for the common buttons, and then fills them from the record; closing
// through a pick button, Preview or OK copies the edits back first. The sample picture takes
// another path: it reads the edits directly at every repaint and leaves the record alone. Angles
// are radians in the record and degrees in the edits, so each crossing between the two converts
// them.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int kPointDecimals = 3;
constexpr int kAngleDecimals = 2;
constexpr double kPictureGrowPercent = 20.0;
constexpr int kSampleColour = 252;
constexpr int kSourceColour = 5;
constexpr int kReferenceColour = 1;
// The picture shows at most this many rows, columns or polar items: it is a
// sketch of the layout, and a huge array would stall every repaint.
constexpr int kPictureMostItems = 40;

// The order is fixed: the position in this list is the combo box index, which is cast to
// PolarArrayMethod and compared with 0, 1 and 2 in ApplyMethod.
constexpr const char* kMethodNames[] = {
    "Total number of items and angle to fill",
    "Total number of items and angle between items",
    "Angle to fill and angle between items",
};

// Only the two offsets have a message number of their own; a refusal about another field is
// reported with 0.
int MessageIdOf(ArrayField field)
{
    switch (field) {
    case ArrayField::RowOffset: return 63567;
    case ArrayField::ColumnOffset: return 63568;
    default: return 0;
    }
}

// The returned reference is to the curve the collection has just made, so a caller can go on
// setting its state.
CCurve& AddLine(CQVKCurves& curves, double x1, double y1, double x2, double y2, int colour)
{
    CCurve* c = curves.AddNewCurve(nullptr);
    c->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
    c->SetColor(colour);
    return *c;
}

// The first point is added again at the end to close the outline, so four corners become five
// points. The list must not be empty, because its first point is read before the loop.
CCurve& AddClosedPolyline(CQVKCurves& curves, std::initializer_list<CPoint2D> points, int colour)
{
    CCurve* c = curves.AddNewCurve(nullptr);
    c->BeginPolyline(points.begin()->x, points.begin()->y);
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        c->AddPoint(p->x, p->y);
    c->AddPoint(points.begin()->x, points.begin()->y);
    c->SetColor(colour);
    return *c;
}

}  // namespace

// --- picture -------------------------------------------------------------------------------------

CArrayPreviewPicture::CArrayPreviewPicture(Builder builder, QWidget* parent)
    : QWidget(parent), m_builder(std::move(builder))
{
    setObjectName("ArrayPreview");
    setMinimumSize(160, 160);
}

void CArrayPreviewPicture::paintEvent(QPaintEvent*)
{
    // A widget squeezed to zero width or height still gets an image of at least one pixel each
    // way.
    const int w = std::max(1, width()), h = std::max(1, height());
    CQImageDevice device(w, h);
    device.FillSolidRect(DeviceRect{0, 0, w, h}, DeviceRgb(255, 255, 255));
    // The sample is built anew for each paint, so a plain update() is enough to show changed
    // edits. The builder therefore has to be callable whenever the widget can be painted.
    CQVKCurves curves;
    m_builder(curves);
    if (curves.GetSize() > 0) {
        // The extents are recalculated before they are read, since the curves were added only a
        // moment ago.
        curves.RecalcExtents(false);
        CRect2D box = curves.GetExtentsRect();
        // Growing the box before fitting keeps the outermost curves off the edges of the picture.
        box.InflatePercent(kPictureGrowPercent);
        CViewMapping mapping;
        mapping.FitRect(CDeviceRect{0, 0, w, h}, box, true);
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.backgroundColor = DeviceRgb(255, 255, 255);
        dc.UpdateContrastColors();
        if (dc.Begin()) {
            curves.DrawAll(dc);
            dc.End();
        }
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), device.Image());
}

// --- both dialogs --------------------------------------------------------------------------------

CDialArrayBase::CDialArrayBase(int templateId, QWidget* parent) : CContextDialog(templateId, parent) {}

// Gives null when the id belongs to no control or to one that is not a push button.
QPushButton* CDialArrayBase::Button(int id) const
{
    return qobject_cast<QPushButton*>(Item(id));
}

QPushButton* CDialArrayBase::AddPickButton(int id, const char* tip, ArrayDialogAnswer answer)
{
    auto* button = new QPushButton(QStringLiteral("x"), this);
    button->setToolTip(QString::fromUtf8(tip));
    button->setMaximumWidth(28);
    SetControlId(button, id);
    connect(button, &QPushButton::clicked, this, [this, answer] {
        // Reading comes before closing because the command reopens the dialog on the same record,
        // and values typed so far would otherwise be lost. They are not checked here, so a
        // half-filled form can still be left to pick a point.
        ReadControls();
        CloseWith(answer);
    });
    return button;
}

// Must run from the derived constructor's body, once: SelectedCount is pure virtual in this class
// and needs the derived job reference, and the outer layout is installed on the dialog here.
void CDialArrayBase::Finish(QLayout* fields, CArrayPreviewPicture* picture)
{
    m_selected = new QLabel(QString("Selected %1 objects").arg(SelectedCount()), this);
    SetControlId(m_selected, 1916);
    auto* select = new QPushButton(QStringLiteral("Select objects"), this);
    select->setToolTip(QStringLiteral("Selects objects"));
    SetControlId(select, kSelectObjectsId);
    // The typed values are not read: the dialog shows the record again when it reopens.
    connect(select, &QPushButton::clicked, this, [this] { CloseWith(ArrayDialogAnswer::SelectObjects); });
    m_preview = new QPushButton(QStringLiteral("Preview"), this);
    SetControlId(m_preview, kPreviewId);
    connect(m_preview, &QPushButton::clicked, this, [this] { CheckAndClose(ArrayDialogAnswer::Preview); });
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    // The default button also answers the Enter key, so Enter goes through the same check as a
    // click on OK.
    m_ok->setDefault(true);
    SetControlId(m_ok, 1);
    connect(m_ok, &QPushButton::clicked, this, [this] { CheckAndClose(ArrayDialogAnswer::Ok); });
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    // reject() does not touch m_answer, which still holds its initial Cancel because CloseWith is
    // the only place that sets it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing selected: nothing to array or to show.
    m_ok->setEnabled(SelectedCount() > 0);
    m_preview->setEnabled(SelectedCount() > 0);

    auto* top = new QHBoxLayout;
    top->addWidget(select);
    top->addWidget(m_selected);
    top->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(fields);
    SetControlId(picture, 1789);
    // The stretch factor of 1 gives the extra width of a resized dialog to the picture rather than
    // to the edits.
    middle->addWidget(picture, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle);
    all->addLayout(buttons);
}

void CDialArrayBase::CloseWith(ArrayDialogAnswer answer)
{
    // The answer is stored before accept() ends the dialog, so it is already in place for whoever
    // is told of the closing.
    m_answer = answer;
    accept();
}

// The common path of OK and Preview: edits to record, check of the record, record back to edits.
// The dialog closes only when the check returns no problem; otherwise it stays open with the
// record already holding the values just read.
void CDialArrayBase::CheckAndClose(ArrayDialogAnswer answer)
{
    ReadControls();
    if (const std::optional<ArrayProblem> problem = Check()) {
        // The corrected values show, and the edit to change takes the focus.
        WriteControls();
        GetReporter().ShowMessage(MessageIdOf(problem->field), problem->message, MessageType::Warning);
        // FieldEdit returns null for a field without an edit of its own, and then the focus stays
        // where it is.
        if (QWidget* edit = FieldEdit(problem->field)) {
            edit->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(edit))
                line->selectAll();
        }
        return;
    }
    // The edits are rewritten on success too, so they agree with whatever the check left in the
    // record.
    WriteControls();
    CloseWith(answer);
}

// --- grid ----------------------------------------------------------------------------------------

CDialGridArray::CDialGridArray(GridArrayJob& job, QWidget* parent) : CDialArrayBase(kTemplateId, parent), m_job(job)
{
    // The job is held by reference, so the caller's record must outlive the dialog.
    setObjectName("GridArrayDialog");
    setWindowTitle(QStringLiteral("Grid Array"));
    m_rows = new CEditInt(this);
    m_columns = new CEditInt(this);
    m_rowOffset = new CEditReal(this);
    m_columnOffset = new CEditReal(this);
    m_rowAngle = new CEditReal(this);
    m_columnAngle = new CEditReal(this);
    // The three arrays run in parallel: entry i gives the id, the edit and the label of grid row
    // i. A new field needs an entry in each, in the same position, and the loop bound and the
    // button rows below must follow.
    const int ids[] = {1917, 1918, 1919, 1920, 1921, 1926};
    QWidget* edits[] = {m_rows, m_columns, m_rowOffset, m_columnOffset, m_rowAngle, m_columnAngle};
    const char* labels[] = {"Rows :", "Columns :", "Row offset :", "Column offset :", "Row angle :", "Column angle :"};
    auto* fields = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        SetControlId(edits[i], ids[i]);
        fields->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i, 0);
        fields->addWidget(edits[i], i, 1);
    }
    fields->addWidget(AddPickButton(1923, "Pick row offset", ArrayDialogAnswer::PickRowOffset), 2, 2);
    fields->addWidget(AddPickButton(1922, "Pick column offset", ArrayDialogAnswer::PickColumnOffset), 3, 2);
    // This button sets both offsets, so it spans rows 2 and 3 beside the two single pick buttons.
    // The same-angle button does likewise for rows 4 and 5.
    fields->addWidget(AddPickButton(1925, "Pick both offset", ArrayDialogAnswer::PickUnitCell), 2, 3, 2, 1);
    fields->addWidget(AddPickButton(1924, "Pick row angle", ArrayDialogAnswer::PickRowAngle), 4, 2);
    fields->addWidget(AddPickButton(1927, "Pick column angle", ArrayDialogAnswer::PickColumnAngle), 5, 2);
    fields->addWidget(AddPickButton(1928, "Pick same angle for rows and columns", ArrayDialogAnswer::PickSameAngle), 4,
                      3, 2, 1);
    auto* picture = new CArrayPreviewPicture([this](CQVKCurves& c) { BuildSample(c); }, this);
    Finish(fields, picture);
    WriteControls();
    // Connected after WriteControls, so filling the edits for the first time requests no repaints.
    // The signal's text is dropped by choosing the update() overload without arguments.
    for (QWidget* e : edits)
        connect(qobject_cast<QLineEdit*>(e), &QLineEdit::textChanged, picture, qOverload<>(&QWidget::update));
}

void CDialGridArray::ReadControls()
{
    m_job.rows = m_rows->GetValue();
    m_job.columns = m_columns->GetValue();
    m_job.rowOffset = m_rowOffset->GetValue();
    m_job.columnOffset = m_columnOffset->GetValue();
    // A typed 90 is stored as about 1.5708.
    m_job.rowAngle = m_rowAngle->GetValue() * kDegreesToRadians;
    m_job.columnAngle = m_columnAngle->GetValue() * kDegreesToRadians;
}

void CDialGridArray::WriteControls()
{
    m_rows->SetValue(m_job.rows);
    m_columns->SetValue(m_job.columns);
    m_rowOffset->SetValue(m_job.rowOffset, kPointDecimals);
    m_columnOffset->SetValue(m_job.columnOffset, kPointDecimals);
    // The inverse of the conversion in ReadControls: a stored 0.5 is passed on as about 28.648
    // degrees, to be shown with two decimals.
    m_rowAngle->SetValue(m_job.rowAngle * kRadiansToDegrees, kAngleDecimals);
    m_columnAngle->SetValue(m_job.columnAngle * kRadiansToDegrees, kAngleDecimals);
}

std::optional<ArrayProblem> CDialGridArray::Check()
{
    // Works on the record and not on the edits, so ReadControls has to run first. The model's
    // length tolerance is passed along as the measure for lengths.
    return CheckGridArray(m_job, ModelLengthTolerance());
}

// The angles have no case here, so a problem naming another field leaves the focus alone.
QWidget* CDialGridArray::FieldEdit(ArrayField field) const
{
    switch (field) {
    case ArrayField::Rows: return m_rows;
    case ArrayField::Columns: return m_columns;
    case ArrayField::RowOffset: return m_rowOffset;
    case ArrayField::ColumnOffset: return m_columnOffset;
    default: return nullptr;
    }
}

// Two reference lines along the axes, and a square at the origin arrayed
// with the typed values; the square the copies come from stands out.
void CDialGridArray::BuildSample(CQVKCurves& curves)
{
    // The order of adding matters: the two lines get indexes 0 and 1 and the square index 2, and
    // the end of this method addresses them by those numbers.
    AddLine(curves, 0, 0, 0, 10, kReferenceColour);
    AddLine(curves, 0, 0, 10, 0, kReferenceColour);
    const double rowOffset = m_rowOffset->GetValue(), columnOffset = m_columnOffset->GetValue();
    // Offsets of 20 and 30 give a side of 0.5 * 20 + 1 = 11, which leaves gaps between the copies.
    // Negative offsets count by their size, and a zero offset still gives a visible square of side
    // 1.
    const double side = 0.5 * std::min(std::fabs(rowOffset), std::fabs(columnOffset)) + 1.0;
    // The square is selected and the reference lines are not, which marks it as the figure to be
    // arrayed.
    AddClosedPolyline(curves, {{0, 0}, {side, 0}, {side, side}, {0, side}}, kSampleColour).SetSelected(true, 0);
    // An empty or negative count is drawn as 1 and a count of 500 as 40. The limit holds for rows
    // and columns separately, so the sketch can reach 40 * 40 = 1600 squares.
    const int rows = std::clamp(m_rows->GetValue(), 1, kPictureMostItems);
    const int columns = std::clamp(m_columns->GetValue(), 1, kPictureMostItems);
    // Mind the argument order: counts and offsets go column first, but the angles go row first.
    curves.ArrayRectangular(columns, rows, columnOffset, rowOffset, m_rowAngle->GetValue() * kDegreesToRadians,
                            m_columnAngle->GetValue() * kDegreesToRadians);
    // Clears the selection left from arraying, after which the two reference lines alone are
    // selected again.
    curves.SelectAll(false, 0);
    curves.GetAt(0)->SetSelected(true, 0);
    curves.GetAt(1)->SetSelected(true, 0);
    curves.GetAt(2)->SetColor(kSourceColour);
}

// --- polar ---------------------------------------------------------------------------------------

CDialPolarArray::CDialPolarArray(PolarArrayJob& job, QWidget* parent) : CDialArrayBase(kTemplateId, parent), m_job(job)
{
    setObjectName("PolarArrayDialog");
    setWindowTitle(QStringLiteral("Polar Array"));
    // Index 0 is the X edit and index 1 the Y edit of each point, here and in CentreEdit and
    // BaseEdit.
    for (int axis = 0; axis < 2; ++axis) {
        m_centre[axis] = new CEditReal(this);
        m_base[axis] = new CEditReal(this);
    }
    // Control ids are unique within one dialog only: 1924 and 1925 are edits here but pick buttons
    // in the grid dialog.
    SetControlId(m_centre[0], 1924);
    SetControlId(m_centre[1], 1925);
    SetControlId(m_base[0], 1933);
    SetControlId(m_base[1], 1934);
    m_method = new QComboBox(this);
    SetControlId(m_method, 1927);
    for (const char* name : kMethodNames)
        m_method->addItem(QString::fromUtf8(name));
    m_items = new CEditInt(this);
    SetControlId(m_items, 1928);
    m_fillAngle = new CEditReal(this);
    SetControlId(m_fillAngle, 1929);
    m_stepAngle = new CEditReal(this);
    SetControlId(m_stepAngle, 1931);
    m_rotate = new QCheckBox(QStringLiteral("Rotate items as copied :"), this);
    SetControlId(m_rotate, 1209);

    auto* fields = new QGridLayout;
    // The next free layout row. The lambda below captures it by reference and advances it, and
    // later rows advance it in their last addWidget call, so the statements must keep their order.
    int row = 0;
    const auto pointRow = [&](const char* label, CEditReal* const* edits, QPushButton* pick) {
        fields->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        fields->addWidget(new QLabel(QStringLiteral("X :"), this), row, 1);
        fields->addWidget(edits[0], row, 2);
        fields->addWidget(new QLabel(QStringLiteral("Y :"), this), row, 3);
        fields->addWidget(edits[1], row, 4);
        fields->addWidget(pick, row, 5);
        ++row;
    };
    pointRow("Center point :", m_centre, AddPickButton(1926, "Pick central point", ArrayDialogAnswer::PickCentre));
    pointRow("Base point :", m_base,
             AddPickButton(1935, "Pick base point for selected objects", ArrayDialogAnswer::PickBasePoint));
    fields->addWidget(new QLabel(QStringLiteral("Method :"), this), row, 0);
    fields->addWidget(m_method, row++, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("Total number of items :"), this), row, 0);
    fields->addWidget(m_items, row++, 1, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("Angle to fill :"), this), row, 0);
    // The row is not advanced yet, because the pick button in the next statement shares it: the
    // edit spans columns 1 to 4 and the button takes column 5.
    fields->addWidget(m_fillAngle, row, 1, 1, 4);
    fields->addWidget(AddPickButton(1930, "Pick filling agle", ArrayDialogAnswer::PickFillAngle), row++, 5);
    fields->addWidget(new QLabel(QStringLiteral("Angle between items :"), this), row, 0);
    fields->addWidget(m_stepAngle, row, 1, 1, 4);
    fields->addWidget(AddPickButton(1932, "Pick angle between objects", ArrayDialogAnswer::PickStepAngle), row++, 5);
    fields->addWidget(m_rotate, row++, 0, 1, 6);

    auto* picture = new CArrayPreviewPicture([this](CQVKCurves& c) { BuildSample(c); }, this);
    Finish(fields, picture);
    WriteControls();
    // Needed explicitly: the combo box is not connected yet, and a record with the first method
    // would not change its index anyway.
    ApplyMethod();
    // The centre and base edits are left out, since the sample turns about a fixed centre and does
    // not depend on them.
    for (CEditReal* e : {m_fillAngle, m_stepAngle})
        connect(e, &QLineEdit::textChanged, picture, qOverload<>(&QWidget::update));
    connect(m_items, &QLineEdit::textChanged, picture, qOverload<>(&QWidget::update));
    connect(m_rotate, &QCheckBox::toggled, picture, qOverload<>(&QWidget::update));
    connect(m_method, &QComboBox::currentIndexChanged, this, [this, picture] {
        ApplyMethod();
        picture->update();
    });
}

// Two of the three values determine the array: index 0 takes items and fill angle, 1 takes items
// and step angle, 2 takes both angles. A disabled edit keeps its value, and ReadControls still
// stores it. With no method chosen, index -1, all three are disabled.
void CDialPolarArray::ApplyMethod()
{
    const int method = m_method->currentIndex();
    m_items->setEnabled(method == 0 || method == 1);
    m_fillAngle->setEnabled(method == 0 || method == 2);
    m_stepAngle->setEnabled(method == 1 || method == 2);
}

void CDialPolarArray::ReadControls()
{
    m_job.centre = CPoint2D(m_centre[0]->GetValue(), m_centre[1]->GetValue());
    m_job.basePoint = CPoint2D(m_base[0]->GetValue(), m_base[1]->GetValue());
    // A combo box without a choice reports -1, which is stored as the first method so that the
    // cast stays within the list.
    m_job.method = static_cast<PolarArrayMethod>(std::max(0, m_method->currentIndex()));
    m_job.items = m_items->GetValue();
    m_job.fillAngle = m_fillAngle->GetValue() * kDegreesToRadians;
    m_job.stepAngle = m_stepAngle->GetValue() * kDegreesToRadians;
    m_job.rotateItems = m_rotate->isChecked();
}

void CDialPolarArray::WriteControls()
{
    for (int axis = 0; axis < 2; ++axis) {
        m_centre[axis]->SetValue(axis == 0 ? m_job.centre.x : m_job.centre.y, kPointDecimals);
        m_base[axis]->SetValue(axis == 0 ? m_job.basePoint.x : m_job.basePoint.y, kPointDecimals);
    }
    // Once the dialog is built, a changed index also runs ApplyMethod through the connected
    // signal.
    m_method->setCurrentIndex(static_cast<int>(m_job.method));
    m_items->SetValue(m_job.items);
    m_fillAngle->SetValue(m_job.fillAngle * kRadiansToDegrees, kAngleDecimals);
    m_stepAngle->SetValue(m_job.stepAngle * kRadiansToDegrees, kAngleDecimals);
    m_rotate->setChecked(m_job.rotateItems);
}

std::optional<ArrayProblem> CDialPolarArray::Check()
{
    // Like the grid check it judges the record, so the edits must have been read before.
    return CheckPolarArray(m_job);
}

// The centre, base point and method have no case, so a problem naming one of them would move no
// focus.
QWidget* CDialPolarArray::FieldEdit(ArrayField field) const
{
    switch (field) {
    case ArrayField::Items: return m_items;
    case ArrayField::FillAngle: return m_fillAngle;
    case ArrayField::StepAngle: return m_stepAngle;
    default: return nullptr;
    }
}

// A small arrow right of a fixed centre, arrayed with the typed values.
void CDialPolarArray::BuildSample(CQVKCurves& curves)
{
    // The arrow reaches from x = 8 to 12.5 and points away from the centre at the origin, so
    // turned and unturned copies are easy to tell apart.
    AddClosedPolyline(curves, {{8, -1}, {12, -1}, {12.5, 0}, {12, 1}, {8, 1}}, kSampleColour).SetSelected(true, 0);
    // A separate record is filled from the edits, so drawing the sketch never changes the one the
    // command will use.
    PolarArrayJob sample;
    sample.method = static_cast<PolarArrayMethod>(std::max(0, m_method->currentIndex()));
    // A typed -6 is drawn as 6 items, and 500 as 40.
    sample.items = std::min(std::abs(m_items->GetValue()), kPictureMostItems);
    sample.fillAngle = m_fillAngle->GetValue() * kDegreesToRadians;
    sample.stepAngle = m_stepAngle->GetValue() * kDegreesToRadians;
    // The sample consists of one figure, however many objects are selected in the drawing.
    sample.selectedCount = 1;
    // The capped item count is not enough, because the third method derives its count from the
    // angles: filling 360 degrees in steps of 1 would give hundreds of items. Such a sample, or
    // one the check refuses, shows the single arrow without an array and without a message, as the
    // user may still be typing.
    if (sample.ItemCount() <= kPictureMostItems && !CheckPolarArray(sample))
        curves.ArrayPolar(CPoint2D(0, 0), m_rotate->isChecked(), 10, 0, static_cast<int>(sample.method), sample.items,
                          sample.fillAngle, sample.stepAngle);
    curves.SelectAll(false, 0);
    // The index is kept within the collection: two curves give index 1, three or more give 2. An
    // arrow on its own keeps its sample colour.
    if (curves.GetSize() > 1)
        curves.GetAt(std::min(2, curves.GetSize() - 1))->SetColor(kSourceColour);
}

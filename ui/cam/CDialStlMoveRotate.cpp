/*
 * Moves or rotates an STL part in steps, through two small dialogs that share one base. The base
 * builds the common controls from a table of ids and texts, while the derived classes supply the
 * step edit, its starting value and what an arrow press does. An arrow press reads the step edit,
 * combines it with the arrow's factor and the chosen radio button, and passes them to m_steps. The
 * derived constructors must call Build, because it needs their step edit. An owner has to be
 * attached before initialisation, or the step keeps no starting value.
 */
#include "ui/cam/CDialStlMoveRotate.h"

#include "core/settings/CUnitOfMeasure.h"

#include "ui/cam/CutDialogParts.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The arrow buttons' texts, in the order of StlPlacementSteps::kFactors.
const char* const kArrowTexts[6] = {"<<<", "<<", "<", ">", ">>", ">>>"};
constexpr int kOrthogonalId = 1458;
constexpr int kUnitId = 1643;
// The starting steps: 1 mm, 0.5 degrees shown with two decimals.
constexpr double kStartMoveMM = 1.0;
constexpr double kStartRotateDegrees = 0.5;
constexpr int kRotateDecimals = 2;

// The table is a function static, so the reference stays valid for both uses in the constructor:
// the base class argument and the later Build call.
const CDialStlPlacementBase::Layout& MoveLayout()
{
    static const CDialStlPlacementBase::Layout layout{
        CDialStlMove::kTemplateId,
        "Move Stl Part",
        {2446, 2447},
        {"Movel along Y axis, show YZ plan in 3D preview", "Movel Along X axis, show XZ plan in 3D preview"},
        {2448, 2449, 2450, 2451, 2452, 2453},
        CDialStlMove::kStepEditId,
        "Step:"};
    return layout;
}

const CDialStlPlacementBase::Layout& RotateLayout()
{
    static const CDialStlPlacementBase::Layout layout{
        CDialStlRotate::kTemplateId,
        "Rotate Stl Part",
        {2444, 2445},
        {"Rotate around X axis, show YZ plan in 3D preview", "Rotate around Y axis, show XZ plan in 3D preview"},
        {1357, 1358, 1359, 1361, 1362, 1363},
        CDialStlRotate::kStepEditId,
        "Step (degrees):"};
    return layout;
}

}  // namespace

CDialStlPlacementBase::CDialStlPlacementBase(const Layout& layout, QWidget* parent)
    : CContextDialog(layout.templateId, parent)
{
    // The controls come from Build, called by the derived constructors: the
    // step edit is theirs.
    setWindowTitle(tr(layout.title));
}

// The two entries of the radio arrays and the six of the arrow arrays are matched by index, so ids
// and texts must keep the same order. Index 0 of the move table, for example, joins id 2446 with
// the Y axis text.
void CDialStlPlacementBase::Build(const Layout& layout)
{
    auto* column = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < 2; ++i) {
        m_radios[i] = NamedCutControl(new QRadioButton(tr(layout.radioTexts[i]), this), layout.radioIds[i]);
        group->addButton(m_radios[i]);
        column->addWidget(m_radios[i]);
    }
    // One button is checked from the start, and the group keeps them exclusive, so Choice has an
    // answer before the user clicks.
    m_radios[0]->setChecked(true);
    connect(m_radios[0], &QRadioButton::clicked, this, &CDialStlPlacementBase::OnFrontView);
    connect(m_radios[1], &QRadioButton::clicked, this, &CDialStlPlacementBase::OnLeftView);

    auto* arrows = new QHBoxLayout;
    for (std::size_t i = 0; i < 6; ++i) {
        QPushButton* b = NewCutButton(this, layout.arrowIds[i], QString::fromLatin1(kArrowTexts[i]));
        NamedCutControl(b, layout.arrowIds[i]);
        arrows->addWidget(b);
        // The factor is copied into the handler, as the loop variables are gone when the arrow is
        // pressed. Index i ties the arrow's text, id and factor together.
        const double factor = StlPlacementSteps::kFactors[i];
        connect(b, &QPushButton::clicked, this, [this, factor] { Step(factor); });
    }
    column->addLayout(arrows);

    auto* step = new QHBoxLayout;
    step->addWidget(new QLabel(tr(layout.stepLabel), this));
    step->addWidget(StepEdit());
    column->addLayout(step);

    m_orthogonal = NamedCutControl(new QCheckBox(tr("Orthogonal View"), this), kOrthogonalId);
    column->addWidget(m_orthogonal);
    // The clicked signal is not sent by setChecked, so setting the tick from code does not toggle
    // the owner's view again.
    connect(m_orthogonal, &QCheckBox::clicked, this, &CDialStlPlacementBase::OnOrthogonal);

    auto* commands = new QHBoxLayout;
    QPushButton* ok = NamedCutControl(new QPushButton(tr("OK"), this), 1);
    ok->setDefault(true);
    QPushButton* cancel = NamedCutControl(new QPushButton(tr("Cancel"), this), 2);
    QPushButton* help = NamedCutControl(new QPushButton(tr("&Help"), this), 9);
    for (QPushButton* b : {ok, cancel, help}) {
        // Turning this off for Cancel and Help stops them from taking over as the default button
        // when they get the focus.
        b->setAutoDefault(b == ok);
        commands->addWidget(b);
    }
    column->addLayout(commands);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

// Reads only the second button; any other state counts as AcrossY, in line with the first button.
StlPlacementChoice CDialStlPlacementBase::Choice() const
{
    return m_radios[1]->isChecked() ? StlPlacementChoice::AlongX : StlPlacementChoice::AcrossY;
}

void CDialStlPlacementBase::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    // Guards the Owner() use below. Without an owner the steps are not started and the controls
    // stay as Build left them.
    if (!m_steps.HasOwner())
        return;
    m_steps.Start();
    InitStep();
    m_orthogonal->setChecked(Owner()->IsOrthogonal());
}

void CDialStlPlacementBase::OnFrontView()
{
    m_steps.ShowView(StlPlacementChoice::AcrossY);
}

void CDialStlPlacementBase::OnLeftView()
{
    m_steps.ShowView(StlPlacementChoice::AlongX);
}

void CDialStlPlacementBase::OnOrthogonal()
{
    IStlPlacementOwner* owner = Owner();
    if (owner == nullptr)
        return;
    owner->ToggleOrthogonal();
    // The click has already flipped the tick, so it is set again from the owner, whose state
    // decides after the toggle.
    m_orthogonal->setChecked(owner->IsOrthogonal());
}

CDialStlMove::CDialStlMove(QWidget* parent) : CDialStlPlacementBase(MoveLayout(), parent)
{
    Build(MoveLayout());
}

// Returns a row holding the edit and the unit label, while m_step keeps the edit itself for
// InitStep and Step. It runs inside Build, so m_step is set before either of them can be called.
QWidget* CDialStlMove::StepEdit()
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    m_step = NamedCutControl(new CEditLengthPositive(row), kStepEditId);
    line->addWidget(m_step);
    line->addWidget(
        NamedCutControl(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev()), row), kUnitId));
    return row;
}

void CDialStlMove::InitStep()
{
    m_step->SetValue(kStartMoveMM);
}

void CDialStlMove::Step(double factor)
{
    // The edit is read at each press, so a changed step takes effect with the next arrow without
    // any confirmation.
    m_steps.Move(m_step->GetValue(), factor, Choice());
}

CDialStlRotate::CDialStlRotate(QWidget* parent) : CDialStlPlacementBase(RotateLayout(), parent)
{
    Build(RotateLayout());
}

// The edit goes into the layout directly, with no unit label, as the step label already names
// degrees.
QWidget* CDialStlRotate::StepEdit()
{
    m_step = NamedCutControl(new CEditRealPositive(this), kStepEditId);
    return m_step;
}

void CDialStlRotate::InitStep()
{
    m_step->SetValue(kStartRotateDegrees, kRotateDecimals);
}

void CDialStlRotate::Step(double factor)
{
    // The value is passed on in degrees, as typed.
    m_steps.Rotate(m_step->GetValue(), factor, Choice());
}

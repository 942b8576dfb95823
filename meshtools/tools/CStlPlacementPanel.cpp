/*
 * Builds a Qt form for moving, turning and scaling through an IStlPlacing and keeps its edits in
 * step with that object's controls. A button press runs through Act: steps, factors and switches
 * are read into the controls, the placing makes its change, the resulting position and angles are
 * shown, and the owner's callback runs. Angles are degrees in the edits and radians in the
 * controls. The constructor only builds and connects widgets, so the owner has to call ShowPlacing
 * and UpdateButtons before the form shows the placing's state. The placing is held by reference
 * and must outlive the panel.
 */
#include "meshtools/tools/CStlPlacementPanel.h"

#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAngleDecimals = 2;
constexpr int kFactorDecimals = 2;
const char* const kAxisNames[] = {"X", "Y", "Z"};
// In the order of StlStep: the constructor casts a text's index to the step its button makes.
const char* const kStepTexts[] = {"<<<", "<<", "<", ">", ">>", ">>>"};

// Rows are built by index, so 0, 1 and 2 must mean X, Y and Z in StlAxis just as they do in
// kAxisNames.
StlAxis AxisOf(std::size_t i)
{
    return static_cast<StlAxis>(i);
}

QPushButton* IdButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    CContextDialog::SetControlId(button, id);
    // In a dialog, Enter would otherwise press one of these buttons while a number is being typed.
    button->setAutoDefault(false);
    return button;
}

template <class Edit>
Edit* IdEdit(QWidget* parent, int id)
{
    auto* edit = new Edit(parent);
    CContextDialog::SetControlId(edit, id);
    return edit;
}

}  // namespace

// Steps 0 to 2 count on from the row's first id and steps 3 to 5 are shifted up by one, which
// leaves rowId + 3 to RowEditId. In the row starting at 1357, "<" (2) gets 1359, the edit 1360 and
// ">" (3) gets 1361.
int CStlPlacementPanel::RowButtonId(int rowId, StlStep step)
{
    const int n = static_cast<int>(step);
    // The row's step edit takes the number between "<" and ">".
    return rowId + (n < 3 ? n : n + 1);
}

CStlPlacementPanel::CStlPlacementPanel(IStlPlacing& placing, const std::string& unitAbbrev,
                                       std::function<void()> changed, QWidget* parent, const char* resetText)
    : QWidget(parent), m_placing(placing), m_changed(std::move(changed))
{
    const QString unit = QString::fromStdString(unitAbbrev);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* absolute = new QGroupBox(QStringLiteral(" Position and angles: "), this);
    auto* grid = new QGridLayout(absolute);
    for (std::size_t i = 0; i < 3; ++i) {
        const int row = static_cast<int>(i);
        const QString axis = QString::fromLatin1(kAxisNames[i]);
        grid->addWidget(new QLabel(axis + QStringLiteral(":"), absolute), row, 0);
        m_position[i] = IdEdit<CEditLength>(absolute, kPositionEditIds[i]);
        grid->addWidget(m_position[i], row, 1);
        grid->addWidget(new QLabel(unit, absolute), row, 2);
        QPushButton* setPosition = IdButton(absolute, kPositionSetIds[i], QStringLiteral("<-Set"));
        // The edit is read inside the change, before Act writes the controls' position back over
        // it. The index is captured by value because the loop is long over when the button is
        // pressed.
        connect(setPosition, &QPushButton::clicked, this,
                [this, i] { Act([this, i] { m_placing.SetPosition(AxisOf(i), m_position[i]->GetValue()); }); });
        grid->addWidget(setPosition, row, 3);
        grid->addWidget(new QLabel(QStringLiteral("Angle ") + axis + QStringLiteral(":"), absolute), row, 4);
        m_angle[i] = IdEdit<CEditReal>(absolute, kAngleEditIds[i]);
        grid->addWidget(m_angle[i], row, 5);
        QPushButton* setAngle = IdButton(absolute, kAngleSetIds[i], QStringLiteral("<-Set"));
        connect(setAngle, &QPushButton::clicked, this, [this, i] {
            Act([this, i] { m_placing.SetAngle(AxisOf(i), m_angle[i]->GetValue() * kStlRadiansPerDegree); });
        });
        grid->addWidget(setAngle, row, 6);
    }
    QPushButton* reset = IdButton(absolute, kResetId, QString::fromLatin1(resetText));
    connect(reset, &QPushButton::clicked, this, [this] { Act([this] { m_placing.Reset(); }); });
    grid->addWidget(reset, 3, 0, 1, 7);
    layout->addWidget(absolute);

    // Builds both step boxes; turning picks the edit class, the array that keeps the edits and the
    // call made on a press. The lambda captures by reference and may run only inside the
    // constructor, while the button handlers in it copy i, step and turning.
    const auto stepRows = [&](const char* title, const std::array<int, 3>& rowIds, bool turning) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* rows = new QGridLayout(box);
        for (std::size_t i = 0; i < 3; ++i) {
            const int row = static_cast<int>(i);
            rows->addWidget(new QLabel(QString::fromLatin1(kAxisNames[i]), box), row, 0);
            for (int s = 0; s < 6; ++s) {
                const StlStep step = static_cast<StlStep>(s);
                QPushButton* button = IdButton(box, RowButtonId(rowIds[i], step), QString::fromLatin1(kStepTexts[s]));
                button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("<<<<<")));
                connect(button, &QPushButton::clicked, this, [this, i, step, turning] {
                    Act([this, i, step, turning] {
                        if (turning)
                            m_placing.TurnBy(AxisOf(i), step);
                        else
                            m_placing.MoveBy(AxisOf(i), step);
                    });
                });
                // The buttons take columns 1 to 3 and 5 to 7, so that the step edit fits into
                // column 4 between "<" and ">".
                rows->addWidget(button, row, s < 3 ? s + 1 : s + 2);
            }
            QWidget* edit = nullptr;
            if (turning)
                edit = m_turnStep[i] = IdEdit<CEditReal>(box, RowEditId(rowIds[i]));
            else
                edit = m_moveStep[i] = IdEdit<CEditLength>(box, RowEditId(rowIds[i]));
            rows->addWidget(edit, row, 4);
        }
        return box;
    };
    layout->addWidget(stepRows(" Move by steps: ", kMoveRowIds, false));
    layout->addWidget(stepRows(" Rotate by steps (degrees): ", kTurnRowIds, true));
    m_moveBefore = new QCheckBox(QStringLiteral("Apply before other rotations"), this);
    CContextDialog::SetControlId(m_moveBefore, kMoveBeforeId);
    layout->addWidget(m_moveBefore);

    auto* scaling = new QGroupBox(QStringLiteral(" Scale: "), this);
    auto* scaleGrid = new QGridLayout(scaling);
    for (std::size_t i = 0; i < 3; ++i) {
        // Three columns for each axis: label, edit and button. X takes 0 to 2, Y 3 to 5 and Z 6 to
        // 8, and the two switches below share these nine columns as 4 and 5.
        const int column = static_cast<int>(i) * 3;
        scaleGrid->addWidget(new QLabel(QString::fromLatin1(kAxisNames[i]), scaling), 0, column);
        m_scale[i] = IdEdit<CEditReal>(scaling, kScaleEditIds[i]);
        scaleGrid->addWidget(m_scale[i], 0, column + 1);
        QPushButton* set = IdButton(scaling, kScaleSetIds[i], QStringLiteral("<-Set"));
        // No factor is passed on: the ReadControls in Act has just put it into the controls.
        connect(set, &QPushButton::clicked, this, [this, i] { Act([this, i] { m_placing.ScaleBy(AxisOf(i)); }); });
        scaleGrid->addWidget(set, 0, column + 2);
    }
    m_uniform = new QCheckBox(QStringLiteral("Uniform scaling"), scaling);
    CContextDialog::SetControlId(m_uniform, kUniformId);
    // The signal clicked comes from the user only. With toggled, the setChecked in ShowPlacing
    // would run ReadControls before the other two switches are shown, and their old states would
    // overwrite the controls.
    connect(m_uniform, &QCheckBox::clicked, this, [this] {
        ReadControls();
        UpdateButtons();
        MirrorUniformScale();
    });
    connect(m_scale[0], &QLineEdit::textEdited, this, [this] { MirrorUniformScale(); });
    scaleGrid->addWidget(m_uniform, 1, 0, 1, 4);
    m_scaleBefore = new QCheckBox(QStringLiteral("Apply before rotations"), scaling);
    CContextDialog::SetControlId(m_scaleBefore, kScaleBeforeId);
    scaleGrid->addWidget(m_scaleBefore, 1, 4, 1, 5);
    layout->addWidget(scaling);

    auto* history = new QHBoxLayout;
    m_undo = IdButton(this, kUndoId, QStringLiteral("Undo"));
    m_redo = IdButton(this, kRedoId, QStringLiteral("Redo"));
    connect(m_undo, &QPushButton::clicked, this, [this] { Act([this] { m_placing.Undo(); }); });
    connect(m_redo, &QPushButton::clicked, this, [this] { Act([this] { m_placing.Redo(); }); });
    history->addWidget(m_undo);
    history->addWidget(m_redo);
    layout->addLayout(history);
}

// Fills the edits from the controls, angles and turn steps converted to degrees. It doesn't touch
// the enabled states, which are left to UpdateButtons.
void CStlPlacementPanel::ShowPlacing()
{
    const StlPlacementControls& c = m_placing.Controls();
    for (std::size_t i = 0; i < 3; ++i) {
        m_position[i]->SetValue(c.position[i]);
        m_angle[i]->SetValue(c.angles[i] * kStlDegreesPerRadian, kAngleDecimals);
        m_moveStep[i]->SetValue(c.moveStep[i]);
        m_turnStep[i]->SetValue(c.rotationStep[i] * kStlDegreesPerRadian, kAngleDecimals);
        m_scale[i]->SetValue(c.scale[i], kFactorDecimals);
    }
    m_uniform->setChecked(c.uniformScaling);
    m_scaleBefore->setChecked(c.scaleBeforeRotations);
    m_moveBefore->setChecked(c.applyBeforeRotations);
    // Comes last because it needs the switch and the X factor in place; with uniform scaling on, Y
    // and Z then show the X factor whatever the controls hold for them.
    MirrorUniformScale();
}

// Position and angles are left out on purpose: a typed one counts only when its own "<-Set" button
// is pressed.
void CStlPlacementPanel::ReadControls()
{
    StlPlacementControls& c = m_placing.Controls();
    for (std::size_t i = 0; i < 3; ++i) {
        c.moveStep[i] = m_moveStep[i]->GetValue();
        c.rotationStep[i] = m_turnStep[i]->GetValue() * kStlRadiansPerDegree;
        c.scale[i] = m_scale[i]->GetValue();
    }
    c.uniformScaling = m_uniform->isChecked();
    c.scaleBeforeRotations = m_scaleBefore->isChecked();
    c.applyBeforeRotations = m_moveBefore->isChecked();
}

void CStlPlacementPanel::UpdateButtons()
{
    const bool uniform = m_uniform->isChecked();
    m_scale[1]->setEnabled(!uniform);
    m_scale[2]->setEnabled(!uniform);
    m_undo->setEnabled(m_placing.CanUndo());
    m_redo->setEnabled(m_placing.CanRedo());
}

// Copies the X factor to the Y and Z edits only; the controls get the copies with the next
// ReadControls.
void CStlPlacementPanel::MirrorUniformScale()
{
    if (!m_uniform->isChecked())
        return;
    const double x = m_scale[0]->GetValue();
    m_scale[1]->SetValue(x, kFactorDecimals);
    m_scale[2]->SetValue(x, kFactorDecimals);
}

// The controls are read first because the change works with the steps, factors and switches in
// them. Afterwards all three positions and angles are rewritten, so a value typed for Y but not
// yet set is lost when the button for X is pressed.
void CStlPlacementPanel::Act(const std::function<void()>& change)
{
    ReadControls();
    change();
    // Position and angles as the transform now places the solid; steps and
    // factors stay as typed.
    const StlPlacementControls& c = m_placing.Controls();
    for (std::size_t i = 0; i < 3; ++i) {
        m_position[i]->SetValue(c.position[i]);
        m_angle[i]->SetValue(c.angles[i] * kStlDegreesPerRadian, kAngleDecimals);
    }
    UpdateButtons();
    // An owner may pass an empty function, and calling that would throw.
    if (m_changed)
        m_changed();
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/LaminatedCutLogic.h"

#include "ui/cam/CDialLaminatedCut.h"
#include "ui/cam/CutDialogFor.h"
#include "core/settings/IniFilePath.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Generates the dialog template's code for this logic class here, where the class's own header is
// included.
template class CCutDialogFor<CLaminatedCutLogic, CBlockCutDialog>;

// Creates the controls row by row and connects them, without giving them values; FillControls does
// that from OnInitDialog. The numbers passed to Named and UnitLabel are spread over the dialog and
// do not follow the order of the rows.
CDialLaminatedCut::CDialLaminatedCut(QWidget* parent) : CCutDialogFor(kTemplateId, tr("Laminated cut"), parent)
{
    const CutWindowColumns columns = LayOutBesidePreview(this, Preview());
    QVBoxLayout* side = columns.side;
    QGridLayout* grid = columns.grid;
    int row = 0;
    // The label is a widget, not a text, so that a check box can stand in the label column and
    // switch the field beside it, as with the kerf. The row counter is shared by reference with
    // the full-width helper below.
    const auto line = [&](QWidget* label, QWidget* edit, QWidget* unit) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    };
    const auto text = [this](const QString& t) { return new QLabel(t, this); };
    const auto whole = [&](QWidget* w) { grid->addWidget(w, row++, 0, 1, 3); };

    m_applyKerf = Named(new QCheckBox(tr("Apply Kerf = "), this), 1141);
    m_kerf = Named(new CEditLength(this), 2245);
    line(m_applyKerf, m_kerf, UnitLabel(1643));
    whole(text(tr("Foam block :")));
    m_blockWidth = Named(new CEditLengthPositive(this), 2262);
    line(text(tr("DX = ")), m_blockWidth, UnitLabel(1299));
    m_blockHeight = Named(new CEditLengthPositive(this), 2251);
    line(text(tr("DY = ")), m_blockHeight, UnitLabel(1300));
    m_offsetX = Named(new CEditLength(this), 2246);
    line(text(tr("X = ")), m_offsetX, UnitLabel(1303));
    m_offsetY = Named(new CEditLength(this), 2247);
    line(text(tr("Y = ")), m_offsetY, UnitLabel(1304));
    whole(text(tr("Home position referred to the Foam block :")));
    m_homeLeft = Named(new QRadioButton(tr("Left "), this), 1016);
    m_homeRight = Named(new QRadioButton(tr("Right"), this), 1017);
    // Radio buttons with the same parent exclude each other unless they are grouped. All four here
    // belong to the dialog, so without separate groups choosing a home side would clear the choice
    // of cutting order.
    auto* homes = new QButtonGroup(this);
    homes->addButton(m_homeLeft);
    homes->addButton(m_homeRight);
    grid->addWidget(m_homeLeft, row, 0);
    grid->addWidget(m_homeRight, row++, 1);
    m_backToHome = Named(new QCheckBox(tr("Back to Home when finished"), this), 1020);
    whole(m_backToHome);
    m_horizontalFirst = Named(new QRadioButton(tr("Apply Horizontal cuts as first"), this), 1014);
    m_verticalFirst = Named(new QRadioButton(tr("Apply Vertical cuts as first"), this), 1015);
    auto* order = new QButtonGroup(this);
    order->addButton(m_horizontalFirst);
    order->addButton(m_verticalFirst);
    whole(m_horizontalFirst);
    whole(m_verticalFirst);

    m_horApply = Named(new QCheckBox(tr("Apply Horizontal cuts"), this), 1008);
    whole(m_horApply);
    m_horThickness = Named(new CEditLengthPositive(this), 2250);
    line(text(tr("Parts thickness:")), m_horThickness, UnitLabel(1305));
    // This row reads as a sentence: check box, number, then the word "parts" in the column where
    // other rows show the unit.
    m_horLimit = Named(new QCheckBox(tr("Limits the Cuts to only"), this), 1009);
    m_horLimitNumber = Named(new CEditIntPositive(this), 2252);
    line(m_horLimit, m_horLimitNumber, text(tr("parts")));
    m_horCutAwayFirst = Named(new QCheckBox(tr("Cut away First, thickness ="), this), 1010);
    m_horCutAway = Named(new CEditLengthPositive(this), 2253);
    line(m_horCutAwayFirst, m_horCutAway, UnitLabel(1306));
    m_horSafeGround = Named(new CEditLengthPositive(this), 2255);
    line(text(tr("Safe distance from ground:")), m_horSafeGround, UnitLabel(1307));

    m_vertApply = Named(new QCheckBox(tr("Apply Vertical cuts"), this), 1011);
    whole(m_vertApply);
    m_vertThickness = Named(new CEditLengthPositive(this), 2256);
    line(text(tr("Parts thickness:")), m_vertThickness, UnitLabel(1308));
    m_vertLimit = Named(new QCheckBox(tr("Limits the Cuts to only"), this), 1012);
    m_vertLimitNumber = Named(new CEditIntPositive(this), 2257);
    line(m_vertLimit, m_vertLimitNumber, text(tr("parts")));
    m_vertCutAwayFirst = Named(new QCheckBox(tr("Cut away First, thickness ="), this), 1013);
    m_vertCutAway = Named(new CEditLengthPositive(this), 2259);
    line(m_vertCutAwayFirst, m_vertCutAway, UnitLabel(1309));
    m_vertSafeGround = Named(new CEditLength(this), 2261);
    line(text(tr("Safe distance from ground:")), m_vertSafeGround, UnitLabel(1311));
    m_vertAvoidXMoves = Named(new QCheckBox(tr("Avoid X movements inside Foam block"), this), 1019);
    whole(m_vertAvoidXMoves);
    m_safe = Named(new CEditLengthPositive(this), 2254);
    line(text(tr("Safe distance from block sides:")), m_safe, UnitLabel(1312));

    QPushButton* create = NewButton(this, 2364, tr("Create cutting Path"));
    side->addWidget(create);
    BuildFrame(side, {2260, tr("3D Preview"), tr("<- Customize 3D Prev.")});

    connect(create, &QPushButton::clicked, this, &CDialLaminatedCut::OnCreatePath);
    // These are the boxes that UpdateControls reads to enable other fields. A new box with
    // dependent fields has to be added both here and there. The clicked signal comes from the user
    // alone, so filling the controls by code does not trigger the update.
    for (QCheckBox* box :
         {m_applyKerf, m_horApply, m_vertApply, m_horLimit, m_horCutAwayFirst, m_vertLimit, m_vertCutAwayFirst})
        connect(box, &QCheckBox::clicked, this, &CDialLaminatedCut::UpdateControls);
}

CDialLaminatedCut::~CDialLaminatedCut() = default;

void CDialLaminatedCut::AfterAdvancedSettings()
{
    m_logic->AdjustHomes();
}

// Unlike the grid cut, opening creates no path: just the block is drawn, and the user starts the
// path with the button. UpdateControls comes last because it reads the check boxes that
// FillControls sets, and setting them by code emits no clicked signal.
void CDialLaminatedCut::OnInitDialog()
{
    CCutDialogBase::OnInitDialog();
    FillControls();
    m_logic->DrawBlockPreview();
    RedrawPreview(true);
    UpdateControls();
}

// Copies every control into the logic's values and writes the settings straight away. Disabled
// fields are read as well, so a cut-away thickness keeps its number while its box is unticked and
// is there again when the box is ticked.
void CDialLaminatedCut::ReadControls()
{
    LaminatedCutValues& v = m_logic->values;
    const auto on = [](const QAbstractButton* b) { return b->isChecked() ? 1 : 0; };
    v.applyKerf = on(m_applyKerf);
    v.kerf = m_kerf->GetValue();
    v.blockWidth = m_blockWidth->GetValue();
    v.blockHeight = m_blockHeight->GetValue();
    v.offsetX = m_offsetX->GetValue();
    v.offsetY = m_offsetY->GetValue();
    // One flag stands for each pair of radio buttons: 1 for a home on the right, 0 for the left.
    // The cutting order works the same way, with 1 for vertical cuts first.
    v.homeRight = on(m_homeRight);
    v.backToHome = on(m_backToHome);
    v.verticalFirst = on(m_verticalFirst);
    v.horApply = on(m_horApply);
    v.horCutAwayFirst = on(m_horCutAwayFirst);
    v.horLimit = on(m_horLimit);
    v.horThickness = m_horThickness->GetValue();
    v.horLimitNumber = m_horLimitNumber->GetValue();
    v.horCutAway = m_horCutAway->GetValue();
    v.horSafeGround = m_horSafeGround->GetValue();
    v.vertApply = on(m_vertApply);
    v.vertCutAwayFirst = on(m_vertCutAwayFirst);
    v.vertLimit = on(m_vertLimit);
    v.vertThickness = m_vertThickness->GetValue();
    v.vertLimitNumber = m_vertLimitNumber->GetValue();
    v.vertCutAway = m_vertCutAway->GetValue();
    v.vertSafeGround = m_vertSafeGround->GetValue();
    v.vertAvoidXMoves = on(m_vertAvoidXMoves);
    v.safe = m_safe->GetValue();
    // Stored as a position in the list, so changing the order of the entries changes what a saved
    // number selects.
    v.application = ApplicationBox()->currentIndex();
    m_logic->WriteSettings(IniFilePath());
}

// The counterpart of ReadControls; a value added to one belongs in the other too. For each radio
// pair only the chosen button is set, because its exclusive group clears the other one. Nothing is
// enabled or disabled here, so UpdateControls must follow.
void CDialLaminatedCut::FillControls()
{
    const LaminatedCutValues& v = m_logic->values;
    m_applyKerf->setChecked(v.applyKerf != 0);
    m_kerf->SetValue(v.kerf, -1);
    m_blockWidth->SetValue(v.blockWidth, -1);
    m_blockHeight->SetValue(v.blockHeight, -1);
    m_offsetX->SetValue(v.offsetX, -1);
    m_offsetY->SetValue(v.offsetY, -1);
    (v.homeRight ? m_homeRight : m_homeLeft)->setChecked(true);
    m_backToHome->setChecked(v.backToHome != 0);
    (v.verticalFirst ? m_verticalFirst : m_horizontalFirst)->setChecked(true);
    m_horApply->setChecked(v.horApply != 0);
    m_horCutAwayFirst->setChecked(v.horCutAwayFirst != 0);
    m_horLimit->setChecked(v.horLimit != 0);
    m_horThickness->SetValue(v.horThickness, -1);
    m_horLimitNumber->SetValue(v.horLimitNumber);
    m_horCutAway->SetValue(v.horCutAway, -1);
    m_horSafeGround->SetValue(v.horSafeGround, -1);
    m_vertApply->setChecked(v.vertApply != 0);
    m_vertCutAwayFirst->setChecked(v.vertCutAwayFirst != 0);
    m_vertLimit->setChecked(v.vertLimit != 0);
    m_vertThickness->SetValue(v.vertThickness, -1);
    m_vertLimitNumber->SetValue(v.vertLimitNumber);
    m_vertCutAway->SetValue(v.vertCutAway, -1);
    m_vertSafeGround->SetValue(v.vertSafeGround, -1);
    m_vertAvoidXMoves->setChecked(v.vertAvoidXMoves != 0);
    m_safe->SetValue(v.safe, -1);
    ApplicationBox()->setCurrentIndex(v.application);
}

// Enables fields in two levels: the main box of each direction governs its options, and an
// option's box governs its number. Values are left alone, so turning a direction off and on again
// loses nothing. It can be called at any time, since it works from the current state of the boxes.
void CDialLaminatedCut::UpdateControls()
{
    m_kerf->setEnabled(m_applyKerf->isChecked());
    const bool hor = m_horApply->isChecked();
    // The casts give the list a single element type; a braced list of check boxes and edit fields
    // mixed would not compile in this loop.
    for (QWidget* w : {static_cast<QWidget*>(m_horLimit), static_cast<QWidget*>(m_horCutAwayFirst),
                       static_cast<QWidget*>(m_horThickness), static_cast<QWidget*>(m_horSafeGround)})
        w->setEnabled(hor);
    // Both boxes must be ticked. With the limit ticked but horizontal cuts off, the number stays
    // disabled although its own box still shows a tick.
    m_horLimitNumber->setEnabled(hor && m_horLimit->isChecked());
    m_horCutAway->setEnabled(hor && m_horCutAwayFirst->isChecked());
    // The vertical options follow the same pattern, independently of the horizontal ones, so both
    // directions can be active together.
    const bool vert = m_vertApply->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_vertLimit), static_cast<QWidget*>(m_vertCutAwayFirst),
                       static_cast<QWidget*>(m_vertThickness), static_cast<QWidget*>(m_vertSafeGround)})
        w->setEnabled(vert);
    m_vertLimitNumber->setEnabled(vert && m_vertLimit->isChecked());
    m_vertCutAway->setEnabled(vert && m_vertCutAwayFirst->isChecked());
    // Asked afresh on every update, so the path commands follow whether the logic holds a path at
    // that moment.
    EnablePathCommands(m_logic->HasPath());
}

// The logic builds the path inside the lambda, and CreatePath, shared with the other cut dialogs,
// decides when it runs. No sizing mode is passed, in contrast to the grid cut.
void CDialLaminatedCut::OnCreatePath()
{
    CreatePath([this] { m_logic->CreateLaminatedPath(IniFilePath()); });
}

/*
 * Builds the modal dialogs that edit the cutting settings: G-code format and strategy, speeds,
 * machine dimensions, DXF form, tolerance, nesting and the .cut file. A dialog fills its fields
 * from a settings object, in its constructor or in showEvent, and writes them back only in accept,
 * so Cancel changes nothing. Typed speeds go through SpeedKept before anything is stored; a
 * refused one leaves the dialog open and the settings untouched. Layout is shared too: FormOf must
 * run first, since OuterOf, AddRow and the button row build on the layout it makes.
 */
#include "ui/cam/CutSettingsDialogs.h"

#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These names are only suggestions: AxisCombo makes its box editable, so another axis name can be
// typed and is saved as text.
const QStringList kAxisNames = {"X", "Y", "Z", "A", "B", "C", "U", "V", "W"};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Returns the widget with its own type, so making and naming it fit in one expression and the
// result goes straight into a typed member. Id 1633, for example, gives the object name "ctl1633".
// Unlike NamedCutControl it sets no control id.
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

// Gives the dialog an outer column with the form as its item 0. AddRow finds the form by that
// position, so nothing may be inserted before it. Call it once per dialog, because Qt does not
// replace a layout that is already set.
QFormLayout* FormOf(QDialog* dialog)
{
    auto* outer = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    return form;
}

// Puts OK, Cancel and Help at the end of layout, so a caller that adds its rows directly to the
// same layout must do so first. ampersands only chooses whether OK and Cancel carry a keyboard
// mnemonic; Help has one either way.
void AddOkCancel(QDialog* dialog, QLayout* layout, bool ampersands)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok =
        buttons->addButton(ampersands ? QObject::tr("&OK") : QObject::tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ctl1");
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(ampersands ? QObject::tr("&Cancel") : QObject::tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("ctl2");
    QPushButton* help = buttons->addButton(QObject::tr("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName("ctl9");
    // Help opens the dialog's page of the manual.
    if (auto* context = qobject_cast<CContextDialog*>(dialog))
        QObject::connect(help, &QPushButton::clicked, context, &CContextDialog::OnHelp);
    // QDialog::accept is virtual, so OK runs the dialog's own override with its checks and its
    // saving. The window closes only if that override goes on to QDialog::accept.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Null until FormOf has given the dialog its layout.
QLayout* OuterOf(QDialog* dialog)
{
    return dialog->layout();
}

// Some callers store the chosen index and not the text (the speed kind, the nesting side and
// precision), so for them the order of items is part of the saved value.
QComboBox* ListCombo(int id, const QStringList& items, QWidget* parent)
{
    auto* combo = Named(new QComboBox(parent), id);
    combo->addItems(items);
    return combo;
}

// The abbreviation is read once, when the label is made; a later change of the unit does not reach
// an open dialog.
QLabel* UnitLabel(int id, QWidget* parent)
{
    return Named(new QLabel(Q(GetUnitOfMeasure().GetUnitAbbrev()), parent), id);
}

// Adding field and unit to the row makes box their parent, whatever parent they were created with,
// so they live and die with box. The margins are zero so that the field lines up with form rows
// that have no unit.
QWidget* WithUnit(QWidget* field, QLabel* unit, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(unit);
    return box;
}

// "Cutting speed: 1 to 60000 mm/min": what a speed field keeps, in the unit shown.
QString SpeedRange(const QString& what, double low, double high, const QString& unit)
{
    // The arg overload taking several strings fills the places in one pass, so a percent sign
    // inside what or unit is not taken for another place. With 'g' and 6 digits 60000 stays
    // "60000" and 0.01 stays "0.01", but from a million on the text turns to exponent form.
    return QStringLiteral("%1: %2 to %3 %4")
        .arg(what, QString::number(low, 'g', 6), QString::number(high, 'g', 6), unit);
}

// A typed speed (mm/min) is kept only when a machine could run it; otherwise the
// message gives the field's range, the field takes the focus and OK does nothing.
bool SpeedKept(QLineEdit* field, double speedMMmin, const QString& range)
{
    // The test is made in mm/min whatever unit the field shows, so callers convert first: a field
    // holding 10 mm/s passes 10 * 60 = 600.
    if (IsKeepableSpeed(speedMMmin))
        return true;
    ReportHotwire(IDS_MACHINE_VALUE_OUT_OF_RANGE, MessageType::Warning, range.toStdString());
    field->setFocus();
    // With the whole text selected, the next key typed replaces the refused value.
    field->selectAll();
    return false;
}

}  // namespace

// --- G-code dialogs ----------------------------------------------------------------------

GCodeDialogBase::GCodeDialogBase(int templateId, const QString& caption, QWidget* parent)
    : CContextDialog(templateId, parent)
{
    setWindowTitle(caption);
    // The form must exist before a derived constructor calls BuildCommon or AddRow, and the base
    // constructor is the place that runs earlier than both.
    FormOf(this);
}

void GCodeDialogBase::AddRow(const QString& label, QWidget* field)
{
    // The cast is unchecked and relies on FormOf having put the QFormLayout in first place.
    auto* form = static_cast<QFormLayout*>(OuterOf(this)->itemAt(0)->layout());
    form->addRow(label, field);
}

QComboBox* GCodeDialogBase::AxisCombo(int id, const std::string& value)
{
    auto* combo = ListCombo(id, kAxisNames, this);
    // Must come before setCurrentText: a box that is not editable ignores a text missing from its
    // list, so a saved name outside kAxisNames would not be shown and OK would overwrite it.
    combo->setEditable(true);
    combo->setCurrentText(Q(value));
    return combo;
}

// Makes the rows that the G-code dialogs share and fills them from f. ReadCommon is its mirror, so
// a control added here needs its line there. The derived constructors call this first, then add
// their own rows and finish with AddButtons; the order of the AddRow calls is the order on screen.
void GCodeDialogBase::BuildCommon(CGCodeFormatterBase& f, const QString& commentLabel, bool exclusiveSpacing)
{
    m_header = Named(new QPlainTextEdit(Q(f.Header), this), 1633);
    m_footer = Named(new QPlainTextEdit(Q(f.Footer), this), 1634);
    AddRow(tr("Header :"), m_header);
    AddRow(tr("Footer :"), m_footer);
    m_numbering = Named(new QCheckBox(tr("Apply blocks enumeration N :"), this), 1635);
    m_numbering->setChecked(f.AbilitaNumBlocchi != 0);
    m_first = Named(new QLineEdit(QString::number(f.NumBloccoIniziale), this), 1636);
    m_step = Named(new QLineEdit(QString::number(f.NumBloccoPasso), this), 1637);
    AddRow(QString(), m_numbering);
    AddRow(tr("First value :"), m_first);
    AddRow(tr("step :"), m_step);
    m_space = Named(new QCheckBox(tr("Add 'blank space' between instructions"), this), 1649);
    m_spaceAfterG = Named(new QCheckBox(tr("Add 'blank space' only after GXX commands"), this), 1650);
    m_twoDigit = Named(new QCheckBox(tr("Force to 2 digit G command (G01)"), this), 1651);
    m_oneF = Named(new QCheckBox(tr("Use only one F command (speed)"), this), 1652);
    m_space->setChecked(f.AddSpazio != 0);
    m_spaceAfterG->setChecked(f.AddSpazioDopoG != 0);
    m_twoDigit->setChecked(f.UsaGXX != 0);
    m_oneF->setChecked(f.UsaUnSoloF != 0);
    for (QCheckBox* box : {m_space, m_spaceAfterG, m_twoDigit, m_oneF})
        AddRow(QString(), box);
    // Connected after the boxes were filled, so loading settings with both flags on does not clear
    // one of them. From then on switching one box on switches the other off. That sends
    // toggled(false), which the test of on ignores, so the two handlers cannot call each other in
    // a loop, and both boxes may be off together.
    if (exclusiveSpacing) {
        connect(m_space, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                m_spaceAfterG->setChecked(false);
        });
        connect(m_spaceAfterG, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                m_space->setChecked(false);
        });
    }
    // M1 to M9 are offered, but both boxes are editable, so any other command text is kept as
    // typed.
    QStringList wires;
    for (int i = 1; i <= 9; ++i)
        wires << QStringLiteral("M%1").arg(i);
    m_wireOn = ListCombo(1769, wires, this);
    m_wireOn->setEditable(true);
    m_wireOn->setCurrentText(Q(f.NomeFiloOn));
    m_wireOff = ListCombo(1770, wires, this);
    m_wireOff->setEditable(true);
    m_wireOff->setCurrentText(Q(f.NomeFiloOff));
    AddRow(tr("Hot wire On :"), m_wireOn);
    AddRow(tr("Hot wire Off :"), m_wireOff);
    m_comments = Named(new QCheckBox(commentLabel, this), 1811);
    m_comments->setChecked(f.AddCommenti != 0);
    m_prefix = Named(new QLineEdit(Q(f.PrefissoCommento), this), 1812);
    AddRow(QString(), m_comments);
    AddRow(QString(), m_prefix);
    connect(m_numbering, &QCheckBox::toggled, this, [this] { UpdateNumbering(); });
    // The box was checked before its signal was connected, so the first state of the two number
    // fields has to be set by hand.
    UpdateNumbering();
}

void GCodeDialogBase::AddButtons()
{
    AddOkCancel(this, OuterOf(this), true);
}

// Switching the numbering off only greys the two fields; ReadCommon still stores their numbers, so
// they are there again when it is switched back on.
void GCodeDialogBase::UpdateNumbering()
{
    m_first->setEnabled(m_numbering->isChecked());
    m_step->setEnabled(m_numbering->isChecked());
}

// Copies the controls into f in memory only; the accept that calls it does the saving. Since
// toPlainText gives a single "\n" even for a text loaded with "\r\n", repeated OKs do not pile up
// carriage returns.
void GCodeDialogBase::ReadCommon(CGCodeFormatterBase& f) const
{
    // The text edits give lone line breaks; the settings keep CR LF.
    f.Header = m_header->toPlainText().replace("\n", "\r\n").toStdString();
    f.Footer = m_footer->toPlainText().replace("\n", "\r\n").toStdString();
    f.AbilitaNumBlocchi = m_numbering->isChecked() ? 1 : 0;
    // toInt gives 0 for an empty or non-numeric text, so such input is stored as 0 without a
    // message.
    f.NumBloccoIniziale = m_first->text().toInt();
    f.NumBloccoPasso = m_step->text().toInt();
    f.AddSpazio = m_space->isChecked() ? 1 : 0;
    f.AddSpazioDopoG = m_spaceAfterG->isChecked() ? 1 : 0;
    f.UsaGXX = m_twoDigit->isChecked() ? 1 : 0;
    f.UsaUnSoloF = m_oneF->isChecked() ? 1 : 0;
    f.NomeFiloOn = m_wireOn->currentText().toStdString();
    f.NomeFiloOff = m_wireOff->currentText().toStdString();
    f.AddCommenti = m_comments->isChecked() ? 1 : 0;
    f.PrefissoCommento = m_prefix->text().toStdString();
    // Called last, when both spacing flags already hold their new values.
    f.UpdateSpacing();
}

GCode4AssiDialog::GCode4AssiDialog(QWidget* parent)
    : GCodeDialogBase(286, tr("G-code file creation settings for foam cutting 4 Axes CNC ..."), parent)
{
    BuildCommon(m_settings, tr("Add comments to the GCode file, prefixed/suffixed by :"), false);
    m_suffix = Named(new QLineEdit(Q(m_settings.PostfissoCommento), this), 1813);
    AddRow(QString(), m_suffix);
    const std::string values[4] = {m_settings.NomeAsseHL, m_settings.NomeAsseVL, m_settings.NomeAsseHR,
                                   m_settings.NomeAsseVR};
    const QString labels[4] = {tr("Horizontal-left axis :"), tr("Vertical-left axis :"), tr("Horizontal-right axis :"),
                               tr("Vertical-right axis :")};
    // Index i ties value, label, control number and m_axes together: 0 is horizontal-left with
    // 1762, 3 is vertical-right with 1765. accept reads the boxes back by the same indexes, so a
    // change of order must be made in both places.
    for (int i = 0; i < 4; ++i) {
        m_axes[i] = AxisCombo(1762 + i, values[i]);
        AddRow(labels[i], m_axes[i]);
    }
    AddButtons();
}

// The common fields and this dialog's own suffix and axis names are taken over together and saved
// before the window closes. No field is refused here.
void GCode4AssiDialog::accept()
{
    ReadCommon(m_settings);
    m_settings.PostfissoCommento = m_suffix->text().toStdString();
    m_settings.NomeAsseHL = m_axes[0]->currentText().toStdString();
    m_settings.NomeAsseVL = m_axes[1]->currentText().toStdString();
    m_settings.NomeAsseHR = m_axes[2]->currentText().toStdString();
    m_settings.NomeAsseVR = m_axes[3]->currentText().toStdString();
    m_settings.SaveSettings();
    QDialog::accept();
}

// Uses the common rows without a comment suffix, and asks for two axis names instead of four.
GCode2AssiDialog::GCode2AssiDialog(QWidget* parent)
    : GCodeDialogBase(567, tr("G-code file creation settings for foam cutting 4 Axes CNC drived as 2 Axes..."), parent)
{
    BuildCommon(m_settings, tr("Add comments to the GCode file, prefixed by :"), false);
    m_axes[0] = AxisCombo(2265, m_settings.NomeAsseH);
    m_axes[1] = AxisCombo(2266, m_settings.NomeAsseV);
    AddRow(tr("Name of horizontal-left axis :"), m_axes[0]);
    AddRow(tr("Name of vertical-left axis :"), m_axes[1]);
    AddButtons();
}

void GCode2AssiDialog::accept()
{
    ReadCommon(m_settings);
    m_settings.NomeAsseH = m_axes[0]->currentText().toStdString();
    m_settings.NomeAsseV = m_axes[1]->currentText().toStdString();
    m_settings.SaveSettings();
    QDialog::accept();
}

GCodeTCDialog::GCodeTCDialog(QWidget* parent)
    : GCodeDialogBase(577, tr("G-code file creation settings for foam Tangential cutting"), parent)
{
    // The last argument makes the two spacing boxes exclude each other, which the other two G-code
    // dialogs do not ask for.
    BuildCommon(m_settings, tr("Add comments to the GCode file, prefixed by :"), true);
    m_speed = Named(new CEditLength(this), 1188);
    // The speed goes through a length edit: accept compares the edit's value directly with limits
    // in mm/min, so no speed conversion is made here or there, and only the limits in the message
    // are turned into the shown unit.
    m_speed->SetValue(m_settings.Velocita);
    AddRow(tr("Speed (F) :"), m_speed);
    const std::string values[4] = {m_settings.NomeAsseX, m_settings.NomeAsseY, m_settings.NomeAsseZ,
                                   m_settings.NomeAsseRot};
    const QString labels[4] = {tr("Name of X axis:"), tr("Name of Y axis :"), tr("Name of Z axis:"),
                               tr("Name of Rotary axis :")};
    for (int i = 0; i < 4; ++i) {
        m_axes[i] = AxisCombo(1029 + i, values[i]);
        AddRow(labels[i], m_axes[i]);
    }
    AddButtons();
}

void GCodeTCDialog::accept()
{
    // The feed speed keeps the cutting speed's range.
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // A speed below the minimum, 0 and negative ones included, is raised to the minimum instead of
    // being refused; SpeedKept then judges the raised value.
    const double speed = std::max(m_speed->GetValue(), kMinCuttingSpeedMMmin);
    if (!SpeedKept(m_speed, speed,
                   SpeedRange(tr("Speed (F)"), unit.FromMM(kMinCuttingSpeedMMmin), unit.FromMM(kMaxMachineSpeedMMmin),
                              Q(CuttingSpeedUnitLabel(unit)))))
        return;
    // Nothing is written to m_settings before the speed has passed, so a refused speed cannot
    // leave the settings half changed.
    ReadCommon(m_settings);
    m_settings.Velocita = speed;
    m_settings.NomeAsseX = m_axes[0]->currentText().toStdString();
    m_settings.NomeAsseY = m_axes[1]->currentText().toStdString();
    m_settings.NomeAsseZ = m_axes[2]->currentText().toStdString();
    m_settings.NomeAsseRot = m_axes[3]->currentText().toStdString();
    m_settings.SaveSettings();
    QDialog::accept();
}

// --- strategy and speed --------------------------------------------------------------------

GCodeStrategyDialog::GCodeStrategyDialog(QWidget* parent) : CContextDialog(218, parent)
{
    setWindowTitle(tr("Set GCode creation strategy"));
    QFormLayout* form = FormOf(this);
    m_extrapolation =
        Named(new QCheckBox(tr("Use the specified Speed at block sides, and not as carriages speed"), this), 1731);
    // TipoCalcoloF is the index in this list, from 0 for the left carriage to 6 for G93. Moving or
    // inserting an entry would change the meaning of settings already saved, so a new one belongs
    // at the end.
    m_speedKind = ListCombo(1834,
                            {tr("The speed is calculated at the LEFT (usually X,Y) carriage"),
                             tr("The speed is calculated at the RIGHT (usually Z,A) carriage"),
                             tr("The speed is calculated at the carriage with a LONGER PATH"),
                             tr("The speed is calculated at the carriage with a SHORTER PATH"),
                             tr("The speed is calculated on the virtual MEDIUM PATH between carriages"),
                             tr("The speed is calculated on the SUM of the Paths of carriages carriages"),
                             tr("Don't worry, use the G93 Gcode (see Help)")},
                            this);
    m_limitOn = Named(new QCheckBox(tr("Apply to the GCcode this speed limit value: "), this), 1730);
    m_limit = Named(new CEditReal(this), 1867);
    m_warmingOn = Named(new QCheckBox(tr("Add a Pause command after the hot wire is switched  On to let it to reach "
                                         "the rigth temperature:"),
                                      this),
                        1732);
    m_warmingText = Named(new QLineEdit(this), 1799);
    m_dwellOn = Named(new QCheckBox(tr("Automatically add a Dwell command (little pause) on every sharp corner or "
                                       "critical point. Command text:"),
                                    this),
                      1734);
    m_dwellText = Named(new QLineEdit(this), 1801);
    form->addRow(m_extrapolation);
    form->addRow(tr("Select the way the GCode interpreter will compute the cutting speed F (see Help), that will "
                    "affect the way the kerf will calculated:"),
                 m_speedKind);
    // The check box takes the label's place in the row, so the switch stands beside the value it
    // governs. The two rows below are built the same way.
    form->addRow(m_limitOn,
                 WithUnit(m_limit, Named(new QLabel(Q(GetUnitOfMeasure().GetSpeedUnitName()), this), 1810), this));
    form->addRow(m_warmingOn, m_warmingText);
    form->addRow(m_dwellOn, m_dwellText);
    AddOkCancel(this, OuterOf(this), false);

    // The controls are filled before the toggled signals are connected, so loading runs no
    // handler; the UpdateEnabled call at the end of the constructor sets the first state.
    m_extrapolation->setChecked(m_strategy.APPLY_SPEED_EXTRAPOLATION != 0);
    m_limitOn->setChecked(m_strategy.APPLY_SPEED_LIMIT != 0);
    m_warmingOn->setChecked(m_strategy.AddWarmingPause != 0);
    m_dwellOn->setChecked(m_strategy.AddDwellCommandOnCorners != 0);
    m_speedKind->setCurrentIndex(m_strategy.TipoCalcoloF);
    m_warmingText->setText(Q(m_strategy.WarmingPause_Text));
    m_dwellText->setText(Q(m_strategy.DwellCommandOnCorners_Text));
    // The limit is stored in mm/s. This conversion and SpeedLimitFromDisplay in accept must stay a
    // pair, or the value would drift with each OK.
    m_limit->SetValue(SpeedLimitToDisplay(m_strategy.SpeedLimitMM_Sec, GetUnitOfMeasure()));
    for (QCheckBox* box : {m_limitOn, m_warmingOn, m_dwellOn})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

// Greyed fields keep their content, and accept stores it along with the switches.
void GCodeStrategyDialog::UpdateEnabled()
{
    m_warmingText->setEnabled(m_warmingOn->isChecked());
    m_dwellText->setEnabled(m_dwellOn->isChecked());
    m_limit->setEnabled(m_limitOn->isChecked());
}

void GCodeStrategyDialog::accept()
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    const double limit = SpeedLimitFromDisplay(m_limit->GetValue(), unit);
    constexpr double kSecondsPerMinute = 60.0;
    // The limit is in mm/s while SpeedKept expects mm/min, hence the factor: 100 mm/s is tested as
    // 6000. For the message the machine's top speed goes the other way, divided by 60.
    if (!SpeedKept(m_limit, limit * kSecondsPerMinute,
                   SpeedRange(tr("Speed limit"), SpeedLimitToDisplay(CGCodeStrategy::kMinSpeedLimitMMs, unit),
                              SpeedLimitToDisplay(kMaxMachineSpeedMMmin / kSecondsPerMinute, unit),
                              Q(unit.GetSpeedUnitName()))))
        return;
    m_strategy.APPLY_SPEED_EXTRAPOLATION = m_extrapolation->isChecked() ? 1 : 0;
    m_strategy.APPLY_SPEED_LIMIT = m_limitOn->isChecked() ? 1 : 0;
    m_strategy.AddWarmingPause = m_warmingOn->isChecked() ? 1 : 0;
    m_strategy.AddDwellCommandOnCorners = m_dwellOn->isChecked() ? 1 : 0;
    m_strategy.TipoCalcoloF = m_speedKind->currentIndex();
    m_strategy.WarmingPause_Text = m_warmingText->text().toStdString();
    m_strategy.DwellCommandOnCorners_Text = m_dwellText->text().toStdString();
    m_strategy.SpeedLimitMM_Sec = limit;
    m_strategy.SaveDefaults();
    QDialog::accept();
}

CutSpeedDialog::CutSpeedDialog(QWidget* parent) : CContextDialog(580, parent)
{
    setWindowTitle(tr("Set the Cutting Speed"));
    QFormLayout* form = FormOf(this);
    m_speed = Named(new CEditReal(this), 1277);
    // This dialog has no settings object of its own: it reads the shared options, which hold
    // mm/min, and converts to the unit shown beside the field.
    m_speed->SetValue(CuttingSpeedToDisplay(GetOptions().CuttingSpeedMM_Min, GetUnitOfMeasure()));
    form->addRow(tr("Cutting speed:"),
                 WithUnit(m_speed, Named(new QLabel(Q(CuttingSpeedUnitLabel(GetUnitOfMeasure())), this), 1643), this));
    AddOkCancel(this, OuterOf(this), false);
}

void CutSpeedDialog::accept()
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    const double speed = CuttingSpeedFromDisplay(m_speed->GetValue(), unit);
    if (!SpeedKept(m_speed, speed,
                   SpeedRange(tr("Cutting speed"), CuttingSpeedToDisplay(kMinCuttingSpeedMMmin, unit),
                              CuttingSpeedToDisplay(kMaxMachineSpeedMMmin, unit), Q(CuttingSpeedUnitLabel(unit)))))
        return;
    // speed is already back in mm/min here. The options are changed and saved only after the range
    // test, so a refused speed leaves them as they were.
    GetOptions().CuttingSpeedMM_Min = speed;
    GetOptions().Save();
    QDialog::accept();
}

// --- machine dimensions ------------------------------------------------------------------

PreviewSettingDialog::PreviewSettingDialog(QWidget* parent) : CContextDialog(543, parent)
{
    setWindowTitle(tr("3D Preview & 4 Axes CNC dimension settings"));
    QFormLayout* form = FormOf(this);
    const int ids[4] = {1890, 1492, 1493, 1494};
    const int units[4] = {1301, 1643, 1299, 1300};
    const QString labels[4] = {tr("Foam block thickness (T):"), tr("Right - Left carriages distance (L) :"),
                               tr("Max Horizontal carriage run (X axis) :"),
                               tr("Max Vertical carriage run (Y axis) :")};
    // Index i joins the control number, unit label, text and edit: 0 thickness, 1 carriage
    // distance, 2 horizontal run, 3 vertical run. showEvent and accept use the same indexes. The
    // edits get no values yet, because showEvent fills them.
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = Named(new CEditLengthPositive(this), ids[i]);
        form->addRow(labels[i], WithUnit(m_edits[i], UnitLabel(units[i], this), this));
    }
    AddOkCancel(this, OuterOf(this), false);
}

void PreviewSettingDialog::showEvent(QShowEvent* event)
{
    // The caller may have set the values and the thickness switch after construction.
    m_edits[0]->SetValue(m_settings.MaterialThicknessMM);
    m_edits[1]->SetValue(m_settings.DistanzaCarrelliMM);
    m_edits[2]->SetValue(m_settings.MaxXCarrelloMM);
    m_edits[3]->SetValue(m_settings.MaxYCarrelloMM);
    // A locked thickness is shown but cannot be typed over; accept still passes it on with the
    // other three values.
    m_edits[0]->setEnabled(m_settings.ThicknessEditable != 0);
    CContextDialog::showEvent(event);
}

void PreviewSettingDialog::accept()
{
    // OnOk both judges the four values and takes them. On TooShort the dialog stays open with the
    // focus in the carriage distance, edit 1; any other result closes it.
    if (m_settings.OnOk(m_edits[0]->GetValue(), m_edits[1]->GetValue(), m_edits[2]->GetValue(),
                        m_edits[3]->GetValue()) == C3DPreviewSetting::OkResult::TooShort) {
        m_edits[1]->setFocus();
        return;
    }
    QDialog::accept();
}

RotaryPreviewSettingDialog::RotaryPreviewSettingDialog(int mode, QWidget* parent)
    : CContextDialog(611, parent), m_settings(mode)
{
    setWindowTitle(tr("3D Preview & 5 Axes CNC dimension settings"));
    QFormLayout* form = FormOf(this);
    m_stl = Named(new QCheckBox(tr("Include the Final Part shape in the  3D Cutting Preview"), this), 1141);
    // m_settings is built from mode in the initializer list, before this body runs, so its values
    // can be put into the controls at once and no showEvent is needed.
    m_stl->setChecked(m_settings.StlPreview != 0);
    form->addRow(m_stl);
    const int ids[3] = {1492, 1493, 1494};
    const int units[3] = {1643, 1299, 1300};
    const double values[3] = {m_settings.DistanzaCarrelliMM, m_settings.MaxXCarrelloMM, m_settings.MaxYCarrelloMM};
    const QString labels[3] = {tr("Right - Left carriages distance (L) :"),
                               tr("Max Horizontal carriage run (X axis) :"),
                               tr("Max Vertical carriage run (Y axis) :")};
    // The indexes differ from those of PreviewSettingDialog: there is no thickness here, so edit 0
    // is the carriage distance and edits 1 and 2 are the runs.
    for (int i = 0; i < 3; ++i) {
        m_edits[i] = Named(new CEditLengthPositive(this), ids[i]);
        m_edits[i]->SetValue(values[i]);
        form->addRow(labels[i], WithUnit(m_edits[i], UnitLabel(units[i], this), this));
    }
    m_offset = Named(new CEditLength(this), 1495);
    m_offset->SetValue(m_settings.OffsetRotMM);
    form->addRow(tr("Rotating axis Offset from origin (O):"), WithUnit(m_offset, UnitLabel(1301, this), this));
    AddOkCancel(this, OuterOf(this), false);
}

// Takes the values as the edits give them, with no result that keeps the window open, and saves
// them before closing.
void RotaryPreviewSettingDialog::accept()
{
    m_settings.StlPreview = m_stl->isChecked() ? 1 : 0;
    m_settings.DistanzaCarrelliMM = m_edits[0]->GetValue();
    m_settings.MaxXCarrelloMM = m_edits[1]->GetValue();
    m_settings.MaxYCarrelloMM = m_edits[2]->GetValue();
    m_settings.OffsetRotMM = m_offset->GetValue();
    m_settings.Save();
    QDialog::accept();
}

// --- DXF form, tolerance, nesting, cut file ------------------------------------------------

DxfSettingsDialog::DxfSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Customize DXF"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(tr("The cutting path will be exported as:"), this));
    const QString texts[6] = {tr("Simple Points"),
                              tr("Lines"),
                              tr("Polylines, with arcs and lines"),
                              tr("Polylines, with only lines"),
                              tr("A single Polyline, with arcs and lines"),
                              tr("A single Polyline, with only lines")};
    auto* group = new QButtonGroup(this);
    // The index i is the value kept in TipoDXF, so the order of the texts is fixed: 0 is simple
    // points and 5 a single polyline with only lines. The control numbers run along with it, from
    // 2267 to 2272.
    for (int i = 0; i < 6; ++i) {
        m_forms[i] = Named(new QRadioButton(texts[i], this), 2267 + i);
        group->addButton(m_forms[i], i);
        outer->addWidget(m_forms[i]);
    }
    // The range test protects the array access. A stored value outside 0 to 5 leaves all the
    // buttons unchecked.
    if (m_settings.TipoDXF >= 0 && m_settings.TipoDXF < 6)
        m_forms[m_settings.TipoDXF]->setChecked(true);
    AddOkCancel(this, outer, false);
}

void DxfSettingsDialog::accept()
{
    // The button group lets at most one button be checked, so one index at most is stored. With
    // none checked TipoDXF keeps the value it had.
    for (int i = 0; i < 6; ++i)
        if (m_forms[i]->isChecked())
            m_settings.TipoDXF = i;
    m_settings.Save();
    QDialog::accept();
}

CuttingToleranceDialog::CuttingToleranceDialog(QWidget* parent) : CContextDialog(542, parent)
{
    setWindowTitle(tr("Set Cutting Tolerance"));
    QFormLayout* form = FormOf(this);
    m_tolerance = Named(new CEditLengthPositive(this), 2187);
    m_tolerance->SetValue(GetOptions().CuttingToleranceMM);
    form->addRow(tr("Cutting Tolerance value :"), WithUnit(m_tolerance, UnitLabel(1643, this), this));
    AddOkCancel(this, OuterOf(this), false);
}

void CuttingToleranceDialog::accept()
{
    // The typed value goes through CuttingToleranceFromTyped and not straight into the options.
    // Only the options in memory change here.
    GetOptions().CuttingToleranceMM = CuttingToleranceFromTyped(m_tolerance->GetValue());
    QDialog::accept();
}

NestingSettingsDialog::NestingSettingsDialog(QWidget* parent) : CContextDialog(154, parent)
{
    setWindowTitle(tr("Nesting settings "));
    QFormLayout* form = FormOf(this);
    // The numbers are not in rising order: 1182 belongs to 90 degrees, 1181 to 180 and 1183 to
    // 270. Both arrays are matched by index, and showEvent and accept count on the same order.
    const int ids[3] = {1182, 1181, 1183};
    const int degrees[3] = {90, 180, 270};
    for (int i = 0; i < 3; ++i) {
        // Angle and degree sign are filled in by arg, so the three boxes share a single text to
        // translate.
        m_rotate[i] = Named(
            new QCheckBox(
                tr("Enable to rotate parts of %1%2 to improve the nesting").arg(degrees[i]).arg(QChar(0x00B0)), this),
            ids[i]);
        form->addRow(m_rotate[i]);
    }
    form->addRow(new QLabel(tr("(enabling these options causes a slower processing)"), this));
    // Both lists are stored by index: side 0 is the bottom and 3 the right, precision 0 is low and
    // 3 very high. The entries must therefore keep their order.
    m_disposition = ListCombo(1179, {tr("Bottom side"), tr("Left side"), tr("Top side"), tr("Right side")}, this);
    m_precision = ListCombo(1178, {tr("Low"), tr("Normal"), tr("High"), tr("Very High")}, this);
    form->addRow(tr("Dispose parts at the :"), WithUnit(m_disposition, new QLabel(tr("of the Sheet"), this), this));
    form->addRow(tr("Placement precision :"), m_precision);
    form->addRow(new QLabel(tr("(the higher the precision -> the slower the processing)"), this));
    AddOkCancel(this, OuterOf(this), true);
}

// Filling at showing time lets values put into m_values after construction still reach the
// controls. It also means that showing the same dialog again drops whatever was typed and
// cancelled before.
void NestingSettingsDialog::showEvent(QShowEvent* event)
{
    const int32_t flags[3] = {m_values.Rotate90, m_values.Rotate180, m_values.Rotate270};
    for (int i = 0; i < 3; ++i)
        m_rotate[i]->setChecked(flags[i] != 0);
    m_disposition->setCurrentIndex(m_values.Disposition);
    m_precision->setCurrentIndex(m_values.Precision);
    CContextDialog::showEvent(event);
}

// The result stays in m_values for the code that opened the dialog; nothing is saved here.
void NestingSettingsDialog::accept()
{
    m_values.Rotate90 = m_rotate[0]->isChecked() ? 1 : 0;
    m_values.Rotate180 = m_rotate[1]->isChecked() ? 1 : 0;
    m_values.Rotate270 = m_rotate[2]->isChecked() ? 1 : 0;
    m_values.Disposition = m_disposition->currentIndex();
    m_values.Precision = m_precision->currentIndex();
    QDialog::accept();
}

// Opened by the dialog host that BuildCutPathMenus sets for the .cut export, which reports to the
// export whether OK was pressed.
CutFileDialog::CutFileDialog(CDialCutFile& values, QWidget* parent) : CContextDialog(168, parent), m_values(values)
{
    setWindowTitle(tr("GMFC .cut file creation"));
    QFormLayout* form = FormOf(this);
    m_foam = Named(new QLineEdit(Q(values.FoamName), this), 1275);
    m_table = Named(new QLineEdit(Q(values.TableName), this), 1276);
    m_fast = Named(new CEditReal(this), 1278);
    m_fast->SetValue(values.FastSpeed, 2);
    // The heat is a percentage: digits only, at most 100 on OK.
    m_heat = Named(new CEditIntPositive(this), 1279);
    m_heat->SetValue(values.Heat);
    form->addRow(tr("Foam name:"), m_foam);
    form->addRow(tr("Table name:"), m_table);
    // The unit is mm/s whatever unit of measure is chosen, so accept converts nothing for display
    // and names mm/s in its message too.
    form->addRow(tr("Fast move speed:"), WithUnit(m_fast, new QLabel("mm/s", this), this));
    form->addRow(tr("Heat (0-100):"), WithUnit(m_heat, new QLabel("%", this), this));
    AddOkCancel(this, OuterOf(this), false);
}

void CutFileDialog::accept()
{
    // The file's own lowest fast speed (mm/s) and highest heat (percent).
    constexpr double kMinFastSpeed = 0.01;
    constexpr int kMaxHeat = 100;
    constexpr double kSecondsPerMinute = 60.0;
    // A speed under the minimum is raised to 0.01 mm/s and not refused. SpeedKept wants mm/min, so
    // 10 mm/s is tested as 600.
    const double fast = std::max(m_fast->GetValue(), kMinFastSpeed);
    if (!SpeedKept(m_fast, fast * kSecondsPerMinute,
                   SpeedRange(tr("Fast move speed"), kMinFastSpeed, kMaxMachineSpeedMMmin / kSecondsPerMinute,
                              QStringLiteral("mm/s"))))
        return;
    // The heat is clamped without a message, unlike the speed: a typed 150 is handed over as 100.
    // The clamped values are passed on only after the speed was accepted.
    m_values.OnOk(m_foam->text().toStdString(), m_table->text().toStdString(), fast,
                  std::clamp(m_heat->GetValue(), 0, kMaxHeat));
    QDialog::accept();
}

#include "ui/cam/CDialGCodeMillSettings.h"

#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

enum : int {
    kHeader = 1633,
    kFooter = 1634,
    kNumbering = 1635,
    kFirst = 1636,
    kStep = 1637,
    kBlank = 1649,
    kBlankAfterG = 1650,
    kTwoDigits = 1651,
    kG93 = 1142,
    kSpeed = 2458,
    kX = 1029,
    kY = 1030,
    kZ = 1031,
    kRot = 1032,
    kSpindleOn = 2459,
    kSpindleOff = 2460,
    kComments = 1811,
    kPrefix = 1812,
    kSuffix = 1813,
};

template <class T>
T* Named(T* w, int id)
{
    CContextDialog::SetControlId(w, id);
    w->setObjectName(QString("ctl%1").arg(id));
    return w;
}

}  // namespace

CDialGCodeMillSettings::CDialGCodeMillSettings(StackedMachine machine, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_formatter(machine)
{
    m_formatter.LoadSettings();
    setWindowTitle(QString("G-code file creation settings for Stacked Parts foam Milling ") +
                   (machine == StackedMachine::Lathe ? "Lathe type" : "Table type"));
    auto* layout = new QGridLayout(this);
    auto* texts = new QFormLayout;
    texts->addRow("Header :", Named(new QPlainTextEdit(this), kHeader));
    texts->addRow("Footer :", Named(new QPlainTextEdit(this), kFooter));
    layout->addLayout(texts, 0, 0);

    auto* numbers = new QFormLayout;
    numbers->addRow(Named(new QCheckBox("Apply blocks enumeration N :", this), kNumbering));
    numbers->addRow("First value :", Named(new CEditInt(this), kFirst));
    numbers->addRow("step :", Named(new CEditInt(this), kStep));
    numbers->addRow(Named(new QCheckBox("Add 'blank space' between instructions", this), kBlank));
    numbers->addRow(Named(new QCheckBox("Add 'blank space' only after GXX commands", this), kBlankAfterG));
    numbers->addRow(Named(new QCheckBox("Force to 2 digit G command (G01)", this), kTwoDigits));
    numbers->addRow(Named(new QCheckBox("Use G93 mode (suggested option, when possible)", this), kG93));
    auto* speed = new QHBoxLayout;
    speed->addWidget(Named(new CEditRealPositive(this), kSpeed));
    speed->addWidget(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev() + "/min"), this));
    numbers->addRow("Milling Speed:", speed);
    layout->addLayout(numbers, 0, 1);

    auto* axes = new QFormLayout;
    const QStringList axisNames{"X", "Y", "Z", "A", "B", "C", "U", "V", "W"};
    const QStringList spindleNames{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9"};
    const auto combo = [&](int id, const QStringList& items) {
        auto* box = Named(new QComboBox(this), id);
        box->setEditable(true);
        box->addItems(items);
        return box;
    };
    axes->addRow("Name of standard X axis :", combo(kX, axisNames));
    axes->addRow("Name of standard Y axis :", combo(kY, axisNames));
    axes->addRow("Name of standard Z axis :", combo(kZ, axisNames));
    axes->addRow("Name of Rotary axis :", combo(kRot, axisNames));
    axes->addRow("Command to switch ON the Spindle:", combo(kSpindleOn, spindleNames));
    axes->addRow("Command to switch OFF the Spindle:", combo(kSpindleOff, spindleNames));
    axes->addRow(Named(new QCheckBox("Add comments to the GCode file, prefixed/suffixed by :", this), kComments));
    auto* affixes = new QHBoxLayout;
    affixes->addWidget(Named(new QLineEdit(this), kPrefix));
    affixes->addWidget(Named(new QLineEdit(this), kSuffix));
    axes->addRow(affixes);
    layout->addLayout(axes, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton("OK", this), 1);
    auto* cancel = Named(new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDialGCodeMillSettings::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const auto check = [this](int id) { return findChild<QCheckBox*>(QString("ctl%1").arg(id)); };
    connect(check(kNumbering), &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // At most one of the two blank options.
    connect(check(kBlank), &QCheckBox::toggled, this, [check](bool on) {
        if (on)
            check(kBlankAfterG)->setChecked(false);
    });
    connect(check(kBlankAfterG), &QCheckBox::toggled, this, [check](bool on) {
        if (on)
            check(kBlank)->setChecked(false);
    });
}

void CDialGCodeMillSettings::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const CDialGCodeMill& f = m_formatter;
    const auto find = [this](int id) { return findChild<QWidget*>(QString("ctl%1").arg(id)); };
    static_cast<QPlainTextEdit*>(find(kHeader))->setPlainText(QString::fromStdString(f.Header).remove('\r'));
    static_cast<QPlainTextEdit*>(find(kFooter))->setPlainText(QString::fromStdString(f.Footer).remove('\r'));
    static_cast<QCheckBox*>(find(kNumbering))->setChecked(f.AbilitaNumBlocchi != 0);
    static_cast<CEditInt*>(find(kFirst))->SetValue(f.NumBloccoIniziale);
    static_cast<CEditInt*>(find(kStep))->SetValue(f.NumBloccoPasso);
    static_cast<QCheckBox*>(find(kBlank))->setChecked(f.AddSpazio != 0);
    static_cast<QCheckBox*>(find(kBlankAfterG))->setChecked(f.AddSpazioDopoG != 0);
    static_cast<QCheckBox*>(find(kTwoDigits))->setChecked(f.UsaGXX != 0);
    static_cast<QCheckBox*>(find(kG93))->setChecked(f.UsaG93 != 0);
    static_cast<CEditRealPositive*>(find(kSpeed))->SetValue(GetUnitOfMeasure().FromMM(f.VelocitaMillMM_Min), 2);
    const auto setText = [&](int id, const std::string& text) {
        static_cast<QComboBox*>(find(id))->setCurrentText(QString::fromStdString(text));
    };
    setText(kX, f.NomeAsseX);
    setText(kY, f.NomeAsseY);
    setText(kZ, f.NomeAsseZ);
    setText(kRot, f.NomeAsseRot);
    setText(kSpindleOn, f.NomeMotoreOn);
    setText(kSpindleOff, f.NomeMotoreOff);
    static_cast<QCheckBox*>(find(kComments))->setChecked(f.AddCommenti != 0);
    static_cast<QLineEdit*>(find(kPrefix))->setText(QString::fromStdString(f.PrefissoCommento));
    static_cast<QLineEdit*>(find(kSuffix))->setText(QString::fromStdString(f.PostfissoCommento));
    UpdateEnabling();
}

void CDialGCodeMillSettings::UpdateEnabling()
{
    const bool numbering = findChild<QCheckBox*>(QString("ctl%1").arg(kNumbering))->isChecked();
    EnableItem(kFirst, numbering);
    EnableItem(kStep, numbering);
}

void CDialGCodeMillSettings::accept()
{
    CDialGCodeMill& f = m_formatter;
    const auto find = [this](int id) { return findChild<QWidget*>(QString("ctl%1").arg(id)); };
    const auto checked = [&](int id) { return static_cast<QCheckBox*>(find(id))->isChecked() ? 1 : 0; };
    const auto text = [&](int id) { return static_cast<QComboBox*>(find(id))->currentText().trimmed().toStdString(); };
    const auto typed = [&](int id) {
        // Lines as CR LF, the way the stored text turns back.
        return static_cast<QPlainTextEdit*>(find(id))->toPlainText().replace("\n", "\r\n").toStdString();
    };
    f.Header = typed(kHeader);
    f.Footer = typed(kFooter);
    f.AbilitaNumBlocchi = checked(kNumbering);
    f.NumBloccoIniziale = static_cast<CEditInt*>(find(kFirst))->GetValue();
    f.NumBloccoPasso = static_cast<CEditInt*>(find(kStep))->GetValue();
    f.AddSpazio = checked(kBlank);
    f.AddSpazioDopoG = checked(kBlankAfterG);
    f.UsaGXX = checked(kTwoDigits);
    f.UsaG93 = checked(kG93);
    f.VelocitaMillMM_Min =
        std::max(kMillMinSpeed, GetUnitOfMeasure().ToMM(static_cast<CEditRealPositive*>(find(kSpeed))->GetValue()));
    f.NomeAsseX = text(kX);
    f.NomeAsseY = text(kY);
    f.NomeAsseZ = text(kZ);
    f.NomeAsseRot = text(kRot);
    f.NomeMotoreOn = text(kSpindleOn);
    f.NomeMotoreOff = text(kSpindleOff);
    f.AddCommenti = checked(kComments);
    f.PrefissoCommento = static_cast<QLineEdit*>(find(kPrefix))->text().toStdString();
    f.PostfissoCommento = static_cast<QLineEdit*>(find(kSuffix))->text().toStdString();
    f.UpdateSpacing();
    f.SaveSettings();
    CContextDialog::accept();
}

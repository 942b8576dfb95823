#include "ui/cam/CDialGCodeStackedSettings.h"

#include "cam/hotwire/GCodeText.h"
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
#include <QVBoxLayout>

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
    kRpm = 1189,
    kHL = 1762,
    kHR = 1764,
    kVL = 1763,
    kVR = 1765,
    kRot = 1032,
    kThreeAxes = 1141,
    kWireOn = 1769,
    kWireOff = 1770,
    kComments = 1811,
    kPrefix = 1812,
    kSuffix = 1813,
};

template <class T>
T* Named(QWidget* owner, T* w, int id)
{
    CContextDialog::SetControlId(w, id);
    w->setObjectName(QString("ctl%1").arg(id));
    (void)owner;
    return w;
}

QString Typed(QPlainTextEdit* edit)
{
    // Lines as CR LF, the way the stored text turns back.
    return edit->toPlainText().replace("\n", "\r\n");
}

}  // namespace

CDialGCodeStackedSettings::CDialGCodeStackedSettings(StackedMachine machine, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_formatter(machine)
{
    m_formatter.LoadSettings();
    setWindowTitle(QString("G-code file creation settings for Stacked Parts foam cutting - ") +
                   (machine == StackedMachine::Lathe ? "Lathe type" : "Table type"));
    auto* layout = new QGridLayout(this);
    auto* texts = new QFormLayout;
    texts->addRow("Header :", Named(this, new QPlainTextEdit(this), kHeader));
    texts->addRow("Footer :", Named(this, new QPlainTextEdit(this), kFooter));
    layout->addLayout(texts, 0, 0);

    auto* numbers = new QFormLayout;
    numbers->addRow(Named(this, new QCheckBox("Apply blocks enumeration N :", this), kNumbering));
    numbers->addRow("First value :", Named(this, new CEditInt(this), kFirst));
    numbers->addRow("step :", Named(this, new CEditInt(this), kStep));
    numbers->addRow(Named(this, new QCheckBox("Add a blank between instructions", this), kBlank));
    numbers->addRow(Named(this, new QCheckBox("Add a blank only after G commands", this), kBlankAfterG));
    numbers->addRow(Named(this, new QCheckBox("Use G00, G01 instead of G0, G1", this), kTwoDigits));
    numbers->addRow(Named(this, new QCheckBox("Use G93 mode (suggested option, when possible)", this), kG93));
    numbers->addRow("Rotation speed (RpM) :", Named(this, new CEditRealPositive(this), kRpm));
    layout->addLayout(numbers, 0, 1);

    auto* axes = new QFormLayout;
    const QStringList axisNames{"A", "B", "C", "U", "V", "W", "X", "Y", "Z"};
    const QStringList wireNames{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9"};
    const auto combo = [&](int id, const QStringList& items) {
        auto* box = Named(this, new QComboBox(this), id);
        box->setEditable(true);
        box->addItems(items);
        return box;
    };
    axes->addRow("Horizontal left :", combo(kHL, axisNames));
    axes->addRow("Vertical left :", combo(kVL, axisNames));
    axes->addRow("Horizontal right :", combo(kHR, axisNames));
    axes->addRow("Vertical right :", combo(kVR, axisNames));
    axes->addRow("Rotary axis :", combo(kRot, axisNames));
    axes->addRow(Named(this, new QCheckBox("Use just 3 axes, left and right carriages are linked", this), kThreeAxes));
    axes->addRow("Hot wire On :", combo(kWireOn, wireNames));
    axes->addRow("Hot wire Off :", combo(kWireOff, wireNames));
    axes->addRow(Named(this, new QCheckBox("Add comments to the GCode file, prefixed/suffixed by :", this), kComments));
    auto* affixes = new QHBoxLayout;
    affixes->addWidget(Named(this, new QLineEdit(this), kPrefix));
    affixes->addWidget(Named(this, new QLineEdit(this), kSuffix));
    axes->addRow(affixes);
    layout->addLayout(axes, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto* ok = Named(this, new QPushButton("OK", this), 1);
    auto* cancel = Named(this, new QPushButton("Cancel", this), 2);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CDialGCodeStackedSettings::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const auto check = [this](int id) { return findChild<QCheckBox*>(QString("ctl%1").arg(id)); };
    connect(check(kNumbering), &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(check(kThreeAxes), &QCheckBox::toggled, this, [this] {
        UpdateEnabling();
        MirrorRightAxes();
    });
    // The two blank options exclude each other.
    connect(check(kBlank), &QCheckBox::toggled, this, [check](bool on) {
        if (on)
            check(kBlankAfterG)->setChecked(false);
    });
    connect(check(kBlankAfterG), &QCheckBox::toggled, this, [check](bool on) {
        if (on)
            check(kBlank)->setChecked(false);
    });
    for (int id : {kHL, kVL})
        connect(findChild<QComboBox*>(QString("ctl%1").arg(id)), &QComboBox::currentTextChanged, this,
                [this] { MirrorRightAxes(); });
}

void CDialGCodeStackedSettings::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const CDialGCodeStacked& f = m_formatter;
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
    static_cast<CEditRealPositive*>(find(kRpm))->SetValue(f.VelocitaRotRpM, 2);
    const auto setText = [&](int id, const std::string& text) {
        static_cast<QComboBox*>(find(id))->setCurrentText(QString::fromStdString(text));
    };
    setText(kHL, f.NomeAsseHL);
    setText(kVL, f.NomeAsseVL);
    setText(kHR, f.NomeAsseHR);
    setText(kVR, f.NomeAsseVR);
    setText(kRot, f.NomeAsseRot);
    setText(kWireOn, f.NomeFiloOn);
    setText(kWireOff, f.NomeFiloOff);
    static_cast<QCheckBox*>(find(kThreeAxes))->setChecked(f.Modo3Assi != 0);
    static_cast<QCheckBox*>(find(kComments))->setChecked(f.AddCommenti != 0);
    static_cast<QLineEdit*>(find(kPrefix))->setText(QString::fromStdString(f.PrefissoCommento));
    static_cast<QLineEdit*>(find(kSuffix))->setText(QString::fromStdString(f.PostfissoCommento));
    UpdateEnabling();
    MirrorRightAxes();
}

void CDialGCodeStackedSettings::UpdateEnabling()
{
    const bool numbering = findChild<QCheckBox*>(QString("ctl%1").arg(kNumbering))->isChecked();
    const bool threeAxes = findChild<QCheckBox*>(QString("ctl%1").arg(kThreeAxes))->isChecked();
    EnableItem(kFirst, numbering);
    EnableItem(kStep, numbering);
    EnableItem(kHR, !threeAxes);
    EnableItem(kVR, !threeAxes);
}

void CDialGCodeStackedSettings::MirrorRightAxes()
{
    // Linked carriages: the right axes are shown with the left names.
    if (!findChild<QCheckBox*>(QString("ctl%1").arg(kThreeAxes))->isChecked())
        return;
    const auto combo = [this](int id) { return findChild<QComboBox*>(QString("ctl%1").arg(id)); };
    combo(kHR)->setCurrentText(combo(kHL)->currentText());
    combo(kVR)->setCurrentText(combo(kVL)->currentText());
}

void CDialGCodeStackedSettings::accept()
{
    CDialGCodeStacked& f = m_formatter;
    const auto find = [this](int id) { return findChild<QWidget*>(QString("ctl%1").arg(id)); };
    const auto checked = [&](int id) { return static_cast<QCheckBox*>(find(id))->isChecked() ? 1 : 0; };
    const auto text = [&](int id) { return static_cast<QComboBox*>(find(id))->currentText().trimmed().toStdString(); };
    f.Header = Typed(static_cast<QPlainTextEdit*>(find(kHeader))).toStdString();
    f.Footer = Typed(static_cast<QPlainTextEdit*>(find(kFooter))).toStdString();
    f.AbilitaNumBlocchi = checked(kNumbering);
    f.NumBloccoIniziale = static_cast<CEditInt*>(find(kFirst))->GetValue();
    f.NumBloccoPasso = static_cast<CEditInt*>(find(kStep))->GetValue();
    f.AddSpazio = checked(kBlank);
    f.AddSpazioDopoG = checked(kBlankAfterG);
    f.UsaGXX = checked(kTwoDigits);
    f.UsaG93 = checked(kG93);
    f.VelocitaRotRpM = std::max(kStackedMinRpm, static_cast<CEditRealPositive*>(find(kRpm))->GetValue());
    f.NomeAsseHL = text(kHL);
    f.NomeAsseVL = text(kVL);
    f.NomeAsseHR = text(kHR);
    f.NomeAsseVR = text(kVR);
    f.NomeAsseRot = text(kRot);
    f.Modo3Assi = checked(kThreeAxes);
    f.NomeFiloOn = text(kWireOn);
    f.NomeFiloOff = text(kWireOff);
    f.AddCommenti = checked(kComments);
    f.PrefissoCommento = static_cast<QLineEdit*>(find(kPrefix))->text().toStdString();
    f.PostfissoCommento = static_cast<QLineEdit*>(find(kSuffix))->text().toStdString();
    f.UpdateSpacing();
    f.SaveSettings();
    CContextDialog::accept();
}

/*
 * Builds the controls the rotary G-code dialogs share and moves their values between the widgets
 * and a CRotaryGCodeFormatter. No widget pointers are kept: the fields are found again by object
 * name, so the ids below tie the building code to the loading and storing code. The block format
 * page must be added before the buttons, whose wiring looks up its check boxes. LoadCommon and
 * StoreCommon also need the comment rows.
 */
#include "ui/cam/RotaryGCodeSettingsDialog.h"

#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Find turns these numbers into names, kHeader into "ctl1633" for example, so a derived dialog
// must not reuse one for its own rows.
enum : int {
    kOk = 1,
    kCancel = 2,
    kHeader = 1633,
    kFooter = 1634,
    kNumbering = 1635,
    kFirst = 1636,
    kStep = 1637,
    kBlank = 1649,
    kBlankAfterG = 1650,
    kTwoDigits = 1651,
    kG93 = 1142,
    kComments = 1811,
    kPrefix = 1812,
    kSuffix = 1813,
};

}  // namespace

CRotaryGCodeSettingsDialog::CRotaryGCodeSettingsDialog(int templateId, const QString& title, StackedMachine machine,
                                                       QWidget* parent)
    : CContextDialog(templateId, parent)
{
    // The machine kind is appended without a separator, so title has to bring its own.
    setWindowTitle(title + (machine == StackedMachine::Lathe ? "Lathe type" : "Table type"));
}

QFormLayout* CRotaryGCodeSettingsDialog::AddBlockFormatPage(QGridLayout* layout, const SpacingTexts& spacing)
{
    auto* texts = new QFormLayout;
    texts->addRow("Header :", Named(new QPlainTextEdit(this), kHeader));
    texts->addRow("Footer :", Named(new QPlainTextEdit(this), kFooter));
    layout->addLayout(texts, 0, 0);

    auto* numbers = new QFormLayout;
    numbers->addRow(Named(new QCheckBox("Apply blocks enumeration N :", this), kNumbering));
    numbers->addRow("First value :", Named(new CEditInt(this), kFirst));
    numbers->addRow("step :", Named(new CEditInt(this), kStep));
    numbers->addRow(Named(new QCheckBox(spacing.blank, this), kBlank));
    numbers->addRow(Named(new QCheckBox(spacing.blankAfterG, this), kBlankAfterG));
    numbers->addRow(Named(new QCheckBox(spacing.twoDigits, this), kTwoDigits));
    numbers->addRow(Named(new QCheckBox("Use G93 mode (suggested option, when possible)", this), kG93));
    layout->addLayout(numbers, 0, 1);
    return numbers;
}

QComboBox* CRotaryGCodeSettingsDialog::AddNameList(int id, const QStringList& names)
{
    auto* box = Named(new QComboBox(this), id);
    box->setEditable(true);
    box->addItems(names);
    return box;
}

void CRotaryGCodeSettingsDialog::AddCommentRows(QFormLayout* form)
{
    form->addRow(Named(new QCheckBox("Add comments to the GCode file, prefixed/suffixed by :", this), kComments));
    auto* affixes = new QHBoxLayout;
    affixes->addWidget(Named(new QLineEdit(this), kPrefix));
    affixes->addWidget(Named(new QLineEdit(this), kSuffix));
    form->addRow(affixes);
}

void CRotaryGCodeSettingsDialog::AddButtons(QGridLayout* layout, int row)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton("OK", this), kOk);
    auto* cancel = Named(new QPushButton("Cancel", this), kCancel);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, row, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The lookup gives null for a box not yet created, and connect then makes no link, so
    // AddBlockFormatPage must have run before.
    const auto check = [this](int id) { return findChild<QCheckBox*>(QString("ctl%1").arg(id)); };
    connect(check(kNumbering), &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // The two blank options exclude each other.
    connect(check(kBlank), &QCheckBox::toggled, this, [check](bool on) {
        if (on)
            check(kBlankAfterG)->setChecked(false);
    });
    // Unticking the other box emits toggled(false), which fails the test in its handler, so the
    // two handlers do not keep calling each other.
    connect(check(kBlankAfterG), &QCheckBox::toggled, this, [check](bool on) {
        if (on)
            check(kBlank)->setChecked(false);
    });
}

void CRotaryGCodeSettingsDialog::UpdateEnabling()
{
    const bool numbering = IsChecked(kNumbering);
    EnableItem(kFirst, numbering);
    EnableItem(kStep, numbering);
}

// toggled is emitted only on a real change: loading numbering as off into a box that is already
// off does not run UpdateEnabling.
void CRotaryGCodeSettingsDialog::LoadCommon(const CRotaryGCodeFormatter& f)
{
    // Carriage returns are dropped here and put back by StoreCommon: "A\r\nB" shows as two lines
    // and is stored as "A\r\nB" again, without a doubled return.
    static_cast<QPlainTextEdit*>(Find(kHeader))->setPlainText(QString::fromStdString(f.Header).remove('\r'));
    static_cast<QPlainTextEdit*>(Find(kFooter))->setPlainText(QString::fromStdString(f.Footer).remove('\r'));
    SetChecked(kNumbering, f.AbilitaNumBlocchi != 0);
    static_cast<CEditInt*>(Find(kFirst))->SetValue(f.NumBloccoIniziale);
    static_cast<CEditInt*>(Find(kStep))->SetValue(f.NumBloccoPasso);
    SetChecked(kBlank, f.AddSpazio != 0);
    // With the links of AddButtons in place the later tick wins: if f has both blank flags set,
    // this line unticks kBlank again.
    SetChecked(kBlankAfterG, f.AddSpazioDopoG != 0);
    SetChecked(kTwoDigits, f.UsaGXX != 0);
    SetChecked(kG93, f.UsaG93 != 0);
    SetChecked(kComments, f.AddCommenti != 0);
    static_cast<QLineEdit*>(Find(kPrefix))->setText(QString::fromStdString(f.PrefissoCommento));
    static_cast<QLineEdit*>(Find(kSuffix))->setText(QString::fromStdString(f.PostfissoCommento));
}

void CRotaryGCodeSettingsDialog::StoreCommon(CRotaryGCodeFormatter& f) const
{
    const auto typed = [this](int id) {
        // Lines as CR LF, the way the stored text turns back.
        return static_cast<QPlainTextEdit*>(Find(id))->toPlainText().replace("\n", "\r\n").toStdString();
    };
    f.Header = typed(kHeader);
    f.Footer = typed(kFooter);
    // Flags are stored as 0 or 1 whatever they held before: a 5 loads as ticked and comes back as
    // 1.
    f.AbilitaNumBlocchi = IsChecked(kNumbering) ? 1 : 0;
    f.NumBloccoIniziale = static_cast<CEditInt*>(Find(kFirst))->GetValue();
    f.NumBloccoPasso = static_cast<CEditInt*>(Find(kStep))->GetValue();
    f.AddSpazio = IsChecked(kBlank) ? 1 : 0;
    f.AddSpazioDopoG = IsChecked(kBlankAfterG) ? 1 : 0;
    f.UsaGXX = IsChecked(kTwoDigits) ? 1 : 0;
    f.UsaG93 = IsChecked(kG93) ? 1 : 0;
    f.AddCommenti = IsChecked(kComments) ? 1 : 0;
    f.PrefissoCommento = static_cast<QLineEdit*>(Find(kPrefix))->text().toStdString();
    f.PostfissoCommento = static_cast<QLineEdit*>(Find(kSuffix))->text().toStdString();
}

QWidget* CRotaryGCodeSettingsDialog::Find(int id) const
{
    // Searches children at every depth and gives null when none has the name. The callers cast the
    // result unchecked, so the id must belong to an existing control of the type they expect.
    return findChild<QWidget*>(QString("ctl%1").arg(id));
}

bool CRotaryGCodeSettingsDialog::IsChecked(int id) const
{
    return static_cast<QCheckBox*>(Find(id))->isChecked();
}

void CRotaryGCodeSettingsDialog::SetChecked(int id, bool on)
{
    static_cast<QCheckBox*>(Find(id))->setChecked(on);
}

std::string CRotaryGCodeSettingsDialog::NameText(int id) const
{
    // Reads the edit text, not an item index, so a typed name outside the list counts too; blanks
    // around it are dropped.
    return static_cast<QComboBox*>(Find(id))->currentText().trimmed().toStdString();
}

void CRotaryGCodeSettingsDialog::SetNameText(int id, const std::string& text)
{
    // In an editable box this sets the text even when no item matches, so a stored name missing
    // from the list still shows.
    static_cast<QComboBox*>(Find(id))->setCurrentText(QString::fromStdString(text));
}

/*
 * Two dialogs: one asks a yes or no question, the other edits the five options that govern Smart
 * Regions. The question dialog can open the settings dialog on top of itself and reports its own
 * answer through accept or reject. The settings dialog reads the options when it is built and
 * writes them in accept, both times through the same list of pointers, so combo box and option
 * stay paired by index.
 */
#include "ui/cam/SmartRegionsDialogs.h"

#include "core/settings/COpzioni.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The five options in the order of the dialog's combo boxes.
std::array<int32_t*, 5> SmartRegionOptions(COpzioni& o)
{
    // The pointers lead into the options object itself, so writing through them changes the
    // settings. The order must match kComboIds, labels and groupOf: index 2, the text option,
    // belongs to combo 2366 and group 1.
    return {&o.SmartRegionTipoImportazioneCreaRegioni, &o.SmartRegionTipoImportazioneSoloRegioni,
            &o.SmartRegionTipoTesto, &o.SmartRegionTipoIsola, &o.SmartRegionTipoRegione};
}

}  // namespace

CDialSmartRegions::CDialSmartRegions(const QString& question, QWidget* parent) : QDialog(parent), m_question(question)
{
    setWindowTitle(tr("Smart Regions"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(question, this);
    text->setObjectName("ctl1021");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* yes = new QPushButton(tr("Yes (or press 'Enter')"), this);
    yes->setObjectName("ctl1");
    yes->setDefault(true);
    auto* no = new QPushButton(tr("No (or press 'Esc')"), this);
    no->setObjectName("ctl2");
    // An auto-default button would become the default on getting the focus; switching this off
    // here and on the customize button leaves Enter with Yes.
    no->setAutoDefault(false);
    auto* customize = new QPushButton(tr("Go to customize Smart Regions settings for next time..."), this);
    customize->setObjectName("ctl2366");
    customize->setAutoDefault(false);
    for (QPushButton* b : {yes, no, customize})
        layout->addWidget(b);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // The settings change the next questions; this one stays open.
    connect(customize, &QPushButton::clicked, this, [this] {
        // exec blocks until the settings close. Its result is not needed, since the settings
        // dialog stores the choices itself on OK.
        CDialSmartRegionsSettings settings(this);
        settings.exec();
    });
}

CDialSmartRegionsSettings::CDialSmartRegionsSettings(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Smart Regions feature customization"));
    auto* layout = new QVBoxLayout(this);
    const QString labels[5] = {tr("Regions will be created when possible:"),
                               tr("Other elements will be ignored/deleted:"), tr("It will be converted to Regions:"),
                               tr("1) It will be added as an Island of the underlying Region:"),
                               tr("2) If 1) don't apply,  it will be converted to a Region:")};
    const QString groups[3] = {tr("When you Import a Dxf, Dwg, Hpgl, Plt or Dat file: "), tr("When you draw a Text: "),
                               tr("When you draw a Closed non autointersecting Element: ")};
    // Gives the group box for each option: 0 and 1 go to the import group, 2 to the text group, 3
    // and 4 to the closed element group.
    const int groupOf[5] = {0, 0, 1, 2, 2};
    QFormLayout* forms[3] = {};
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(groups[g], this);
        forms[g] = new QFormLayout(box);
        layout->addWidget(box);
    }
    const auto options = SmartRegionOptions(GetOptions());
    for (int i = 0; i < 5; ++i) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("ctl%1").arg(kComboIds[static_cast<size_t>(i)]));
        SetControlId(combo, kComboIds[static_cast<size_t>(i)]);
        // The item positions are the stored values, 0 Never, 1 Ask and 2 Always, and accept saves
        // the index, so reordering the items would change the meaning of saved settings.
        combo->addItem(tr("Never"), 0);
        combo->addItem(tr("Ask"), 1);
        combo->addItem(tr("Always"), 2);
        // A stored value out of range is shown as the nearest choice, 7 as Always and -1 as Never,
        // and OK then stores that choice.
        combo->setCurrentIndex(std::clamp(*options[static_cast<size_t>(i)], 0, 2));
        forms[groupOf[i]]->addRow(labels[i], combo);
        m_combos[static_cast<size_t>(i)] = combo;
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ctl1");
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("ctl2");
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName("ctl9");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A help role button triggers neither accepted nor rejected, so it needs a connection of its
    // own.
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    layout->addWidget(buttons);
}

void CDialSmartRegionsSettings::accept()
{
    // All five options are written before the base class ends the dialog, so code waiting on exec
    // already sees the new values.
    const auto options = SmartRegionOptions(GetOptions());
    for (int i = 0; i < 5; ++i)
        *options[static_cast<size_t>(i)] = m_combos[static_cast<size_t>(i)]->currentIndex();
    CContextDialog::accept();
}

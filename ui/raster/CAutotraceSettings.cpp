/*
 * Builds a two-page settings sheet from two tables of key names and copies values between its
 * controls and a settings record. The caller's record is edited directly: Show fills the controls
 * from it, Take writes the controls back on OK, and the reset button puts defaults into it at
 * once. DoModal therefore keeps a copy while the sheet runs and restores it on any result but OK;
 * running the dialog with plain exec would lose that restore. A list of bindings ties each key to
 * its control, and KeyOf finds the matching record member by name.
 */
#include "ui/raster/CAutotraceSettings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <stdexcept>

namespace {
// Upper limit of the value boxes. A spin box clamps and rounds what it is given, so with two
// decimals a record value of 0.126 is shown as 0.13, and OK writes 0.13 back.
constexpr double kLargestValue = 1e6;
constexpr const char* kTimesTolerance = "x  the main \"Tracing tolerance\"";
}  // namespace

// The record is held by reference, so it must outlive the sheet. Show runs last because it needs
// the complete binding list and both radio buttons.
CAutotraceSettings::CAutotraceSettings(CAutotraceParams& record, QWidget* parent, std::filesystem::path file)
    : QDialog(parent), m_record(record), m_file(std::move(file))
{
    setWindowTitle("Autotrace Settings");
    auto* tabs = new QTabWidget(this);
    auto makeEdit = [](QWidget* page) {
        auto* e = new QDoubleSpinBox(page);
        e->setDecimals(2);
        e->setRange(0.0, kLargestValue);
        return e;
    };

    auto* general = new QWidget(tabs);
    auto* g = new QGridLayout(general);
    // Each row yields two bindings. Both names must be keys of CAutotraceParams, the first of an
    // integer member and the second of a double one.
    const struct {
        const char* check;
        const char* edit;
        const char* text;
        const char* after;
    } page1[] = {
        {"UseArcs", "UseArcsTollFactor",
         "Enable using  Arcs for traced elements applying a Tolerance =", kTimesTolerance},
        {"UseCircles", "UseCirclesTollFactor",
         "Enable using  Circles for traced elements applying a Tolerance =", kTimesTolerance},
        {"UseEllipses", "UseEllipsesTollFactor",
         "Enable using Ellipses for traced elements applying a Tolerance =", kTimesTolerance},
        {"UseSplines", "UseSplinesTollFactor",
         "Enable using Splines for traced elements applying a Tolerance =", kTimesTolerance},
        {"UseSmartPol", "UseSmartPolTollFactor",
         "Enable Smart Polylines for traced elements applying a Tolerance =", kTimesTolerance},
        {"EliminaCorti", "EliminaCortiLenPix", "Don't generate elements shorter than ", "pixels"},
    };
    int row = 0;
    for (const auto& r : page1) {
        auto* check = new QCheckBox(r.text, general);
        auto* edit = makeEdit(general);
        g->addWidget(check, row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(new QLabel(r.after, general), row, 2);
        // The row "UseArcs" gives one binding for the check box and one for "UseArcsTollFactor",
        // whose last field names that check box as the one that enables the edit.
        m_bound.push_back({r.check, check, nullptr, nullptr});
        m_bound.push_back({r.edit, nullptr, edit, check});
        ++row;
    }
    // Both radio buttons have the same parent, so Qt keeps them exclusive: checking one in Show
    // clears the other.
    m_saveSession = new QRadioButton("Use ALL actual settings only during this Autotracing session", general);
    m_saveNext = new QRadioButton("Use ALL actual settings also in next Autotracing sessions", general);
    m_reset = new QPushButton("Reset ALL settings to default", general);
    g->addWidget(m_saveSession, row++, 0, 1, 3);
    g->addWidget(m_saveNext, row++, 0, 1, 3);
    g->addWidget(m_reset, row++, 0);
    tabs->addTab(general, "General...");

    auto* advanced = new QWidget(tabs);
    auto* a = new QGridLayout(advanced);
    // A row without a check key gets a plain label, and a row without an edit key gets a check box
    // alone.
    const struct {
        const char* check;
        const char* edit;
        const char* text;
    } page2[] = {
        {nullptr, "LenMinSega1", "Min 'sawtooth' length 1 = "},
        {nullptr, "LenMinSega2", ", length 2 = "},
        {"ApprossimaLineePol", "ApprossimaLineePolTollFactor", "Approximate to straight Lines with a tolerance = "},
        {"ApprossimaArchiPol", "ApprossimaArchiPolTollFactor", "Approximate to inner Arcs with a tolerance = "},
        {nullptr, "SplineMinStep", "Min Step in Spline creation = "},
        {nullptr, "SplineMaxSegLen", "Max Segments length = "},
        {nullptr, "SplineMaxLen", "Max Ortho Segments length = "},
        {nullptr, "SplineMinLenSegArea", "Max Angled Segments length = "},
        {"SmartPolEnableSpline", nullptr, "Enable internal spline smoothing when long Lines cannot be used"},
        {"SmartPolEnableSplineTang", nullptr, "Enable internal spline smoothing when long Arcs cannot be used"},
    };
    row = 0;
    for (const auto& r : page2) {
        QCheckBox* check = nullptr;
        if (r.check) {
            check = new QCheckBox(r.text, advanced);
            a->addWidget(check, row, 0);
            m_bound.push_back({r.check, check, nullptr, nullptr});
        } else {
            a->addWidget(new QLabel(r.text, advanced), row, 0);
        }
        if (r.edit) {
            auto* edit = makeEdit(advanced);
            a->addWidget(edit, row, 1);
            // For a labelled row the enabler is null here, which leaves the edit enabled at all
            // times.
            m_bound.push_back({r.edit, nullptr, edit, check});
        }
        ++row;
    }
    tabs->addTab(advanced, "Advanced......");

    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Connected once both pages have filled the list, so check boxes of either page refresh the
    // edits.
    for (const Bound& b : m_bound)
        if (b.check)
            connect(b.check, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // The defaults go into the record before OK is pressed; Cancel can still undo them through
    // DoModal's copy.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_record.SetDefaults();
        Show();
    });
    // Take has to come before accept, because DoModal stores the record as soon as exec returns.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Take();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Show();
}

// Throws for a name the record does not list. Since the constructor's Show looks up every binding,
// a mistyped key in the tables fails when the sheet is built.
const CAutotraceParams::Key& CAutotraceSettings::KeyOf(const char* key) const
{
    for (const CAutotraceParams::Key& k : CAutotraceParams::Keys())
        if (k.name == key)
            return k;
    throw std::logic_error(std::string("no setting ") + key);
}

// Null for an unknown key and also for the key of a value box, as a binding holds only one of the
// two controls.
QCheckBox* CAutotraceSettings::Check(const char* key) const
{
    for (const Bound& b : m_bound)
        if (b.check && std::strcmp(b.key, key) == 0)
            return b.check;
    return nullptr;
}

QDoubleSpinBox* CAutotraceSettings::Edit(const char* key) const
{
    for (const Bound& b : m_bound)
        if (b.edit && std::strcmp(b.key, key) == 0)
            return b.edit;
    return nullptr;
}

void CAutotraceSettings::Show()
{
    for (const Bound& b : m_bound) {
        // The kind of control decides which member pointer is used: integer for a check box,
        // double for an edit.
        const CAutotraceParams::Key& k = KeyOf(b.key);
        if (b.check)
            b.check->setChecked(m_record.*k.intMember != 0);
        else
            b.edit->setValue(m_record.*k.doubleMember);
    }
    (m_record.Save ? m_saveNext : m_saveSession)->setChecked(true);
    // Needed although toggled also calls it: a box whose state did not change sends no signal, so
    // its edit would keep its old enabled state.
    UpdateEnabled();
}

// Disabled edits are read too, so the tolerance of a switched-off option is kept. A nonzero
// integer such as 2 is shown as checked and comes back as 1.
void CAutotraceSettings::Take()
{
    for (const Bound& b : m_bound) {
        const CAutotraceParams::Key& k = KeyOf(b.key);
        if (b.check)
            m_record.*k.intMember = b.check->isChecked() ? 1 : 0;
        else
            m_record.*k.doubleMember = b.edit->value();
    }
    m_record.Save = m_saveNext->isChecked() ? 1 : 0;
}

void CAutotraceSettings::UpdateEnabled()
{
    for (const Bound& b : m_bound)
        if (b.edit && b.enabler)
            b.edit->setEnabled(b.enabler->isChecked());
}

int CAutotraceSettings::DoModal()
{
    // Taken before the sheet runs, since the reset button changes the record while it is open.
    const CAutotraceParams before = m_record;
    // Filled again because the record may have changed since the constructor showed it.
    Show();
    const int result = exec();
    // With OK and Save at 0 the new values live only in the record; the file is written only when
    // Save is 1.
    if (result != QDialog::Accepted)
        m_record = before;
    else if (m_record.Save == 1)
        m_record.Store(m_file);
    return result;
}

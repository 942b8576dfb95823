/*
 * Edits the placement of a rich-text block in m_values. exec loads the controls from there, and
 * OK, Preview and the pick buttons write them back before closing, so a caller can change one
 * value and run the dialog again without losing the rest. Cancel leaves the placement as it was
 * loaded, but the text is replaced as soon as its editor returns. Angles are shown in degrees and
 * stored in radians.
 */
#include "ui/styles/CDialRtfText.h"

#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Degrees per radian, about 57.2958: multiply to show an angle, divide to store it.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Hands the same pointer back with its own type, so a widget can be created, numbered and stored
// in one expression.
template <class W>
W* Numbered(W* w, int id)
{
    CContextDialog::SetControlId(w, id);
    return w;
}

}  // namespace

// Drops the sign and keeps the scale above zero: -2 becomes 2, while 0 or 0.0005 becomes 0.001.
double CRtfTextPlacement::SavedScale(double typed)
{
    const double a = std::fabs(typed);
    return a > kMinScale ? a : kMinScale;
}

// Drops the sign and caps the margin: -5 becomes 5 and 45 becomes 30. Zero is allowed.
double CRtfTextPlacement::SavedMargin(double typed)
{
    const double a = std::fabs(typed);
    return a >= kMaxMargin ? kMaxMargin : a;
}

CDialRtfText::CDialRtfText(QWidget* parent) : CContextDialog(kDialogId, parent)
{
    setObjectName(QStringLiteral("CDialRtfText"));
    setWindowTitle(QStringLiteral("Rich Text Format  (RTF)"));
    m_x = Numbered(new CEditReal(this), 1924);
    m_y = Numbered(new CEditReal(this), 1925);
    m_width = Numbered(new CEditRealPositive(this), 1753);
    m_height = Numbered(new CEditRealPositive(this), 1754);
    m_rotation = Numbered(new CEditReal(this), 1755);
    m_scale = Numbered(new CEditRealPositive(this), 1823);
    m_margin = Numbered(new CEditRealPositive(this), 1931);
    m_white = Numbered(new QCheckBox(QStringLiteral("Draw white background"), this), 1141);

    // The id serves as both control number and dialog result, so the caller can tell which value
    // to pick.
    const auto pick = [this](int id, const char* tip) {
        auto* b = Numbered(new QPushButton(QStringLiteral("x"), this), id);
        b->setToolTip(QString::fromUtf8(tip));
        b->setFixedWidth(24);
        connect(b, &QPushButton::clicked, this, [this, id] { CloseWith(id); });
        return b;
    };
    const auto row = [](QWidget* edit, QWidget* button) {
        auto* h = new QHBoxLayout;
        h->addWidget(edit);
        if (button)
            h->addWidget(button);
        return h;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Central point X :"), row(m_x, pick(kPickCentre, "Pick central point")));
    form->addRow(QStringLiteral("Central point Y :"), row(m_y, nullptr));
    form->addRow(QStringLiteral("Width :"), row(m_width, pick(kPickWidth, "Pick length")));
    form->addRow(QStringLiteral("Height :"), row(m_height, pick(kPickHeight, "Pick height")));
    form->addRow(QString(), row(pick(kPickBoth, "Pick both"), nullptr));
    form->addRow(QStringLiteral("Rotation angle :"), row(m_rotation, pick(kPickAngle, "Pick angle")));
    form->addRow(QStringLiteral("Scale factor :"), m_scale);
    form->addRow(QStringLiteral("Margin thickness (%) :"), m_margin);
    form->addRow(m_white);

    auto* editText = Numbered(new QPushButton(QStringLiteral("Edit text.."), this), kEditText);
    editText->setToolTip(QStringLiteral("Go to RTF editor"));
    connect(editText, &QPushButton::clicked, this, [this] {
        // The editor holds the text while it runs and hands back what it has.
        std::optional<std::string> text = std::move(m_values.richText);
        // A moved-from optional still counts as holding a value; the reset makes it truly empty
        // while the editor runs.
        m_values.richText.reset();
        // Without an editor the text goes back unchanged.
        m_values.richText = m_editor ? m_editor(this, std::move(text)) : std::move(text);
    });
    auto* preview = Numbered(new QPushButton(QStringLiteral("Preview"), this), kPreview);
    connect(preview, &QPushButton::clicked, this, [this] { CloseWith(kPreview); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialRtfText::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(editText);
    bottom->addWidget(preview);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

// Searches nested children too and returns the first match, or null when no control has the id.
QWidget* CDialRtfText::Control(int id) const
{
    for (QWidget* w : findChildren<QWidget*>())
        if (ControlId(w) == id)
            return w;
    return nullptr;
}

void CDialRtfText::LoadControls()
{
    m_x->SetValue(m_values.centre.x, 3);
    m_y->SetValue(m_values.centre.y, 3);
    m_width->SetValue(m_values.width, 3);
    m_height->SetValue(m_values.height, 3);
    m_rotation->SetValue(m_values.rotation * kDegrees, 2);
    m_scale->SetValue(m_values.scale, 3);
    m_margin->SetValue(m_values.margin, 2);
    m_white->setChecked(m_values.whiteBackground != 0);
}

void CDialRtfText::SaveControls()
{
    m_values.centre.x = m_x->GetValue();
    m_values.centre.y = m_y->GetValue();
    // A minus sign is dropped from the sizes, so -50 is stored as 50.
    m_values.width = std::fabs(m_width->GetValue());
    m_values.height = std::fabs(m_height->GetValue());
    // A typed 90 is stored as about 1.5708.
    m_values.rotation = m_rotation->GetValue() / kDegrees;
    m_values.scale = CRtfTextPlacement::SavedScale(m_scale->GetValue());
    m_values.margin = CRtfTextPlacement::SavedMargin(m_margin->GetValue());
    m_values.whiteBackground = m_white->isChecked() ? 1 : 0;
}

int CDialRtfText::exec()
{
    // Loading on each run lets changes made through Values() between runs appear.
    LoadControls();
    return CContextDialog::exec();
}

void CDialRtfText::accept()
{
    SaveControls();
    CContextDialog::accept();
}

// done does not go through accept, so the controls must be saved here; otherwise LoadControls
// would overwrite what was typed before a pick on the next exec.
void CDialRtfText::CloseWith(int id)
{
    SaveControls();
    done(id);
}

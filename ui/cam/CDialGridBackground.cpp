// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The hook is a local static, so it exists from the first call on, whichever caller comes first.
// It starts as an empty function, which ChooseColourIn takes to mean the system's dialog. The
// reference lets SetColourChooser replace it in place.
CDialGridBackground::ColourChooser& ChooserHook()
{
    static CDialGridBackground::ColourChooser hook;
    return hook;
}

// Colours go in and out with red in the lowest byte: 0x00FF8040 opens the dialog at red 0x40,
// green 0x80, blue 0xFF. An installed hook gets the same value and its answer is returned
// unchanged.
std::optional<uint32_t> ChooseColourIn(QWidget* parent, uint32_t start)
{
    if (ChooserHook())
        return ChooserHook()(parent, start);
    const QColor c = QColorDialog::getColor(QColor(start & 0xff, (start >> 8) & 0xff, (start >> 16) & 0xff), parent);
    // A cancelled colour dialog returns an invalid QColor; the empty result tells callers to keep
    // the old colour.
    if (!c.isValid())
        return std::nullopt;
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// 0x00RRGGBB and 0x00BBGGRR into each other.
uint32_t SwapRedBlue(uint32_t c)
{
    // Green stays in place while the outer bytes change sides: 0x00112233 becomes 0x00332211, and
    // a second call gives the first value back. The top byte is dropped.
    return (c & 0x00ff00) | (c & 0xff) << 16 | (c >> 16 & 0xff);
}

// QColor::name() gives the "#rrggbb" form that style sheets take, so 0x000000FF paints the button
// with "#ff0000".
void PaintSwatch(QPushButton* button, uint32_t colorRef)
{
    const QColor c(colorRef & 0xff, (colorRef >> 8) & 0xff, (colorRef >> 16) & 0xff);
    button->setStyleSheet(QStringLiteral("background-color: %1; margin: 1px;").arg(c.name()));
}

}  // namespace

// Returning the previous hook lets a caller put it back afterwards. Passing an empty function
// brings the system's dialog back.
CDialGridBackground::ColourChooser CDialGridBackground::SetColourChooser(ColourChooser chooser)
{
    return std::exchange(ChooserHook(), std::move(chooser));
}

std::optional<uint32_t> CDialGridBackground::ChooseColour(QWidget* parent, uint32_t start)
{
    return ChooseColourIn(parent, start);
}

CDialGridBackground::CDialGridBackground(CDati3DView* scene, C3DPreviewWnd* window, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_scene(scene), m_window(window)
{
    setWindowTitle(QStringLiteral("Grid and background color setting:"));
    // The window keeps red in the high byte, while the chooser and the swatches want it in the low
    // one, so the colour is swapped here and again in Apply. Without a window the edited colour
    // starts as 0, black.
    if (m_window != nullptr)
        m_backgroundColor = SwapRedBlue(m_window->backgroundColor);
    // Created without a parent because the dialog's own layout is the vertical box made further
    // down, which adopts this grid through addLayout.
    auto* grid = new QGridLayout;
    const char* showTexts[3] = {"Show XY grid", "Show XZ grid", "Show YZ grid"};
    const char* colourTexts[3] = {"XY Grid color: ", "XZ Grid color: ", "YZ Grid color: "};
    for (int i = 0; i < 3; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        m_show[k] = new QCheckBox(QString::fromLatin1(showTexts[i]), this);
        // Check boxes and colour buttons take alternate numbers: 1792, 1794, 1796 for the boxes
        // and 1793, 1795, 1797 for the buttons, in the order XY, XZ, YZ.
        SetControlId(m_show[k], 1792 + 2 * i);
        grid->addWidget(m_show[k], i, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(colourTexts[i]), this), i, 1);
        m_colour[k] = new QPushButton(this);
        m_colour[k]->setFixedSize(40, 20);
        SetControlId(m_colour[k], 1793 + 2 * i);
        grid->addWidget(m_colour[k], i, 2);
        // The plane index is captured by value, since the loop variable is gone by the time the
        // button is clicked.
        connect(m_colour[k], &QPushButton::clicked, this, [this, i] { ChooseGridColour(i); });
    }
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    grid->addWidget(new QLabel(QStringLiteral("Axis Steps:"), this), 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Axis Offsets:"), this), 4, 0);
    for (int i = 0; i < 3; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        m_steps[k] = new CEditLengthPositive(this);
        SetControlId(m_steps[k], 1798 + i);
        grid->addWidget(m_steps[k], 3, 1 + i);
        m_offsets[k] = new CEditLength(this);
        SetControlId(m_offsets[k], 1801 + i);
        grid->addWidget(m_offsets[k], 4, 1 + i);
    }
    for (int row = 0; row < 2; ++row) {
        auto* um = new QLabel(unit, this);
        SetControlId(um, 1299 + row);
        grid->addWidget(um, 3 + row, 4);
    }
    grid->addWidget(new QLabel(QStringLiteral("Background color: "), this), 5, 0);
    m_background = new QPushButton(this);
    m_background->setFixedSize(40, 20);
    SetControlId(m_background, 1804);
    grid->addWidget(m_background, 5, 1);
    connect(m_background, &QPushButton::clicked, this, &CDialGridBackground::ChooseBackground);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    SetControlId(apply, kApplyId);
    SetControlId(help, 9);
    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &CDialGridBackground::Apply);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    FillFields();
    PaintSwatches();
}

// Copies the scene into the controls, at opening and again after Apply. Without a scene the
// controls keep their initial state. The Z offset can be edited only while the scene's
// zGridUnderParts is 0.
void CDialGridBackground::FillFields()
{
    if (m_scene == nullptr)
        return;
    for (std::size_t i = 0; i < 3; ++i) {
        m_steps[i]->SetValue(m_scene->gridStep[i]);
        m_offsets[i]->SetValue(m_scene->gridOffset[i]);
    }
    m_show[0]->setChecked(m_scene->showGridXY != 0);
    m_show[1]->setChecked(m_scene->showGridXZ != 0);
    m_show[2]->setChecked(m_scene->showGridYZ != 0);
    m_offsets[2]->setEnabled(m_scene->zGridUnderParts == 0);
}

void CDialGridBackground::PaintSwatches()
{
    if (m_scene != nullptr)
        for (std::size_t i = 0; i < 3; ++i)
            PaintSwatch(m_colour[i], m_scene->gridColor[i]);
    PaintSwatch(m_background, m_backgroundColor);
}

// Writes straight into the scene's colour array, so the choice does not wait for Apply and Cancel
// does not take it back. Only the swatches are repainted here; the grids are rebuilt in Apply.
void CDialGridBackground::ChooseGridColour(int plane)
{
    if (m_scene == nullptr)
        return;
    uint32_t& colour = m_scene->gridColor[static_cast<std::size_t>(plane)];
    if (const std::optional<uint32_t> chosen = ChooseColour(this, colour)) {
        colour = *chosen;
        PaintSwatches();
    }
}

// Changes the dialog's copy alone; the window and the settings get the colour in Apply.
void CDialGridBackground::ChooseBackground()
{
    if (const std::optional<uint32_t> chosen = ChooseColour(this, m_backgroundColor)) {
        m_backgroundColor = *chosen;
        PaintSwatches();
    }
}

// The scene must hold all the new values before RebuildGrids, and the window is redrawn after
// that. Without a scene the method returns before anything is stored.
void CDialGridBackground::Apply()
{
    if (m_scene == nullptr)
        return;
    m_scene->showGridXY = m_show[0]->isChecked() ? 1 : 0;
    m_scene->showGridXZ = m_show[1]->isChecked() ? 1 : 0;
    m_scene->showGridYZ = m_show[2]->isChecked() ? 1 : 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // A step of 3 becomes 10 and one of 800 becomes 500. Offsets are taken without limits.
        m_scene->gridStep[i] = std::clamp(m_steps[i]->GetValue(), kMinStep, kMaxStep);
        m_scene->gridOffset[i] = m_offsets[i]->GetValue();
    }
    const uint32_t background = SwapRedBlue(m_backgroundColor);
    if (m_window != nullptr)
        m_window->backgroundColor = background;
    // The swap leaves the top byte 0, so the cast to a signed integer cannot give a negative
    // number.
    IniFilePath().IniWriteInt(kSection, kBackgroundKey, static_cast<int32_t>(background));
    m_scene->RebuildGrids();
    if (m_window != nullptr)
        m_window->Redraw();
    // Reading the scene back shows the user the steps as clamped, not as typed.
    FillFields();
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/styles/CTextStyle.h"

#include "ui/styles/CDialTextStyle.h"

#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/TextStyleCombos.h"
#include "ui/styles/StyleManagerLogic.h"
#include "ui/styles/StylePreviewImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <numbers>

namespace {
// Edits a caller's CTextStyle in place, through a reference. The constructor loads the controls
// from the style and then connects them, so that a change runs UpdatePreview, which first writes
// all controls into the style and then draws it. The style therefore changes while the dialog is
// open, not just at OK. accept() writes the controls a last time and closes only when the name is
// present and free.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = 0.017453292519943295;
constexpr int kPreviewWidth = 360;
constexpr int kPreviewHeight = 90;
// Each %%u switches underlining, so the default sample shows "BcCc" underlined between plain
// letters.
constexpr const char* kDefaultSample = "Aa%%uBcCc%%uDdEeFf 012";
// The position of a name is the fontStyle value stored in the style, so the order must stay.
const char* const kFontStyles[] = {"Normal", "Bold", "Italic", "Bold Italic"};
}  // namespace

// The original name is copied here because ApplyControls overwrites style.name as soon as the
// first preview is drawn. The signals are connected only at the end: a selection made while
// loading would otherwise run ApplyControls before all the controls exist.
CDialTextStyle::CDialTextStyle(CTextStyle& style, const CTextStyleTable* list, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_style(style), m_list(list), m_originalName(style.name)
{
    setObjectName("TextStyleDialog");
    setWindowTitle(tr("Text style"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Text style name :")), 0, 0);
    m_name = new CEditStyleName(this);
    m_name->setObjectName("Name");
    m_name->setText(QString::fromStdString(style.name));
    // The style named exactly "Standard" cannot be renamed here, though its other settings stay
    // editable.
    m_name->setEnabled(style.name != "Standard");
    layout->addWidget(m_name, 0, 1);

    auto* font = new QGroupBox(tr(" Font : "));
    auto* fontLayout = new QGridLayout(font);
    fontLayout->addWidget(new QLabel(tr("Font name :")), 0, 0);
    m_fontNames = new QComboBox;
    m_fontNames->setObjectName("FontName");
    FillFontNameCombo(m_fontNames);
    SelectFontName(m_fontNames, style.fontFace);
    fontLayout->addWidget(m_fontNames, 0, 1);
    fontLayout->addWidget(new QLabel(tr("Font style :")), 1, 0);
    m_fontStyles = new QComboBox;
    m_fontStyles->setObjectName("FontStyle");
    for (const char* name : kFontStyles)
        m_fontStyles->addItem(tr(name));
    // A value beyond the four names selects nothing: 4 is not below the count of 4, so the index
    // becomes -1.
    m_fontStyles->setCurrentIndex(style.fontStyle < m_fontStyles->count() ? style.fontStyle : -1);
    fontLayout->addWidget(m_fontStyles, 1, 1);
    fontLayout->addWidget(new QLabel(tr("Font height :")), 2, 0);
    m_height = new CEditRealPositive(this);
    m_height->setObjectName("Height");
    m_height->SetValue(style.height, 2);
    fontLayout->addWidget(m_height, 2, 1);
    layout->addWidget(font, 1, 0, 1, 2);

    auto* effects = new QGroupBox(tr(" Effects : "));
    auto* effectsLayout = new QGridLayout(effects);
    m_upsideDown = new QCheckBox(tr("Upside down"));
    m_upsideDown->setObjectName("UpsideDown");
    m_upsideDown->setChecked(style.upsideDown != 0);
    m_backwards = new QCheckBox(tr("Backwards"));
    m_backwards->setObjectName("Backwards");
    m_backwards->setChecked(style.backwards != 0);
    effectsLayout->addWidget(m_upsideDown, 0, 0);
    effectsLayout->addWidget(m_backwards, 1, 0);
    effectsLayout->addWidget(new QLabel(tr("Width factor :")), 0, 1);
    m_width = new CEditRealPositive(this);
    m_width->setObjectName("WidthFactor");
    m_width->SetValue(style.widthFactor, 2);
    effectsLayout->addWidget(m_width, 0, 2);
    effectsLayout->addWidget(new QLabel(tr("Oblique angle :")), 1, 1);
    m_oblique = new CEditReal(this);
    m_oblique->setObjectName("ObliqueAngle");
    m_oblique->SetValue(style.obliqueAngle * kRadToDeg, 1);
    effectsLayout->addWidget(m_oblique, 1, 2);
    effectsLayout->addWidget(new QLabel(QStringLiteral("°")), 1, 3);
    layout->addWidget(effects, 2, 0, 1, 2);

    auto* preview = new QGroupBox(tr(" Preview : "));
    auto* previewLayout = new QGridLayout(preview);
    m_sample = new QLineEdit(QString::fromLatin1(kDefaultSample));
    m_sample->setObjectName("Sample");
    auto* update = new QPushButton(tr("Update preview ->"));
    update->setObjectName("UpdatePreview");
    previewLayout->addWidget(m_sample, 0, 0);
    previewLayout->addWidget(update, 1, 0);
    m_preview = new QLabel;
    m_preview->setObjectName("Preview");
    // The label has the size of the drawn image, so the pixmap fits without scaling or cropping.
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    previewLayout->addWidget(m_preview, 0, 1, 2, 1);
    layout->addWidget(preview, 3, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons, 4, 0, 1, 2);
    // accept is virtual, so OK runs the checks of the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });

    // Typing a height or a sample waits for the button; the rest redraws at once.
    connect(m_fontNames, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(m_fontStyles, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    // This fires at each keystroke, so half-typed numbers also pass through the limits in
    // ApplyControls.
    connect(m_width, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(m_oblique, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(m_backwards, &QCheckBox::clicked, this, [this] { UpdatePreview(); });
    connect(m_upsideDown, &QCheckBox::clicked, this, [this] { UpdatePreview(); });
    connect(update, &QPushButton::clicked, this, [this] { UpdatePreview(); });
    // Draws the first picture and, through ApplyControls, already writes the controls' values back
    // to the style when the dialog opens.
    UpdatePreview();
}

// Copies every control into the caller's style, for the preview as well as for OK. The name is
// trimmed but may be empty or taken at this point; only accept() checks it.
void CDialTextStyle::ApplyControls()
{
    m_style.name = m_name->text().trimmed().toStdString();
    m_style.backwards = m_backwards->isChecked() ? 1 : 0;
    m_style.upsideDown = m_upsideDown->isChecked() ? 1 : 0;
    const int fontStyle = m_fontStyles->currentIndex();
    m_style.fontStyle = static_cast<uint8_t>(fontStyle);
    // A font that could not be selected in the list leaves the index at -1, and the style then
    // keeps its own font name.
    if (m_fontNames->currentIndex() >= 0)
        m_style.fontFace = m_fontNames->currentText().toStdString();
    m_style.height = static_cast<float>(m_height->GetValue());
    // The limited value goes into the style only; the field keeps what was typed.
    m_style.widthFactor = static_cast<float>(style_limits::TextWidthFactor(m_width->GetValue()));
    // Degrees become radians before the limit is applied, so the limit works on the unit the style
    // stores: 30 turns into about 0.5236.
    m_style.obliqueAngle = style_limits::TextObliqueAngle(m_oblique->GetValue() * kDegToRad);
}

// The style must be updated before it is drawn, since the drawing takes its settings from m_style
// and just the sample text from a control.
void CDialTextStyle::UpdatePreview()
{
    ApplyControls();
    m_preview->setPixmap(QPixmap::fromImage(
        DrawTextStylePreview(m_style, m_sample->text().toStdString(), kPreviewWidth, kPreviewHeight)));
}

// A refused name keeps the dialog open with the focus on the name field. By then m_style already
// holds the refused text, until the next ApplyControls replaces it.
void CDialTextStyle::accept()
{
    ApplyControls();
    if (m_style.name.empty()) {
        GetReporter().ShowMessage(0, "Text Style name required", MessageType::Error);
        m_name->setFocus();
        return;
    }
    // Without a list the name is not compared with others. The original name goes along because
    // m_style.name already holds the new text, and keeping the old name must not count as a clash.
    if (m_list && !IsStyleNameFree(*m_list, m_style.name, m_originalName)) {
        GetReporter().ShowMessage(0, "A Text Style with this name already exists.", MessageType::Error);
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/commands/CommandDialogs.h"
#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/COpzioni.h"

#include "platform/qt/QPainterDevice.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/TextStyleCombos.h"
#include "ui/styles/MultilineTextRules.h"
#include "ui/styles/StylePreviewImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A five-page sheet edits a MultilineTextJob that it holds by reference. The constructor makes
// sure the job has a style, builds the pages from the job's values and then starts listening to
// tab changes. Leaving a page sends its controls through StorePage into the job, so the job
// changes before OK, and the preview paints from the job rather than from the controls. accept()
// stores the four editable pages once more, which picks up the page still in front.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// A style height at or below this counts as not set; the default text height of the options then
// stands in for it, both in the preview and in the height field.
constexpr double kMinHeight = 1e-7;
constexpr int kStylePreviewWidth = 75;
constexpr int kStylePreviewHeight = 20;
// Rows apart in the preview when each is placed by hand.
constexpr double kManualPitch = 1.3;

// Returns the pointer with its own type, so a control can be made, numbered and assigned in one
// expression.
template <class W>
W* Numbered(W* w, int id)
{
    CContextDialog::SetControlId(w, id);
    return w;
}

// Items of the base style combo carry two blanks before the name, so "Standard" is looked up as "
// Standard". Code that reads an item back drops them with mid(2); the two must change together.
QString BaseStyleItem(const std::string& name)
{
    return QStringLiteral("  ") + QString::fromStdString(name);
}

// The rows as the command will place them, drawn in the style's font.
class CMultilinePreview : public QWidget {
public:
    // Keeps only a reference, so the job must outlive the widget. Each paint reads the job afresh
    // and needs no notice of changes.
    CMultilinePreview(const MultilineTextJob& job, QWidget* parent) : QWidget(parent), m_job(job)
    {
        setMinimumSize(240, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The image is two pixels smaller than the widget and drawn at (1, 1), which leaves a grey
        // frame one pixel wide. The lower bound of 1 keeps the image size positive in a tiny
        // widget.
        const int w = std::max(1, width() - 2), h = std::max(1, height() - 2);
        // A local copy, or a default style when the job has none. It is declared before the
        // curves, so the pointer given to each text stays valid until they are gone.
        const CTextStyle style = m_job.textStyle ? *m_job.textStyle : CTextStyle();
        const double height = style.height > kMinHeight ? style.height : GetOptions().AltezzaTestoDefault;
        // Both are fractions of the text height: the row step below multiplies them by it.
        double ascent = 0.8, descent = 0.2;
        MeasureFontMetrics(style.fontFace, ascent, descent);
        // Rows placed by hand have no fixed spacing to show, so the preview uses a constant pitch
        // and ignores the interlinear factor.
        const double factor = m_job.manualPlacement ? kManualPitch : m_job.interlinear;
        CQVKCurves curves;
        // Rows go straight down from the first base point; an empty row leaves its gap.
        double y = 10.0;
        // Stays false until the first row with text, so empty rows at the top take no space while
        // later ones do. With height 10, ascent 0.8, descent 0.2 and factor 1 a step is 13: for
        // the rows "", "A", "", "B", "A" lands at y = 10 and "B" at 10 - 13 - 13 = -16.
        bool made = false;
        for (const std::string& row : m_job.rows) {
            if (made)
                y -= (height * ascent + height * descent) * kManualPitch * factor;
            if (row.empty())
                continue;
            TextParams text;
            text.content = row;
            text.insertPoint = CPoint2D(10.0, y);
            text.height = height;
            text.alignment = m_job.alignment;
            text.style = &style;
            MakeText(*curves.AddNewCurve(nullptr), text);
            made = true;
        }
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        painter.drawImage(QPoint(1, 1), DrawCurvesFitted(curves, w, h, kMarginPercent));
    }

private:
    static constexpr double kMarginPercent = 10.0;
    const MultilineTextJob& m_job;
};

}  // namespace

// The order matters: the job's style must exist before its values are shown, the pages before the
// builders that put controls on them, and the controls before LoadStylePage fills them.
CDialTestoMultilineaSheet::CDialTestoMultilineaSheet(const CTextStyleTable* styles, const std::string& currentStyle,
                                                     MultilineTextJob& job, QWidget* parent)
    : CContextPropertySheet(kCaptionId, QStringLiteral("Multiline Text"), parent), m_styles(styles),
      m_currentStyle(currentStyle), m_job(job)
{
    setObjectName(QStringLiteral("CDialTestoMultilineaSheet"));
    // The first use starts from the drawing's current style; later uses keep
    // what the sheet made of it.
    if (!m_job.textStyle) {
        // The table may be null. The search goes from the current style to "Standard", and failing
        // both the job gets a default-constructed style.
        const CTextStyle* current = styles ? styles->FindByName(currentStyle) : nullptr;
        if (!current && styles)
            current = styles->FindByName("Standard");
        // The job gets its own copy, so edits on the style page do not reach the table's style.
        m_job.textStyle = current ? std::make_shared<CTextStyle>(*current) : std::make_shared<CTextStyle>();
    }
    // The order must match the Page enum, since the builders index m_pages with it.
    const std::array<std::pair<int, const char*>, 5> pages = {
        {{369, "Text style"}, {370, "Text"}, {371, "Alignment"}, {372, "Placement"}, {373, "Preview"}}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        m_pages[i] = new CContextPropertyPage(pages[i].first, QString::fromUtf8(pages[i].second), this);
        AddPage(m_pages[i]);
    }
    BuildStylePage();
    BuildTextPage();
    BuildAlignmentPage();
    BuildPlacementPage();
    BuildPreviewPage();
    if (QPushButton* apply = Button(kApplyId))
        apply->hide();
    LoadStylePage();
    // Connected last because adding pages can itself change the current tab, when the controls
    // StorePage reads may not exist yet. The signal brings the new index while m_current still
    // names the page being left: going from Text (1) to Preview (4) stores page 1, then sets
    // m_current to 4.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        StorePage(m_current);
        m_current = index;
    });
}

CDialTestoMultilineaSheet::~CDialTestoMultilineaSheet() = default;

// The constructor fills textStyle when it is empty, so the pointer can be dereferenced here.
const CTextStyle& CDialTestoMultilineaSheet::Style() const
{
    return *m_job.textStyle;
}

// Only creates the controls; LoadStylePage puts the values in afterwards.
void CDialTestoMultilineaSheet::BuildStylePage()
{
    CContextPropertyPage* page = m_pages[StylePage];
    auto* form = new QFormLayout(page);
    m_baseStyle = Numbered(new QComboBox(page), 1902);
    m_font = Numbered(new QComboBox(page), 1895);
    m_fontStyle = Numbered(new QComboBox(page), 1896);
    // The position in this list is the stored fontStyle value, 0 to 3, so the items must keep
    // their order.
    m_fontStyle->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")});
    m_height = Numbered(new CEditReal(page), 1897);
    m_width = Numbered(new CEditReal(page), 1898);
    m_oblique = Numbered(new CEditReal(page), 1899);
    m_upsideDown = Numbered(new QCheckBox(QStringLiteral("Upside down"), page), 1141);
    m_backwards = Numbered(new QCheckBox(QStringLiteral("Backwards"), page), 1142);
    form->addRow(QStringLiteral("Base style :"), m_baseStyle);
    form->addRow(QStringLiteral("Font name :"), m_font);
    form->addRow(QStringLiteral("Font style :"), m_fontStyle);
    form->addRow(QStringLiteral("Height :"), m_height);
    form->addRow(QStringLiteral("Width factor :"), m_width);
    form->addRow(QStringLiteral("Oblique angle :"), m_oblique);
    form->addRow(m_upsideDown);
    form->addRow(m_backwards);
    // A base style hands its settings to the new text's style.
    connect(m_baseStyle, &QComboBox::activated, this, [this] {
        // Drops the two leading blanks of the item to get the table's name.
        const std::string name = m_baseStyle->currentText().mid(2).toStdString();
        const CTextStyle* base = m_styles ? m_styles->FindByName(name) : nullptr;
        if (!base)
            return;
        // The name is not copied here; StorePage takes it from the combo when the page is stored.
        CTextStyle& s = *m_job.textStyle;
        s.fontFace = base->fontFace;
        s.fontStyle = base->fontStyle;
        s.height = base->height;
        s.backwards = base->backwards;
        s.upsideDown = base->upsideDown;
        s.widthFactor = base->widthFactor;
        s.obliqueAngle = base->obliqueAngle;
        // The controls must follow the style at once, or the next StorePage would write their old
        // values back over it.
        ShowStyle();
    });
}

void CDialTestoMultilineaSheet::LoadStylePage()
{
    if (m_styles)
        FillTextStyleCombo(m_baseStyle, *m_styles, QSize(kStylePreviewWidth, kStylePreviewHeight));
    else
        m_baseStyle->clear();
    // This match ignores case. If neither the current style nor "Standard" is listed, the index
    // stays -1 and nothing is selected.
    int index = m_baseStyle->findText(BaseStyleItem(m_currentStyle), Qt::MatchFixedString);
    if (index < 0)
        index = m_baseStyle->findText(BaseStyleItem("Standard"), Qt::MatchFixedString);
    // Setting the index in code does not emit activated, so the job's style is not overwritten by
    // the base style shown.
    m_baseStyle->setCurrentIndex(index);
    FillFontNameCombo(m_font);
    // Comes after the font combo is filled, because ShowStyle selects the font in it.
    ShowStyle();
}

void CDialTestoMultilineaSheet::ShowStyle()
{
    const CTextStyle& s = *m_job.textStyle;
    SelectFontName(m_font, s.fontFace);
    // Values above 3 show as the last item, "Bold Italic", since the combo has four.
    m_fontStyle->setCurrentIndex(std::min<int>(s.fontStyle, 3));
    m_height->SetValue(s.height > kMinHeight ? s.height : GetOptions().AltezzaTestoDefault, 2);
    m_width->SetValue(s.widthFactor, 2);
    // The style keeps radians and the field shows degrees: about 0.2618 appears as 15.
    m_oblique->SetValue(s.obliqueAngle * kDegrees, 1);
    m_upsideDown->setChecked(s.upsideDown != 0);
    m_backwards->setChecked(s.backwards != 0);
}

void CDialTestoMultilineaSheet::BuildTextPage()
{
    CContextPropertyPage* page = m_pages[TextPage];
    auto* layout = new QVBoxLayout(page);
    m_text = Numbered(new QPlainTextEdit(page), 1021);
    layout->addWidget(m_text);
    auto* codes = new QHBoxLayout;
    // Each row holds the control number, the button's caption and the code it inserts. The codes
    // enter the text as plain characters.
    const std::array<std::tuple<int, const char*, const char*>, 5> inserts = {{
        {1444, "Underline", "%%U"},
        {1445, "'\u00f8' character", "%%C"},
        {1446, "'\u00b1' character", "%%P"},
        {1447, "'\u00b0' character", "%%D"},
        {1448, "'%' character", "%%%"},
    }};
    for (const auto& [id, text, code] : inserts) {
        auto* b = Numbered(new QPushButton(QString::fromUtf8(text), page), id);
        // The lambda captures this string by value, since the table it comes from ends with the
        // function.
        const QString inserted = QString::fromUtf8(code);
        connect(b, &QPushButton::clicked, this, [this, inserted] { InsertCode(inserted); });
        codes->addWidget(b);
    }
    layout->addLayout(codes);
    auto* edits = new QHBoxLayout;
    auto* undo = Numbered(new QPushButton(QStringLiteral("Undo"), page), 1449);
    auto* copy = Numbered(new QPushButton(QStringLiteral("Copy"), page), 1441);
    auto* paste = Numbered(new QPushButton(QStringLiteral("Paste"), page), 1443);
    connect(undo, &QPushButton::clicked, m_text, &QPlainTextEdit::undo);
    connect(copy, &QPushButton::clicked, m_text, &QPlainTextEdit::copy);
    connect(paste, &QPushButton::clicked, m_text, &QPlainTextEdit::paste);
    for (QPushButton* b : {undo, copy, paste})
        edits->addWidget(b);
    layout->addLayout(edits);
}

// Inserts at the cursor, replacing a selection if there is one. Focus then returns to the editor
// so that typing can go on after the button click.
void CDialTestoMultilineaSheet::InsertCode(const QString& code)
{
    m_text->textCursor().insertText(code);
    m_text->setFocus();
}

void CDialTestoMultilineaSheet::BuildAlignmentPage()
{
    CContextPropertyPage* page = m_pages[AlignmentPage];
    auto* layout = new QVBoxLayout(page);
    // The position in this table is the alignment value, not the control number: "Left" is 2.
    // Reordering the rows would change what stored alignments mean.
    const std::array<std::pair<int, const char*>, 7> labelled = {{
        {1905, "Align - Adjust the text dimension on the base line, adjusting both with and height"},
        {1906, "Fit - Adjust the text dimension on the base line adjusting only text width"},
        {1907, "Left"},
        {1146, "Center"},
        {1147, "Middle - Center the text"},
        {1908, "Right"},
        {1909, "Expand - Adjust the text on the base line adding spaces"},
    }};
    for (std::size_t i = 0; i < labelled.size(); ++i) {
        m_alignments[i] = Numbered(new QRadioButton(QString::fromUtf8(labelled[i].second), page), labelled[i].first);
        layout->addWidget(m_alignments[i]);
    }
    // The nine attachment points of the text block, top left to bottom right.
    auto* picture = Numbered(new QWidget(page), 1911);
    picture->setAutoFillBackground(true);
    QPalette white = picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture->setPalette(white);
    auto* grid = new QGridLayout(picture);
    // 1912 to 1914 are used again on the placement page, so a lookup by number has to stay within
    // one page.
    const std::array<int, 9> ids = {1910, 1912, 1913, 1914, 1915, 1916, 1917, 1918, 1919};
    const std::array<const char*, 9> tips = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* b = Numbered(new QRadioButton(picture), ids[i]);
        b->setToolTip(QString::fromUtf8(tips[i]));
        // The picture continues the numbering after the seven labelled buttons. For i = 5 the
        // button is alignment 12, in row 1 and column 2, with the tip "MR".
        m_alignments[7 + i] = b;
        grid->addWidget(b, static_cast<int>(i / 3), static_cast<int>(i % 3), Qt::AlignCenter);
    }
    layout->addWidget(picture);
    // One group across the labelled buttons and the picture.
    for (QRadioButton* b : m_alignments) {
        // Qt's own exclusivity covers only buttons with the same parent, and the picture's buttons
        // have another one. With it switched off, the handler checks the clicked button and
        // unchecks the rest; clicking a checked button therefore leaves it checked. The handler's
        // setChecked calls do not emit clicked, so it does not call itself.
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, this, [this, b] {
            for (QRadioButton* other : m_alignments)
                other->setChecked(other == b);
        });
    }
    // A value outside 0 to 15 falls back to 2, "Left", so the index below stays within the array.
    const int a = m_job.alignment >= 0 && m_job.alignment < 16 ? m_job.alignment : 2;
    m_alignments[static_cast<std::size_t>(a)]->setChecked(true);
}

void CDialTestoMultilineaSheet::BuildPlacementPage()
{
    CContextPropertyPage* page = m_pages[PlacementPage];
    auto* form = new QFormLayout(page);
    m_spaced = Numbered(new QRadioButton(QStringLiteral("Place the rows with interlinear space = "), page), 1912);
    m_interlinear = Numbered(new CEditReal(page), 1913);
    m_manual = Numbered(new QRadioButton(QStringLiteral("Place every row manually"), page), 1914);
    m_horizontal = Numbered(new QCheckBox(QStringLiteral("Force text to horizontal"), page), 1141);
    form->addRow(m_spaced, m_interlinear);
    form->addRow(m_manual);
    form->addRow(m_horizontal);
    (m_job.manualPlacement ? m_manual : m_spaced)->setChecked(true);
    m_interlinear->SetValue(m_job.interlinear, 2);
    // Set by hand, as the connection below is made after the initial choice and would miss it.
    m_interlinear->setEnabled(!m_job.manualPlacement);
    m_horizontal->setChecked(m_job.forceHorizontal);
    // Both radio buttons have the page as parent and exclude each other, so watching this one also
    // covers the choice of manual placement.
    connect(m_spaced, &QRadioButton::toggled, this, [this](bool on) { m_interlinear->setEnabled(on); });
}

void CDialTestoMultilineaSheet::BuildPreviewPage()
{
    CContextPropertyPage* page = m_pages[PreviewPage];
    auto* layout = new QVBoxLayout(page);
    // The preview gets the job itself and has no controls to store, so StorePage does nothing for
    // this page.
    layout->addWidget(Numbered(new CMultilinePreview(m_job, page), 1018));
}

// Copies one page's controls into the job. The argument is a Page value; the preview page and
// unknown numbers fall to the default and change nothing.
void CDialTestoMultilineaSheet::StorePage(int page)
{
    switch (page) {
    case StylePage: {
        CTextStyle& s = *m_job.textStyle;
        s.upsideDown = m_upsideDown->isChecked() ? 1 : 0;
        s.backwards = m_backwards->isChecked() ? 1 : 0;
        // Without a selected base style the name becomes "Standard".
        s.name = m_baseStyle->currentIndex() >= 0 ? m_baseStyle->currentText().mid(2).toStdString() : "Standard";
        // No selection gives -1, which is raised to 0 because the cast to an unsigned byte would
        // turn it into 255.
        s.fontStyle = static_cast<uint8_t>(std::max(m_fontStyle->currentIndex(), 0));
        // With no font selected the style keeps the font it had.
        if (m_font->currentIndex() >= 0)
            s.fontFace = m_font->currentText().toStdString();
        s.height = static_cast<float>(m_height->GetValue());
        s.widthFactor = static_cast<float>(m_width->GetValue());
        // Back from degrees to radians: 15 becomes about 0.2618.
        s.obliqueAngle = static_cast<float>(m_oblique->GetValue() / kDegrees);
        // Runs after the fields are taken over, so it works on the new values and not on those of
        // the previous store.
        ClampMultilineStyle(s);
        m_job.styleName = s.name;
        return;
    }
    // Replaces the whole row list with the editor's current text.
    case TextPage: m_job.rows = MultilineRowsFromText(m_text->toPlainText().toStdString()); return;
    case AlignmentPage:
        // The index of the checked button is the alignment value; if none is checked the job keeps
        // its old one.
        for (std::size_t i = 0; i < m_alignments.size(); ++i)
            if (m_alignments[i]->isChecked())
                m_job.alignment = static_cast<int32_t>(i);
        return;
    case PlacementPage:
        m_job.manualPlacement = m_manual->isChecked();
        // Stored even when rows are placed by hand, so the factor is still there at the next use.
        m_job.interlinear = m_interlinear->GetValue();
        m_job.forceHorizontal = m_horizontal->isChecked();
        return;
    default: return;
    }
}

// Tab changes store only the page being left, so without this loop the edits on the page in front
// at OK would be lost. The preview, last in the enum, is left out.
void CDialTestoMultilineaSheet::accept()
{
    // Every page's controls count, also of pages not visited in this run.
    for (int p = StylePage; p <= PlacementPage; ++p)
        StorePage(p);
    CContextPropertySheet::accept();
}

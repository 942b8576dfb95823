// Before any Qt header: the path library has a member that Qt's "slots" keyword would replace.
#include "core/model/collection/CQVKCurves.h"

#include "ui/cam/CDialCutText.h"

#include "core/model/drawing/CCadDrawing.h"
#include "core/geometry/CViewMapping.h"
#include "core/model/entities/CDrawContext.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "platform/qt/QPainterDevice.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Changed() restarts this delay at each edit, so keys typed at 0, 200 and 400 ms give a single
// rebuild at 900 ms.
constexpr int kRebuildDelayMs = 500;
constexpr int kGroupedLettersQuestion = 64603;
constexpr const char* kGroupedLettersText =
    "Some letters include more parts.\nWill you keep those parts grouped during Nesting?";
constexpr int kNotAvailable = 64990;
constexpr const char* kVk1Filter = "Varnok file (*.vk1)|*.vk1||";
// Radians in one degree. The settings hold the oblique angle in radians and the field shows
// degrees, so 15 typed becomes about 0.262 stored.
constexpr double kDegree = std::numbers::pi / 180;
// The preview shows the letters with this share of their size around them.
constexpr double kPreviewMarginPercent = 10.0;
const ColorRef kGridBackground = DeviceRgb(240, 240, 240);
const ColorRef kGridLine = DeviceRgb(192, 192, 192);

void NotAvailable(const char* what)
{
    GetReporter().ShowMessage(kNotAvailable, std::string(what) + " is not available in this program.",
                              MessageType::Information);
}

}  // namespace

// The one shared instance, created at the first call. It is returned by reference, so a function
// assigned to it at start-up is seen by every dialog opened afterwards.
CutTextPorts& GetCutTextPorts()
{
    static CutTextPorts ports;
    return ports;
}

// --- preview ----------------------------------------------------------------------------------

CCutTextPreview::CCutTextPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("CutTextPreview");
    setMinimumSize(200, 120);
}

// The drawing is borrowed, not owned. paintEvent() reads it later, so after replacing or deleting
// it the owner must call this again, or pass null, before control returns to the event loop. Null
// leaves a white page.
void CCutTextPreview::SetDrawing(CCadDrawing* drawing, bool grid)
{
    m_drawing = drawing;
    m_grid = grid;
    update();
}

void CCutTextPreview::paintEvent(QPaintEvent*)
{
    // The image is drawn at (2, 2) and is 3 pixels smaller than the widget, which leaves a frame
    // of 2 pixels at the left and top and 1 at the right and bottom: a width of 200 gives an image
    // of 197. The lower bound of 1 keeps the image valid when the widget is squeezed to nothing.
    const int w = std::max(1, width() - 3), h = std::max(1, height() - 3);
    CQImageDevice device(w, h);
    device.FillSolidRect(DeviceRect{0, 0, w, h}, DeviceRgb(255, 255, 255));
    CQVKCurves* curves = m_drawing ? m_drawing->GetCurves() : nullptr;
    if (curves && curves->GetSize() > 0) {
        CRect2D box = curves->GetExtentsRect();
        box.InflatePercent(kPreviewMarginPercent);
        CViewMapping mapping;
        mapping.FitRect(CDeviceRect{0, 0, w, h}, box, true);
        // The fitted box rarely has the widget's proportions, so the image is mapped back to world
        // units to learn what it really shows. The grid has to cover that area, not just the
        // letters' box.
        const CRect2D visible = mapping.DeviceToWorld(CDeviceRect{0, 0, w, h});
        // Device y grows downwards and world y may not, so the two edges are put in order before
        // the height and the loops use them.
        const double top = std::max(visible.top, visible.bottom), bottom = std::min(visible.top, visible.bottom);
        // Stored even when the grid is hidden, so GridStep() follows the zoom of the last paint
        // that had letters.
        m_step = CutTextGridStep(top - bottom);
        if (m_grid) {
            device.FillSolidRect(DeviceRect{0, 0, w, h}, kGridBackground);
            device.SetPen(Pen{PenStyle::Dot, 0, kGridLine});
            // Grid lines fall on multiples of the step, so one passes through the origin. trunc()
            // rounds towards zero, and the extra -1 makes the start lie at or before the edge on
            // both sides of it: with a step of 10, a left edge of 25 starts at 10 and one of -25
            // starts at -30.
            const double x0 = m_step * std::trunc(visible.left / m_step - 1);
            const double y0 = m_step * std::trunc(bottom / m_step - 1);
            for (double x = x0; x < visible.right; x += m_step) {
                device.MoveTo(mapping.ToDeviceX(x), mapping.ToDeviceY(y0));
                device.LineTo(mapping.ToDeviceX(x), mapping.ToDeviceY(top));
            }
            for (double y = y0; y < top; y += m_step) {
                device.MoveTo(mapping.ToDeviceX(x0), mapping.ToDeviceY(y));
                device.LineTo(mapping.ToDeviceX(visible.right), mapping.ToDeviceY(y));
            }
        }
        // The letters are drawn after the grid so that they lie on top of it.
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.backgroundColor = DeviceRgb(255, 255, 255);
        dc.UpdateContrastColors();
        if (dc.Begin()) {
            m_drawing->Draw(dc);
            dc.End();
        }
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(QPoint(2, 2), device.Image());
}

// --- dialog -----------------------------------------------------------------------------------

CDialCutText::CDialCutText(QWidget* parent, const IniFilePath* store)
    : QDialog(parent), m_store(std::make_unique<IniFilePath>(store ? *store : IniFilePath()))
{
    setObjectName("CutTextDialog");
    setWindowTitle("Cut a text");
    setSizeGripEnabled(true);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("Text");
    m_font = new QComboBox(this);
    m_font->setObjectName("FontName");
    m_style = new QComboBox(this);
    m_style->setObjectName("FontStyle");
    // The position in this list is the fontStyle number kept in the settings, so reordering the
    // names would change the meaning of saved styles.
    for (const char* name : kCutTextStyleNames)
        m_style->addItem(name);
    m_height = new CEditLengthPositive(this);
    m_height->setObjectName("FontHeight");
    m_width = new CEditRealPositive(this);
    m_width->setObjectName("WidthFactor");
    m_slant = new CEditReal(this);
    m_slant->setObjectName("ObliqueAngle");
    m_spacingX = new CEditRealPositive(this);
    m_spacingX->setObjectName("SpacingX");
    m_spacingY = new CEditRealPositive(this);
    m_spacingY->setObjectName("SpacingY");
    m_upsideDown = new QCheckBox("Upside down", this);
    m_backwards = new QCheckBox("Backwards", this);
    m_grid = new QCheckBox("Show grid", this);
    m_preview = new CCutTextPreview(this);
    auto* simple = new QPushButton("Simple Cutting", this);
    simple->setObjectName("SimpleCutting");
    auto* advanced = new QPushButton("Advanced Cutting", this);
    advanced->setObjectName("AdvancedCutting");
    auto* save = new QPushButton("Save to a .VK1 file", this);
    save->setObjectName("SaveToFile");
    auto* help = new QPushButton("&Help", this);
    auto* exit = new QPushButton("&Exit", this);
    exit->setObjectName("Exit");
    // A QDialog makes its push buttons auto-default, and Enter in a number field would then press
    // one of them, starting a cut or a save.
    for (QPushButton* b : {simple, advanced, save, help, exit})
        b->setAutoDefault(false);

    auto* form = new QGridLayout;
    int row = 0;
    // Adds one row of label, field and optional unit, then moves on to the next. The check boxes
    // below share a single row, so row advances only with the last of them.
    const auto add = [&](const char* label, QWidget* field, QWidget* after = nullptr) {
        form->addWidget(new QLabel(label, this), row, 0);
        form->addWidget(field, row, 1);
        if (after)
            form->addWidget(after, row, 2);
        ++row;
    };
    add("Text :", m_text);
    add("Font name :", m_font);
    add("Font style :", m_style);
    add("Font height :", m_height, new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitName()), this));
    add("Width factor :", m_width);
    add("Oblique angle :", m_slant);
    add("X Spacing factor :", m_spacingX, new QLabel("%", this));
    add("Y Spacing factor :", m_spacingY, new QLabel("%", this));
    form->addWidget(m_upsideDown, row, 0);
    form->addWidget(m_backwards, row, 1);
    form->addWidget(m_grid, row++, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {simple, advanced, save, help, exit})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_preview, 1);

    if (const QScreen* screen = QWidget::screen())
        setGeometry(screen->availableGeometry().adjusted(10, 10, -10, -10));

    m_timer.setSingleShot(true);
    m_timer.setInterval(kRebuildDelayMs);
    // m_ready holds back every rebuild until the controls are filled. Rebuild() reads all the
    // controls into m_settings, so a signal sent halfway through FillControls() would overwrite
    // loaded values with those of fields still empty.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_ready)
            Rebuild();
    });
    // textEdited reports only the user's typing, not text set by code. The multi-line text box has
    // no such signal, so its textChanged also fires while it is being filled; the first Rebuild()
    // stops the timer that this starts.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{m_height, m_width, m_slant, m_spacingX, m_spacingY})
        connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    // A click is a finished choice, unlike a key in the middle of a number, so check boxes and
    // lists rebuild at once.
    for (QCheckBox* c : {m_upsideDown, m_backwards})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (m_ready)
                Rebuild();
        });
    for (QComboBox* c : {m_font, m_style})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (m_ready)
                Rebuild();
        });
    // The grid does not alter the letters, so the existing drawing is only painted again. Typed
    // values still waiting for the timer are read into the settings here, but reach the letters
    // when it fires.
    connect(m_grid, &QCheckBox::clicked, this, [this] {
        ReadControls();
        if (m_ready)
            m_preview->SetDrawing(m_drawing.get(), m_settings.showGrid);
    });
    connect(simple, &QPushButton::clicked, this, [this] { SimpleCutting(); });
    connect(advanced, &QPushButton::clicked, this, [this] { AdvancedCutting(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveToFile(); });
    connect(exit, &QPushButton::clicked, this, [this] { reject(); });

    // The order matters: load the settings, show them, then let signals rebuild, and finally build
    // the first letters from the controls.
    m_settings.Read(*m_store);
    FillControls();
    m_ready = true;
    Rebuild();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
CDialCutText::~CDialCutText() = default;

void CDialCutText::FillControls()
{
    m_text->setPlainText(QString::fromStdString(m_settings.text));
    m_font->addItems(QFontDatabase::families());
    int font = m_font->findText(QString::fromStdString(m_settings.fontName));
    // A saved font that is not installed is added at the end of the list, so its name is shown and
    // survives being read back. With 40 families it gets index 40.
    if (font < 0) {
        m_font->addItem(QString::fromStdString(m_settings.fontName));
        font = m_font->count() - 1;
    }
    m_font->setCurrentIndex(font);
    // The number comes from the settings store, so it is limited to the four styles of the list.
    m_style->setCurrentIndex(std::clamp(m_settings.fontStyle, 0, 3));
    m_height->SetValue(m_settings.height, 2);
    m_width->SetValue(m_settings.widthFactor, 2);
    m_slant->SetValue(m_settings.obliqueAngle / kDegree, 1);
    // Spacing is stored as a factor and shown in percent: 1.2 appears as 120, and ReadControls()
    // multiplies by 0.01 to get 1.2 again.
    m_spacingX->SetValue(m_settings.spacingX * 100, 2);
    m_spacingY->SetValue(m_settings.spacingY * 100, 2);
    m_upsideDown->setChecked(m_settings.upsideDown);
    m_backwards->setChecked(m_settings.backwards);
    m_grid->setChecked(m_settings.showGrid);
}

void CDialCutText::Changed()
{
    // Typing rebuilds once, a moment after the last key.
    m_timer.start();
}

// The reverse of FillControls(), with the same unit conversions. With nothing selected, the style
// falls back to 0 and the font keeps its previous name.
void CDialCutText::ReadControls()
{
    m_settings.backwards = m_backwards->isChecked();
    m_settings.upsideDown = m_upsideDown->isChecked();
    m_settings.fontStyle = std::max(0, m_style->currentIndex());
    if (m_font->currentIndex() >= 0)
        m_settings.fontName = m_font->currentText().toStdString();
    m_settings.height = m_height->GetValue();
    // Width and slant are limited on their way into the settings only. The fields are not
    // rewritten, so they may show a value other than the one used. The slant is limited after its
    // conversion to radians.
    m_settings.widthFactor = ClampCutTextWidthFactor(m_width->GetValue());
    m_settings.obliqueAngle = ClampCutTextSlant(m_slant->GetValue() * kDegree);
    m_settings.spacingX = m_spacingX->GetValue() * 0.01;
    m_settings.spacingY = m_spacingY->GetValue() * 0.01;
    m_settings.text = m_text->toPlainText().toStdString();
    m_settings.showGrid = m_grid->isChecked();
}

void CDialCutText::SaveSettings()
{
    m_settings.Write(*m_store);
}

// Builds from what the controls show now, not from older settings. The assignment destroys the
// previous drawing, so pointers obtained from Drawing() before this call become invalid.
void CDialCutText::BuildText()
{
    ReadControls();
    m_drawing = BuildCutTextDrawing(m_settings);
    ++m_builds;
}

void CDialCutText::Rebuild()
{
    // Any pending typing is covered by this build, so the timer is stopped to avoid a second one.
    // The preview gets the new drawing in the same call, before it can paint the old one.
    m_timer.stop();
    BuildText();
    m_preview->SetDrawing(m_drawing.get(), m_settings.showGrid);
}

void CDialCutText::SimpleCutting()
{
    // Rebuilding first takes in keys typed within the last half second. The settings are saved
    // before the port is checked, so they are kept even when no simple cut is installed.
    Rebuild();
    SaveSettings();
    if (!GetCutTextPorts().simpleCut)
        return NotAvailable("The simple cut");
    GetCutTextPorts().simpleCut(this, *m_drawing);
}

void CDialCutText::AdvancedCutting()
{
    Rebuild();
    SaveSettings();
    // The question is asked only when some letter has grouped parts; otherwise grouped is false
    // without asking.
    const bool grouped = CutTextHasGroupedLetters(*m_drawing->GetCurves()) &&
                         GetReporter().AskYesNo(kGroupedLettersQuestion, kGroupedLettersText);
    // An empty text gives no curves, and the wizard is not opened for it.
    if (m_drawing->GetCurves()->GetSize() == 0)
        return;
    if (!GetCutTextPorts().wizard)
        return NotAvailable("The foam-cutting wizard");
    GetCutTextPorts().wizard(this, *m_drawing->GetCurves(), grouped);
}

void CDialCutText::SaveToFile()
{
    // Keys typed a moment ago are not in the letters yet.
    if (m_timer.isActive())
        Rebuild();
    const std::string path = GetReporter().ChooseFileToSave("Text.vk1", kVk1Filter, "");
    // An empty path means no file was chosen, and nothing is written.
    if (path.empty())
        return;
    // The extents are measured on the current letters just before the file is written.
    CRect2D extents;
    m_drawing->extents = m_drawing->GetExtents(extents);
    m_drawing->SaveFile(path, false);
}

// Exit, Esc and closing the window all end here, so leaving the dialog keeps the settings. The
// controls are read again because the last keys may still be waiting for the timer; the letters
// themselves are not rebuilt.
void CDialCutText::reject()
{
    ReadControls();
    SaveSettings();
    QDialog::reject();
}

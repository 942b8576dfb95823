// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/styles/COpzioniSheet.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

int32_t ShownPixelSize(int32_t stored)
{
    return stored * 2;
}

// The halving drops the remainder before the floor applies: 7 with floor 1 is stored as 3 and
// shows as 6 next time. The floor is in stored units. COpzioniPage::Store does the same arithmetic
// for its doubled fields, so the two must stay in step.
int32_t StoredPixelSize(int32_t shown, int32_t floor)
{
    return std::max(shown / 2, floor);
}

namespace {

// One hook for the whole program, created on first use. While it is empty, ChooseColour opens the
// Qt colour dialog.
COpzioniSheet::ColourChooser& ColourChooserHook()
{
    static COpzioniSheet::ColourChooser hook;
    return hook;
}

// Red is in the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
// The top byte is ignored. ChooseColour packs its result in the same order.
QColor ToQColor(uint32_t rgb)
{
    return QColor(static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                  static_cast<int>((rgb >> 16) & 0xff));
}

// A framed patch of a stored colour; a click asks for another one.
class CColourSwatch : public QFrame {
public:
    // Keeps a pointer to the colour without owning it, so the colour must outlive the swatch. On a
    // page it points at a member of the options store.
    CColourSwatch(uint32_t* colour, QWidget* parent) : QFrame(parent), m_colour(colour)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFixedSize(48, 18);
        setCursor(Qt::PointingHandCursor);
    }
    // Repaints even when the pointer is the same, since the value behind it may have changed.
    void SetTarget(uint32_t* colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        // One pixel is left free on each side so the frame drawn by the base class stays visible.
        p.fillRect(rect().adjusted(1, 1, -1, -1), ToQColor(*m_colour));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The new colour goes straight into the store, not through COpzioniPage::Store. Only the
        // sheet's backup can take it back on Cancel.
        if (const std::optional<uint32_t> c = COpzioniSheet::ChooseColour(this, *m_colour)) {
            *m_colour = *c;
            update();
        }
    }

private:
    uint32_t* m_colour;
};

}  // namespace

// --- page -----------------------------------------------------------------------------------

COpzioniPage::COpzioniPage(int templateId, const QString& caption, COpzioni& store, QWidget* parent)
    : CContextPropertyPage(templateId, caption, parent), m_store(store), m_form(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    // The layout installs itself on m_form, and AddRow fetches it from there.
    new QFormLayout(m_form);
    layout->addWidget(m_form);
    layout->addStretch();
}

// The id is what Control later searches for, so it must be unique within a page. An empty label
// lets the control take the whole row, as the check boxes do with their own text.
void COpzioniPage::AddRow(const QString& label, QWidget* control, int id)
{
    CContextDialog::SetControlId(control, id);
    // The cast holds only while the constructor gives m_form a QFormLayout.
    auto* form = static_cast<QFormLayout*>(m_form->layout());
    if (label.isEmpty())
        form->addRow(control);
    else
        form->addRow(label, control);
}

void COpzioniPage::AddInts(const std::vector<IntField>& fields)
{
    for (const IntField& f : fields) {
        auto* edit = new CEditInt(m_form);
        AddRow(QString::fromUtf8(f.label), edit, f.id);
        // The widget is kept as a plain QWidget pointer, and Load and Store cast it back to
        // CEditInt. Nothing else may go into this list; the same holds for the check box and
        // swatch lists.
        m_ints.emplace_back(f, edit);
    }
}

void COpzioniPage::AddChecks(const std::vector<CheckField>& fields)
{
    for (const CheckField& f : fields) {
        auto* box = new QCheckBox(QString::fromUtf8(f.label), m_form);
        AddRow(QString(), box, f.id);
        m_checks.emplace_back(f, box);
    }
}

void COpzioniPage::AddColours(const std::vector<ColourField>& fields)
{
    for (const ColourField& f : fields) {
        // The swatch gets the address of the store's own member, so it shows and edits the live
        // value.
        auto* swatch = new CColourSwatch(&(m_store.*f.member), m_form);
        AddRow(QString::fromUtf8(f.label), swatch, f.id);
        m_colours.emplace_back(f, swatch);
    }
}

// Searches only this page's form, because other pages use the same numbers: 2117 is the default
// text height on one page and the crosshair size on another. Returns null if no control has the
// id.
QWidget* COpzioniPage::Control(int id) const
{
    for (QWidget* w : m_form->findChildren<QWidget*>())
        if (CContextDialog::ControlId(w) == id)
            return w;
    return nullptr;
}

// Runs the table fields first and onLoad last, so onLoad can rely on the check boxes being set.
// Once it ends, Store is allowed to write.
void COpzioniPage::Load()
{
    for (auto& [f, w] : m_ints) {
        const int32_t v = m_store.*f.member;
        static_cast<CEditInt*>(w)->SetValue(f.doubled ? ShownPixelSize(v) : v);
    }
    for (auto& [f, w] : m_checks)
        static_cast<QCheckBox*>(w)->setChecked(m_store.*f.member != 0);
    // The swatches point into the store, which a Cancel or Apply may have copied over.
    for (auto& [f, w] : m_colours)
        static_cast<CColourSwatch*>(w)->SetTarget(&(m_store.*f.member));
    if (onLoad)
        onLoad();
    m_loaded = true;
}

void COpzioniPage::Store()
{
    // A page that was never shown still has unfilled controls, and storing them would overwrite
    // good options.
    if (!m_loaded)
        return;
    for (auto& [f, w] : m_ints) {
        const int32_t typed = static_cast<CEditInt*>(w)->GetValue();
        // Halved first, then raised to the floor: a grip size typed as 3 becomes 1 and is stored
        // as 2, which shows as 4. A field without a floor is stored as it comes from the edit.
        // Colours are missing here because the swatches have already written them.
        int32_t v = f.doubled ? typed / 2 : typed;
        if (f.floor)
            v = std::max(v, *f.floor);
        m_store.*f.member = v;
    }
    for (auto& [f, w] : m_checks)
        m_store.*f.member = static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0;
    if (onStore)
        onStore();
}

// --- the four pages ---------------------------------------------------------------------------

namespace {

using O = COpzioni;

COpzioniPage* MakeViewPage(COpzioni& s, QWidget* parent)
{
    auto* page = new COpzioniPage(489, QStringLiteral("View"), s, parent);
    // The order of the Add calls is the order of the rows on the page, which is why ints and
    // checks are added in several small groups.
    page->AddColours({{2112, "CAD window background :", &O::CadBGColor},
                      {2115, "Construction lines and Rays :", &O::ColoreRGBLineaCostruzione},
                      {2113, "CAD command line background :", &O::ColoreSfondoTestoEditViewCad},
                      {2114, "CAD command line text :", &O::ColoreTestoEditViewCad}});
    auto* font = new QComboBox(page->Form());
    page->AddRow(QStringLiteral("Font name :"), font, 1895);
    auto* style = new QComboBox(page->Form());
    style->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")});
    page->AddRow(QStringLiteral("Font style :"), style, 1896);
    auto* height = new CEditReal(page->Form());
    page->AddRow(QStringLiteral("Font height :"), height, 1897);
    page->AddChecks(
        {{1141, "Apply highlighting for objects under mouse selection", &O::AbilitaCurvaLampeggianteSottoSelezione},
         {1142, "Show editing Reference Lines", &O::VisualizzaLineediRiferimento},
         {1143, "Show editing Cursor Tooltip", &O::VisualizzaTooltipSuCursore}});
    page->AddInts({{2116, "Standard Point size :", &O::DimPunto, true, 0}});
    auto* textHeight = new CEditReal(page->Form());
    page->AddRow(QStringLiteral("Default Text height :"), textHeight, 2117);
    page->AddInts({{2118, "Minimal area for Region rendering :", &O::MinAreaRegioneHatchPixels, false, 0}});
    // The two lambdas serve the controls that the field tables cannot describe. They hold the
    // widget pointers by value and the store by reference, so the store must outlive the page.
    page->onLoad = [&s, font, style, height, textHeight] {
        // Cleared first so that a repeated load does not list every family twice.
        font->clear();
        for (const QString& family : QFontDatabase::families())
            font->addItem(family);
        const QString stored = QString::fromStdString(s.NomeFontEditView);
        // The match ignores case but needs the whole name. A stored "arial" selects "Arial", and
        // the next store writes the list's spelling.
        int index = font->findText(stored, Qt::MatchFixedString);
        // A font that is not installed stays the choice: it is put first.
        if (index < 0 && !stored.isEmpty()) {
            font->insertItem(0, stored);
            index = 0;
        }
        font->setCurrentIndex(index);
        // An out-of-range style is shown as the nearest entry: 7 selects index 3, "Bold Italic",
        // and that is what the next store writes.
        style->setCurrentIndex(std::clamp(s.StileTestoEditView, 0, 3));
        height->SetValue(s.AltezzaTestoEditView, 2);
        textHeight->SetValue(s.AltezzaTestoDefault, 2);
    };
    page->onStore = [&s, font, style, height, textHeight] {
        // Without a selection, as when no name was stored, the font option keeps its value.
        if (font->currentIndex() >= 0)
            s.NomeFontEditView = font->currentText().toStdString();
        s.StileTestoEditView = std::max(style->currentIndex(), 0);
        // The height option is a whole number, so a typed 12.9 is stored as 12.
        s.AltezzaTestoEditView = static_cast<int32_t>(height->GetValue());
        s.AltezzaTestoDefault = textHeight->GetValue();
    };
    return page;
}

COpzioniPage* MakeCursorPage(COpzioni& s, QWidget* parent)
{
    auto* page = new COpzioniPage(490, QStringLiteral("Mouse Cursor and grips"), s, parent);
    // The floor counts in stored units: typing 1 gives 0 after halving and is raised to 1, which
    // shows as 2.
    page->AddInts({{2117, "Crosshair size :", &O::LenLineeCursor, true, 1}});
    auto* pattern = new QComboBox(page->Form());
    // The entry's index is the stored pattern number, so the order of this list must not change.
    pattern->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                       QStringLiteral("DashDot"), QStringLiteral("DashDotDot")});
    page->AddRow(QStringLiteral("Pattern:"), pattern, 2243);
    page->AddInts({{2118, "Selection square size :", &O::PickBoxSizePixel, true, 1},
                   {2119, "Snap square size :", &O::AperturSizePixel, true, 1},
                   {2120, "Grips size :", &O::GripSizePixel, true, 2},
                   {2125, "Grips type 4 size", &O::GripSizePixelT4, true, 2},
                   {2121, "Max number of vertices in Polyline to show type 2 Grips : ",
                    &O::MaxNumLineePolilineaPerVT2PuntiMezzo, false, 0}});
    page->AddChecks({{1141, "Show grips index", &O::MOSTRA_INDICE_VERTICI}});
    page->AddColours({{2122, "Grips type 1 :", &O::CadRGBVertT1},
                      {2123, "Grips type 2 :", &O::CadRGBVertT2},
                      {2124, "Grips type 3 :", &O::CadRGBVertT3},
                      {2126, "Grips type 4 :", &O::CadRGBVertT4},
                      {2127, "Snapped Grips :", &O::CadRGBVertHover},
                      {2128, "Selected Grips :", &O::CadRGBVertSnapped}});
    // Clamped for display, so a stored pattern outside 0 to 4 still selects an entry.
    page->onLoad = [&s, pattern] { pattern->setCurrentIndex(std::clamp(s.TipoPatternCursor, 0, 4)); };
    page->onStore = [&s, pattern] { s.TipoPatternCursor = std::max(pattern->currentIndex(), 0); };
    return page;
}

COpzioniPage* MakeSnapsPage(COpzioni& s, QWidget* parent)
{
    // Every control here fits a field table, so the page needs neither onLoad nor onStore.
    auto* page = new COpzioniPage(491, QStringLiteral("Snaps"), s, parent);
    page->AddInts({{2123, "Autosnap symbol size :", &O::AutosnapmarkerSizePixel, true, 3}});
    page->AddColours({{2124, "Autosnap symbol color :", &O::CadRGBOSnaps}});
    // The first lifetime has no lower limit, while the extended one is stored as 2 at least.
    // Neither is doubled, as they are not pixel sizes.
    page->AddInts({{2125, "Lifetime :", &O::SecondiDiVitaOSnapElements, false, std::nullopt},
                   {2126, "Extended lifetime :", &O::SecondiDiVitaOSnapElementsFar, false, 2}});
    page->AddChecks({{1141, "Show multiple points for the same Object Snap type", &O::AbilitaMultiOSnap}});
    page->AddInts({{2127, "Polar and Orthogonal symbol size :", &O::SnapmarkerSizePixel, true, 2}});
    page->AddColours({{2128, "Polar and Orthogonal symbol color :", &O::CadRGBOrthoMarker}});
    page->AddInts({{2129, "Smart Snap symbol size :", &O::SmartSnapmarkerSizePixel, true, 2}});
    page->AddColours({{2130, "Smart Snap symbol color :", &O::CadRGBSmartMarker}});
    return page;
}

COpzioniPage* MakeMorePage(COpzioni& s, QWidget* parent)
{
    auto* page = new COpzioniPage(492, QStringLiteral("More....."), s, parent);
    page->AddInts({{2125, "Maximum Undo level :", &O::MaxNumUndo, false, 1}});
    page->AddChecks({{1141, "Use compress format (slower saving.....)", &O::ZIPPA_CAD_FILE},
                     {1142, "Apply crash recovery backup every ", &O::CAD_BACKUP}});
    page->AddInts({{2126, "seconds", &O::SecondsBetweenBackupsCad, false, 10}});
    auto* always = new QRadioButton(QStringLiteral("Always open Contextual Menu"), page->Form());
    auto* enter = new QRadioButton(QStringLiteral("'Enter' if click is longer than"), page->Form());
    page->AddRow(QString(), always, 2127);
    page->AddRow(QString(), enter, 2128);
    page->AddInts({{2129, "milliseconds", &O::RitardoPopUpMenuMillisec, false, 0}});
    page->AddChecks({{1143, "Apply Text reversal when Mirroring", &O::MIRRTEXT},
                     {1144, "Force vectorial output for printing (apply this if you get white printed pages)",
                      &O::BANDING_DISABLED}});
    // These lookups must follow the Add calls that create the controls; before them Control would
    // return null, and enable uses the pointers unchecked.
    auto* backup = static_cast<QCheckBox*>(page->Control(1142));
    QWidget* seconds = page->Control(2126);
    QWidget* delay = page->Control(2129);
    // Disabling only blocks typing. Store still reads both edits and writes their values.
    const auto enable = [backup, seconds, enter, delay] {
        seconds->setEnabled(backup->isChecked());
        delay->setEnabled(enter->isChecked());
    };
    QObject::connect(backup, &QCheckBox::toggled, page, enable);
    // Watching one of the two radio buttons is enough: they share a parent and exclude each other,
    // so choosing the other one toggles this one too.
    QObject::connect(enter, &QRadioButton::toggled, page, enable);
    page->onLoad = [&s, always, enter, enable] {
        (s.APPLICA_RIGHTCLICK_ENTER == 1 ? enter : always)->setChecked(true);
        // Called outright because setChecked sends no signal when the state does not change. A
        // backup box that starts and stays unchecked would otherwise leave the seconds field
        // enabled.
        enable();
    };
    // Only 1 selects the 'Enter' behaviour at load. Any other stored value shows as "Always open
    // Contextual Menu" and is written back as 0.
    page->onStore = [&s, enter] { s.APPLICA_RIGHTCLICK_ENTER = enter->isChecked() ? 1 : 0; };
    return page;
}

}  // namespace

// --- sheet ----------------------------------------------------------------------------------

COpzioniSheet::COpzioniSheet(COpzioni& store, ViewList views, QWidget* parent)
    : CContextPropertySheet(kCaptionId, QStringLiteral("Options"), parent), m_store(store), m_backup(store),
      m_views(std::move(views))
{
    setObjectName(QStringLiteral("COpzioniSheet"));
    // The order must match the tabs, because the tab index is used directly as an index into
    // m_pages.
    m_pages = {MakeViewPage(store, this), MakeCursorPage(store, this), MakeSnapsPage(store, this),
               MakeMorePage(store, this)};
    for (COpzioniPage* p : m_pages)
        AddPage(p);
    // The first page is already showing and no tab change will announce it, so it is loaded here.
    // The others wait for their first visit.
    m_pages[0]->Load();
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        // Must run before m_current changes, since it stores the page that m_current still names,
        // the one being left.
        LeaveCurrentPage();
        m_current = index;
        COpzioniPage* page = m_pages[static_cast<std::size_t>(index)];
        if (!page->Loaded())
            page->Load();
    });
    if (QPushButton* apply = Button(kApplyId))
        connect(apply, &QPushButton::clicked, this, [this] {
            // Pages left earlier are already stored; the one on screen is not, and its edits would
            // miss this Apply.
            LeaveCurrentPage();
            ApplyToViews();
        });
}

// Writes the visible page's controls to the store. For a page that is not loaded, Store does
// nothing.
void COpzioniSheet::LeaveCurrentPage()
{
    if (m_current >= 0 && m_current < static_cast<int>(m_pages.size()))
        m_pages[static_cast<std::size_t>(m_current)]->Store();
}

// The backup is taken before the sheet runs, as pages write to the store when left and swatches at
// once. On any result but Accepted the whole store is copied back, including those colours.
int COpzioniSheet::exec()
{
    m_backup.CopyFrom(m_store);
    const int result = CContextPropertySheet::exec();
    if (result == QDialog::Accepted) {
        LeaveCurrentPage();
        ApplyToViews();
    } else {
        m_store.CopyFrom(m_backup);
    }
    return result;
}

void COpzioniSheet::ApplyToViews()
{
    // Both depths are read before the backup is overwritten, because the old one exists only
    // there.
    const int oldDepth = m_backup.MaxNumUndo;
    const int newDepth = m_store.MaxNumUndo;
    // From here on, Cancel goes back to the values just applied.
    m_backup.CopyFrom(m_store);
    std::vector<CViewCad*> views = m_views ? m_views() : std::vector<CViewCad*>{};
    std::set<CCadDrawing*> trimmed;
    for (CViewCad* view : views) {
        if (!view)
            continue;
        CCadDrawing* drawing = view->GetDrawing();
        // The insert comes last in the condition and succeeds once per drawing. If the depth goes
        // from 50 to 20 and a drawing has two views, SetDepth(20) runs for the first view only.
        // The pane and the refresh below still follow for both.
        if (drawing && oldDepth != newDepth && trimmed.insert(drawing).second)
            drawing->GetUndoHistory().SetDepth(newDepth);
        if (CViewCad_EditPanel* pane = view->GetEditPanel())
            pane->ApplyOptions(m_store);
        view->RefreshView(false);
    }
}

// Returns the earlier chooser, so a caller can put it back afterwards.
COpzioniSheet::ColourChooser COpzioniSheet::SetColourChooser(ColourChooser chooser)
{
    return std::exchange(ColourChooserHook(), std::move(chooser));
}

// A chooser that is set replaces the dialog entirely, and its answer is passed on as it is.
std::optional<uint32_t> COpzioniSheet::ChooseColour(QWidget* parent, uint32_t start)
{
    if (ColourChooserHook())
        return ColourChooserHook()(parent, start);
    const QColor c = QColorDialog::getColor(ToQColor(start), parent);
    // The Qt dialog reports a cancel as an invalid colour, which becomes an empty result here.
    if (!c.isValid())
        return std::nullopt;
    // Packs red into the lowest byte, the reverse of ToQColor: red 255, green 128, blue 0 gives
    // 0x000080FF.
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/geometry/CViewMapping.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/ProgramStyleTables.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CLineweightTable.h"

#include "platform/base/Reporter.h"
#include "platform/qt/QPainterDevice.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CStileQuotaSheet.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/DimStyleSheetRules.h"
#include "ui/styles/StyleCombos.h"
#include "ui/styles/TextStyleCombos.h"
#include "ui/styles/StylePreviewImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

using S = CDimensionStyle;

// Both are positions in kFormats, and so also the values stored in the style's format fields.
// Reordering that list would break the enabling rules that compare against them.
constexpr int kArchitectural = 3;
constexpr int kEngineering = 2;

// Gives the widget back with its own type, so that creating and numbering it fit in one
// expression.
template <class W>
W* Numbered(W* w, int id)
{
    CContextDialog::SetControlId(w, id);
    return w;
}

// The first call for a page creates its layout and later calls find it again. Rows therefore
// appear in the order in which the Add functions are called.
QFormLayout* Form(CStileQuotaPage* page)
{
    if (auto* f = qobject_cast<QFormLayout*>(page->layout()))
        return f;
    return new QFormLayout(page);
}

// Like the other Add functions, creates a control and registers two closures: one in loads that
// shows the style member, one in stores that writes it back. The closures keep a reference to the
// style, which must therefore live as long as the page. T may be narrower than double, hence the
// casts both ways.
template <class T>
CEditRealPositive* AddReal(CStileQuotaPage* page, CDimensionStyle& s, int id, const char* label, T S::*member,
                           int decimals)
{
    auto* e = Numbered(new CEditRealPositive(page), id);
    Form(page)->addRow(QString::fromUtf8(label), e);
    page->loads.push_back([e, &s, member, decimals] { e->SetValue(static_cast<double>(s.*member), decimals); });
    page->stores.push_back([e, &s, member] { s.*member = static_cast<T>(e->GetValue()); });
    return e;
}

// Any value other than 0 shows as ticked, and a ticked box is stored as 1.
QCheckBox* AddCheck(CStileQuotaPage* page, CDimensionStyle& s, int id, const char* label, uint8_t S::*member)
{
    auto* b = Numbered(new QCheckBox(QString::fromUtf8(label), page), id);
    Form(page)->addRow(b);
    page->loads.push_back([b, &s, member] { b->setChecked(s.*member != 0); });
    page->stores.push_back([b, &s, member] { s.*member = b->isChecked() ? 1 : 0; });
    return b;
}

// The member holds the position of the chosen button, while control ids count up from firstId:
// three labels from 1955 take 1955 to 1957, so the next free id is 1958. A new label in the middle
// would shift both the ids and the meaning of stored values.
std::vector<QRadioButton*> AddRadios(CStileQuotaPage* page, CDimensionStyle& s, int firstId,
                                     const std::vector<const char*>& labels, int16_t S::*member)
{
    std::vector<QRadioButton*> buttons;
    auto* group = new QButtonGroup(page);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* b = Numbered(new QRadioButton(QString::fromUtf8(labels[i]), page), firstId + static_cast<int>(i));
        group->addButton(b, static_cast<int>(i));
        Form(page)->addRow(b);
        buttons.push_back(b);
    }
    page->loads.push_back([buttons, &s, member] {
        // A value outside the buttons checks nothing. The group then reports -1, and the store
        // below leaves the member untouched.
        if (s.*member >= 0 && s.*member < static_cast<int>(buttons.size()))
            buttons[static_cast<std::size_t>(s.*member)]->setChecked(true);
    });
    page->stores.push_back([group, &s, member] {
        if (group->checkedId() >= 0)
            s.*member = static_cast<int16_t>(group->checkedId());
    });
    return buttons;
}

// The member is the row number, so the order of items is part of the stored data. A precision list
// is created empty; its page's onInit has to fill it before loads run, or every index would fall
// outside the list.
QComboBox* AddList(CStileQuotaPage* page, CDimensionStyle& s, int id, const char* label,
                   const std::vector<const char*>& items, int16_t S::*member)
{
    auto* c = Numbered(new QComboBox(page), id);
    for (const char* item : items)
        c->addItem(QString::fromUtf8(item));
    Form(page)->addRow(QString::fromUtf8(label), c);
    // A value past the last row shows as no selection, and the store skips that state, so the
    // value survives a visit to the page.
    page->loads.push_back([c, &s, member] { c->setCurrentIndex(s.*member < c->count() ? s.*member : -1); });
    page->stores.push_back([c, &s, member] {
        if (c->currentIndex() >= 0)
            s.*member = static_cast<int16_t>(c->currentIndex());
    });
    return c;
}

QLineEdit* AddText(CStileQuotaPage* page, CDimensionStyle& s, int id, const char* label, std::string S::*member)
{
    auto* e = Numbered(new QLineEdit(page), id);
    Form(page)->addRow(QString::fromUtf8(label), e);
    page->loads.push_back([e, &s, member] { e->setText(QString::fromStdString(s.*member)); });
    page->stores.push_back([e, &s, member] { s.*member = e->text().toStdString(); });
    return e;
}

// A combo whose items carry codes; no selection saves the fallback.
QComboBox* AddCodeCombo(CStileQuotaPage* page, CDimensionStyle& s, int id, const char* label, int16_t S::*member,
                        int fallback, std::function<void(QComboBox*)> fill)
{
    // The list is filled at once, before any load can look for a code in it. Rows and codes need
    // not match, as the store reads the item's data and not its position.
    auto* c = Numbered(new QComboBox(page), id);
    fill(c);
    Form(page)->addRow(QString::fromUtf8(label), c);
    page->loads.push_back([c, &s, member] { SelectComboColor(c, s.*member); });
    page->stores.push_back([c, &s, member, fallback] {
        s.*member = static_cast<int16_t>(c->currentIndex() >= 0 ? c->currentData().toInt() : fallback);
    });
    return c;
}

// The pattern choice also copies the pattern into the style's own line.
QComboBox* AddPatternCombo(CStileQuotaPage* page, CDimensionStyle& s, int id, const char* label, int16_t S::*member,
                           CLinePattern S::*pattern)
{
    // The three fixed choices use negative codes, and table patterns use their index from 0 up.
    // Patterns without a name are left out, which is why the index travels as item data: if entry
    // 0 has no name, the fourth row carries code 1.
    QComboBox* c = AddCodeCombo(page, s, id, label, member, -1, [](QComboBox* combo) {
        combo->addItem(QStringLiteral("  ByLayer"), -1);
        combo->addItem(QStringLiteral("  ByBlock"), -2);
        combo->addItem(QStringLiteral("  Solid line"), -3);
        const CLinePatternTable& patterns = GetProgramStyleTables().linePatterns;
        for (int i = 0; i < patterns.GetSize(); ++i)
            if (const CLinePattern* p = patterns.GetAt(i); p && !p->name.empty())
                combo->addItem(QStringLiteral("  ") + QString::fromStdString(p->name), i);
    });
    // Registered after the store of the code combo, and stores run in order, so the member already
    // holds the new choice here. For the negative codes nothing is copied and the style keeps the
    // pattern it had.
    page->stores.push_back([&s, member, pattern] {
        if (const CLinePattern* p = GetProgramStyleTables().linePatterns.GetAt(s.*member); s.*member >= 0 && p)
            (s.*pattern).Copy(*p);
    });
    return c;
}

constexpr int kArrowPictureSide = 20;

// The row data is the catalog index, which ends up as the arrow kind in the style. The catalog is
// static, so the combos that use this function share one.
void FillArrows(QComboBox* c)
{
    static const CArrowheadCatalog catalog;
    c->setIconSize(QSize(kArrowPictureSide, kArrowPictureSide));
    for (int i = 0; i < catalog.GetCount(); ++i)
        c->addItem(QPixmap::fromImage(DrawArrowheadPicture(i, kArrowPictureSide, kArrowPictureSide)),
                   QStringLiteral("  ") + QString::fromStdString(catalog.GetDisplayName(i)), i);
}

// One palette, built on first use and shared by the colour combos of all pages.
const CColorPalette& Palette()
{
    static const CColorPalette palette;
    return palette;
}

const std::vector<const char*> kFormats = {"Scientific", "Decimal", "Engineering", "Architectural", "Fractional"};

// Nine samples; the selected index stays.
void FillPrecision(QComboBox* c, const std::array<std::string, 9>& samples)
{
    // Read before clear, which resets the current index to -1. If the third sample was selected,
    // the third of the new samples is selected afterwards, though its text may differ.
    const int selected = c->currentIndex();
    // Keeps the emptying and refilling from reaching currentIndexChanged handlers as if the choice
    // had changed.
    const QSignalBlocker block(c);
    c->clear();
    for (const std::string& s : samples)
        c->addItem(QString::fromStdString(s));
    c->setCurrentIndex(selected);
}

constexpr int kTextStylePreviewWidth = 30;
constexpr int kTextStylePreviewHeight = 20;

// The same figure for every style, dimensioned with the style as the page's
// controls say. Its scale makes every measure carry decimals, so precision,
// rounding and zero suppression show.
class CStileQuotaPreview : public QWidget {
public:
    static constexpr double kFigureScale = 2.23456789;
    static constexpr double kMarginPercent = 5.0;

    // The style is held by reference, so each paint sees its present state. The id lets the text
    // page find this widget through Control(1018) when it needs a redraw.
    CStileQuotaPreview(const CDimensionStyle& style, std::function<void()> storePage, QWidget* parent)
        : QWidget(parent), m_style(style), m_storePage(std::move(storePage))
    {
        CContextDialog::SetControlId(this, 1018);
        setMinimumSize(220, 150);
    }

protected:
    // Stores the page's controls in the style before drawing, so the picture follows what the user
    // sees and not the last stored state. The figure and its dimensions are built anew on every
    // paint and dropped at the end.
    void paintEvent(QPaintEvent*) override
    {
        if (m_storePage)
            m_storePage();
        // Leaves a grey border of one pixel: a widget 220 wide gets an image 218 wide, drawn from
        // (1, 1). The lower limit keeps the image size positive when the widget is squeezed.
        const int w = std::max(1, width() - 2), h = std::max(1, height() - 2);
        CQVKCurves curves;
        const CPoint2D origin(0.0, 0.0);
        CCurve* outline = curves.AddNewCurve(nullptr);
        // Segments count from 0 in the order they are added: the left side, the arc, the top edge,
        // the slanted side and the base. The dimensions below refer to them by these numbers, so
        // inserting a point means renumbering those calls.
        outline->BeginPolyline(0, 0);
        outline->AddPoint(0, -12);
        outline->AddTangentArc(8, -20);
        outline->AddPoint(30, -20);
        outline->AddPoint(15, 0);
        outline->AddPoint(0, 0);
        outline->SetColor(5);
        // The left side of length 12 becomes 12 * 2.23456789 = 26.81481468. Scaling is done before
        // any dimension is made, because the dimensions take their measures from the outline as it
        // stands.
        outline->Scale(origin, kFigureScale);
        CCurve* circle = curves.AddNewCurve(nullptr);
        circle->MakeCircle(8, -12, 4);
        circle->SetColor(5);
        circle->Scale(origin, kFigureScale);
        // The points passed in are in the coordinates of the scaled figure: (-15, 0) lies to the
        // left of the side at x = 0, and (50, 0) to the right of the slanted one.
        const auto linear = [&](int segment, CPoint2D through, int16_t orientation) {
            LinearDimPickParams p;
            p.Entity = outline;
            p.Segment = segment;
            p.PickPoint = through;
            p.Orientation = orientation;
            p.Style = &m_style;
            MakeLinearDimension(*curves.AddNewCurve(nullptr), p);
        };
        linear(0, CPoint2D(-15, 0), 2);
        linear(3, CPoint2D(50, 0), 3);
        linear(4, CPoint2D(0, 10), 1);
        ArcLengthDimPickParams arc;
        arc.entity = outline;
        arc.segment = 1;
        arc.arcLocation = CPoint2D(-8, -12);
        arc.style = &m_style;
        MakeArcLengthDimension(*curves.AddNewCurve(nullptr), arc);
        // Measures the angle between the top edge, segment 2, and the slanted side, segment 3, of
        // the same outline.
        AngularDimPickParams angle;
        angle.entity1 = outline;
        angle.segment1 = 2;
        angle.entity2 = outline;
        angle.segment2 = 3;
        angle.arcLocation = CPoint2D(40, -32);
        angle.style = &m_style;
        MakeAngularDimension(*curves.AddNewCurve(nullptr), angle);
        RadialDimPickParams radius;
        radius.Entity = circle;
        radius.PickPoint = CPoint2D(35, -55);
        radius.Style = &m_style;
        MakeRadialDimension(*curves.AddNewCurve(nullptr), radius);
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        painter.drawImage(QPoint(1, 1), DrawCurvesFitted(curves, w, h, kMarginPercent));
    }

private:
    const CDimensionStyle& m_style;
    std::function<void()> m_storePage;
};

}  // namespace

// --- page -------------------------------------------------------------------------------------

CStileQuotaPage::CStileQuotaPage(int templateId, const QString& caption, QWidget* parent)
    : CContextPropertyPage(templateId, caption, parent)
{
}

// The order matters: onInit fills lists that depend on the style, loads then select in them, and
// onLoaded enables or disables controls by what was loaded. onInit runs here on the first load
// only, while the other two run on each visit.
void CStileQuotaPage::Load()
{
    if (!m_initialised && onInit)
        onInit();
    for (auto& f : loads)
        f();
    m_initialised = true;
    if (onLoaded)
        onLoaded();
}

// Before the first Load the controls are still empty, and storing them would wipe the style's
// values. The preview calls this on every paint, so the test also covers a paint that comes early.
void CStileQuotaPage::Store()
{
    if (!m_initialised)
        return;
    for (auto& f : stores)
        f();
}

// Looks among the children of this page only, since ids such as 1141 occur on several pages. Gives
// null when there is no match.
QWidget* CStileQuotaPage::Control(int id) const
{
    for (QWidget* w : findChildren<QWidget*>())
        if (CContextDialog::ControlId(w) == id)
            return w;
    return nullptr;
}

// --- sheet ------------------------------------------------------------------------------------

CStileQuotaSheet::CStileQuotaSheet(CDimensionStyle& style, bool newStyle, QWidget* parent)
    : CContextPropertySheet(kCaptionId, QStringLiteral("Dimension Style setting"), parent), m_style(style),
      m_newStyle(newStyle)
{
    setObjectName(QStringLiteral("CStileQuotaSheet"));
    // The builders and the tab handler use positions in this list, so its order has to match the
    // page enumerators.
    const std::array<std::pair<int, const char*>, 8> pages = {{{433, "General"},
                                                               {434, "Lines"},
                                                               {435, "Symbols and Arrows"},
                                                               {436, "Text"},
                                                               {437, "Fit"},
                                                               {438, "Primary units"},
                                                               {439, "Alternate units"},
                                                               {440, "Tolerances"}}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        m_pages[i] = new CStileQuotaPage(pages[i].first, QString::fromUtf8(pages[i].second), this);
        AddPage(m_pages[i]);
    }
    BuildGeneral();
    BuildLines();
    BuildArrows();
    BuildText();
    BuildFit();
    BuildPrimary();
    BuildAlternate();
    BuildTolerances();
    // Pages 2 to 8 show the preview; every change of a control redraws it.
    for (int page = Lines; page <= Tolerances; ++page) {
        CStileQuotaPage* p = m_pages[static_cast<std::size_t>(page)];
        // Made after all the builders, because the searches below find only controls that exist by
        // then. The callback stores the preview's own page and no other.
        auto* preview = new CStileQuotaPreview(
            m_style, [p] { p->Store(); }, p);
        Form(p)->addRow(preview);
        // update only schedules a paint, so several changes in a row can end in a single redraw.
        const auto redraw = [preview] { preview->update(); };
        // The three signals used here come from user input. Filling the controls from the style
        // does not raise them, so loading a page does not ask for a redraw through this path.
        for (QLineEdit* e : p->findChildren<QLineEdit*>())
            connect(e, &QLineEdit::textEdited, preview, redraw);
        for (QComboBox* c : p->findChildren<QComboBox*>())
            connect(c, &QComboBox::activated, preview, redraw);
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>())
            connect(b, &QAbstractButton::clicked, preview, redraw);
    }
    if (QPushButton* apply = Button(kApplyId))
        apply->hide();
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (m_reverting)
            return;
        // The tab has already changed when this runs, so m_current is the page being left. It is
        // stored before the new page loads, and pages that depend on others, such as Tolerances
        // with its formats, rely on that order.
        if (!LeavePage(m_current)) {
            // Switching back emits currentChanged again, and the flag makes that nested call
            // return at once.
            m_reverting = true;
            Tabs()->setCurrentIndex(m_current);
            m_reverting = false;
            return;
        }
        m_current = index;
        Activate(index);
    });
}

CStileQuotaSheet::~CStileQuotaSheet() = default;

void CStileQuotaSheet::BuildGeneral()
{
    CStileQuotaPage* page = m_pages[General];
    QLineEdit* name = AddText(page, m_style, 1002, "Style name", &S::name);
    QLineEdit* description = AddText(page, m_style, 1342, "Description", &S::description);
    // Runs once, before the name field is shown for the first time, so it catches the name the
    // style came with. LeavePage later hands that name to CheckDimStyleName next to the edited
    // one.
    page->onInit = [this, name, description] {
        if (!m_newStyle)
            m_startingName = m_style.name;
        name->setEnabled(m_nameEditable);
        description->setEnabled(m_nameEditable);
    };
}

void CStileQuotaSheet::BuildLines()
{
    CStileQuotaPage* p = m_pages[Lines];
    CDimensionStyle& s = m_style;
    AddCodeCombo(p, s, 1938, "Dimension lines: Color", &S::dimLineColour, -1,
                 [](QComboBox* c) { FillColorCombo(c, Palette(), 7, true); });
    AddPatternCombo(p, s, 1939, "Linetype", &S::dimLinePatternIndex, &S::dimLinePattern);
    static const CLineweightTable weights;
    // Both lineweight combos are filled through this one closure. The weights table is static, so
    // the closure can use it without a capture.
    const auto fillWeights = [](QComboBox* c) { FillLineweightCombo(c, weights, false, 40, 20, 25, 25, 25); };
    AddCodeCombo(p, s, 1940, "Linweight", &S::dimLineWeight, 0, fillWeights);
    CEditRealPositive* ticks = AddReal(p, s, 1941, "Extend beyond ticks", &S::extendBeyondTicks, 4);
    AddReal(p, s, 1942, "Baseline spacing", &S::baselineSpacing, 4);
    AddCheck(p, s, 1141, "Suppress Dim. line 1", &S::suppressDimLine1);
    AddCheck(p, s, 1142, "Suppress Dim. line 2", &S::suppressDimLine2);
    AddCodeCombo(p, s, 1943, "Extension lines: Color", &S::extLineColour, -1,
                 [](QComboBox* c) { FillColorCombo(c, Palette(), 7, true); });
    AddPatternCombo(p, s, 1944, "Linetype est. 1", &S::extLine1PatternIndex, &S::extLine1Pattern);
    AddPatternCombo(p, s, 1946, "Linetype est. 2", &S::extLine2PatternIndex, &S::extLine2Pattern);
    AddCodeCombo(p, s, 1945, "Lineweight", &S::extLineWeight, 0, fillWeights);
    AddCheck(p, s, 1143, "Suppress Ext. line 1", &S::suppressExtLine1);
    AddCheck(p, s, 1144, "Suppress Ext. line 2", &S::suppressExtLine2);
    AddReal(p, s, 1947, "Extend beyond dimension lines", &S::extendBeyondDimLines, 4);
    AddReal(p, s, 1948, "Offset from origin", &S::extLineOffset, 4);
    QCheckBox* fixed = AddCheck(p, s, 1145, "Fixed length extension lines", &S::fixedLengthExtLines);
    CEditRealPositive* length = AddReal(p, s, 1949, "Length", &S::fixedExtLineLength, 4);
    // toggled is emitted only when the state changes. A box that is loaded unticked and was
    // unticked before says nothing, so onLoaded sets the length field's state as well.
    connect(fixed, &QCheckBox::toggled, length, &QWidget::setEnabled);
    p->onLoaded = [&s, ticks, fixed, length] {
        length->setEnabled(fixed->isChecked());
        // Ticks go beyond the line only for arrowheads that are ticks.
        const auto tick = [](int k) { return k == 4 || k == 5 || k == 18 || k == 19; };
        // Looks at the style and not at the controls of the arrows page. That works because a page
        // is stored when it is left, and this runs again each time the lines page comes up. One
        // tick among the three arrowheads is enough.
        const bool on = tick(s.arrow1Kind) || tick(s.arrow2Kind) || tick(s.leaderArrowKind);
        ticks->setEnabled(on);
        // The zero is written to the style by the next Store, so a distance entered earlier is
        // lost once no arrowhead is a tick.
        if (!on)
            ticks->SetValue(0.0, 4);
    };
}

void CStileQuotaSheet::BuildArrows()
{
    CStileQuotaPage* p = m_pages[Arrows];
    CDimensionStyle& s = m_style;
    QComboBox* first = AddCodeCombo(p, s, 1951, "First", &S::arrow1Kind, 0, FillArrows);
    QComboBox* second = AddCodeCombo(p, s, 1952, "Second", &S::arrow2Kind, 0, FillArrows);
    AddCodeCombo(p, s, 1953, "Leader", &S::leaderArrowKind, 0, FillArrows);
    AddReal(p, s, 1954, "Arrow size", &S::arrowSize, 4);
    const std::vector<QRadioButton*> marks =
        AddRadios(p, s, 1955, {"Center marks: None", "Mark", "Line"}, &S::centerMarkType);
    CEditRealPositive* size = AddReal(p, s, 1958, "Size", &S::centerMarkSize, 4);
    AddRadios(p, s, 1959, {"Preceding dimension text", "After dimension text", "None"}, &S::arcLengthSymbol);
    // The second arrowhead follows the first; it may then be changed on its own.
    connect(first, &QComboBox::activated, second, [first, second] { second->setCurrentIndex(first->currentIndex()); });
    // Button 0 is "None", for which a mark size has no use. The same rule runs on each click and,
    // through onLoaded, after each load.
    const auto enable = [marks, size] { size->setEnabled(!marks[0]->isChecked()); };
    for (QRadioButton* b : marks)
        connect(b, &QRadioButton::clicked, p, enable);
    p->onLoaded = enable;
}

void CStileQuotaSheet::BuildText()
{
    CStileQuotaPage* p = m_pages[Text];
    CDimensionStyle& s = m_style;
    // The program's text styles, with the style's own settings under its name.
    auto* combo = Numbered(new QComboBox(p), 1961);
    auto* edit = Numbered(new QPushButton(QStringLiteral("..."), p), 1886);
    auto* row = new QHBoxLayout;
    row->addWidget(combo, 1);
    row->addWidget(edit);
    Form(p)->addRow(QStringLiteral("Text style"), row);
    // The load, the store and the edit button share this table. Their closures hold it by
    // shared_ptr, so it outlives this method.
    auto table = std::make_shared<CTextStyleTable>();
    // Starts from an empty table on each load, so nothing piles up between visits. If the program
    // has "Notes" and this style carries its own "Notes", the entry takes the style's settings; a
    // name the program lacks is added at the end. Edits stay in this table and leave the program's
    // styles alone.
    p->loads.push_back([&s, combo, table] {
        table->RemoveAll();
        const CTextStyleTable& program = GetProgramStyleTables().textStyles;
        for (int i = 0; i < program.GetSize(); ++i)
            if (const CTextStyle* t = program.GetAt(i))
                table->Add(*t);
        if (CTextStyle* same = table->FindByName(s.textStyle.name))
            *same = s.textStyle;
        else
            table->Add(s.textStyle);
        FillTextStyleCombo(combo, *table, QSize(kTextStylePreviewWidth, kTextStylePreviewHeight));
        // Items are shown with two leading spaces, so the search text needs them too; the store
        // cuts them off again with mid(2).
        combo->setCurrentIndex(combo->findText(QStringLiteral("  ") + QString::fromStdString(s.textStyle.name)));
    });
    p->stores.push_back([&s, combo, table] {
        if (combo->currentIndex() < 0)
            return;
        const std::string name = combo->currentText().mid(2).toStdString();
        // Copies only when another name was chosen. With the same name the style keeps the
        // settings it already has.
        if (const CTextStyle* t = table->FindByName(name); t && t->name != s.textStyle.name)
            s.textStyle = *t;
    });
    // The text style dialog on a copy of the style's own text style: what it
    // confirms goes to the list's entry of that name and to the style.
    connect(edit, &QPushButton::clicked, p, [this, p, &s, combo, table] {
        // Brings a choice just made in the combo into the style first, so the dialog opens on the
        // text style the user sees selected.
        p->Store();
        // The dialog works on a copy, so Cancel leaves both the style and the table unchanged.
        CTextStyle copy = s.textStyle;
        CDialTextStyle dialog(copy, &GetProgramStyleTables().textStyles, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The entry opened takes the edit, also under a new name: looking it
        // up by the confirmed name would drop a renamed style's edits.
        CTextStyle* entry = table->FindByName(s.textStyle.name);
        if (!entry)
            return;
        *entry = copy;
        // Entry and style must end up equal, because the next load looks the entry up by the
        // style's name. The combo is refilled afterwards, since the name and the small preview may
        // both have changed.
        s.textStyle = copy;
        FillTextStyleCombo(combo, *table, QSize(kTextStylePreviewWidth, kTextStylePreviewHeight));
        combo->setCurrentIndex(combo->findText(QStringLiteral("  ") + QString::fromStdString(copy.name)));
        // Selecting an item from code does not emit activated, so the usual redraw would not
        // happen and has to be asked for here.
        if (QWidget* preview = p->Control(1018))
            preview->update();
    });
    AddCodeCombo(p, s, 1962, "Text color", &S::textColour, -1,
                 [](QComboBox* c) { FillColorCombo(c, Palette(), 7, true); });
    AddCodeCombo(p, s, 1963, "Fill color", &S::textFillColour, -1,
                 [](QComboBox* c) { FillColorComboFull(c, Palette()); });
    AddReal(p, s, 1964, "Text height", &S::textHeight, 4);
    AddCheck(p, s, 1141, "Draw frame around text", &S::drawTextFrame);
    // The row number is what gets stored, so "Above" is 1 and "JIS" is 3. New entries belong at
    // the end.
    AddList(p, s, 1965, "Vertical", {"Centered", "Above", "Outside", "JIS"}, &S::textVerticalPlacement);
    AddList(p, s, 1966, "Horizontal",
            {"Centered", "At ext. line 1", "At ext. line 2", "Over ext. line 1", "Over ext. line 2"},
            &S::textHorizontalPlacement);
    AddReal(p, s, 1967, "Offset from dimension line", &S::textOffset, 4);
    AddRadios(p, s, 1968, {"Horizontal", "Aligned with dimension line", "ISO standard"}, &S::textAlignment);
}

void CStileQuotaSheet::BuildFit()
{
    CStileQuotaPage* p = m_pages[Fit];
    CDimensionStyle& s = m_style;
    // The five buttons take ids 1969 to 1973, which is why the next group starts at 1974. The
    // stored option is 0 for best fit up to 4 for keeping the text inside.
    AddRadios(p, s, 1969,
              {"Text or arrows (best fit...)", "Arrows", "Text", "Both text and arrows",
               "Always keep text between extension lines"},
              &S::fitOption);
    AddCheck(p, s, 1141, "Suppress arrows if they don't fit inside ext lines", &S::suppressArrowsIfNoFit);
    AddRadios(p, s, 1974, {"Beside the dimension line", "Over dimension line"}, &S::textMovedPlacement);
    AddReal(p, s, 1977, "Scale factor =", &S::featureScale, 4);
    AddCheck(p, s, 1142, "Place text manually", &S::placeTextManually);
    AddCheck(p, s, 1143, "Draw dimension line between extension lines", &S::forceDimLineInside);
}

void CStileQuotaSheet::BuildPrimary()
{
    CStileQuotaPage* p = m_pages[Primary];
    CDimensionStyle& s = m_style;
    QComboBox* format = AddList(p, s, 1978, "Format", kFormats, &S::linearFormat);
    // Created empty, since its entries depend on the format. It is added after the format list, so
    // on loading the format is set first and the samples fit before a precision is selected.
    QComboBox* precision = AddList(p, s, 1979, "Precision", {}, &S::linearPrecision);
    auto* separator = Numbered(new QComboBox(p), 1980);
    separator->addItems({QStringLiteral("'.' Period"), QStringLiteral("',' Comma"), QStringLiteral("' ' Space")});
    Form(p)->addRow(QStringLiteral("Decimal separator"), separator);
    // The style stores the character itself and not a row number. Any character other than these
    // three leaves the selection as it is.
    p->loads.push_back([&s, separator] {
        if (s.decimalSeparator == '.')
            separator->setCurrentIndex(0);
        else if (s.decimalSeparator == ',')
            separator->setCurrentIndex(1);
        else if (s.decimalSeparator == ' ')
            separator->setCurrentIndex(2);
    });
    p->stores.push_back([&s, separator] {
        // Must stay in the same order as the items added above: row 1 is the comma in both.
        static const uint8_t kChars[3] = {'.', ',', ' '};
        if (separator->currentIndex() >= 0)
            s.decimalSeparator = kChars[separator->currentIndex()];
    });
    AddReal(p, s, 1981, "Round off", &S::roundOff, 6);
    AddText(p, s, 1982, "Prefix", &S::prefix);
    AddText(p, s, 1983, "Suffix", &S::suffix);
    AddReal(p, s, 1823, "Scale factor", &S::linearScale, 6);
    QCheckBox* leading = AddCheck(p, s, 1141, "Leading", &S::suppressLeading);
    QCheckBox* trailing = AddCheck(p, s, 1142, "Trailing", &S::suppressTrailing);
    QCheckBox* feet = AddCheck(p, s, 1143, "0 feet", &S::suppressZeroFeet);
    QCheckBox* inches = AddCheck(p, s, 1144, "0 inches", &S::suppressZeroInches);
    QComboBox* angular =
        AddList(p, s, 1984, "Angular Format", {"Decimal degrees", "Degrees Minutes Seconds", "Gradians", "Radians"},
                &S::angularFormat);
    QComboBox* angularPrecision = AddList(p, s, 1985, "Angular Precision", {}, &S::angularPrecision);
    AddCheck(p, s, 1145, "Angular Leading", &S::angularSuppressLeading);
    AddCheck(p, s, 1146, "Angular Trailing", &S::angularSuppressTrailing);
    // The precision lists are built before the fields load into them.
    p->onInit = [&s, precision, angularPrecision] {
        // Takes the formats from the style, because the format combos have not been loaded yet at
        // this point.
        FillPrecision(precision, LinearPrecisionSamples(s.linearFormat));
        FillPrecision(angularPrecision, AngularPrecisionSamples(s.angularFormat));
    };
    // The separator can be chosen for Decimal only, row 1. Leading and trailing zeros apply to
    // every format but Architectural, and the feet and inches boxes to Engineering and
    // Architectural alone. The samples are rewritten last, with the selected row kept.
    const auto formatRule = [format, precision, separator, leading, trailing, feet, inches] {
        const int f = format->currentIndex();
        separator->setEnabled(f == 1);
        leading->setEnabled(f != kArchitectural);
        trailing->setEnabled(f != kArchitectural);
        feet->setEnabled(f == kEngineering || f == kArchitectural);
        inches->setEnabled(f == kEngineering || f == kArchitectural);
        FillPrecision(precision, LinearPrecisionSamples(f));
    };
    // Fires when loading changes the format as well as on user input. If the loaded format equals
    // the one shown there is no signal, so onLoaded applies the rule in any case.
    connect(format, &QComboBox::currentIndexChanged, p, formatRule);
    connect(angular, &QComboBox::currentIndexChanged, p, [angular, angularPrecision] {
        FillPrecision(angularPrecision, AngularPrecisionSamples(angular->currentIndex()));
    });
    p->onLoaded = formatRule;
}

void CStileQuotaSheet::BuildAlternate()
{
    CStileQuotaPage* p = m_pages[Alternate];
    CDimensionStyle& s = m_style;
    QCheckBox* shown = AddCheck(p, s, 1141, "Display alternate units", &S::showAlternateUnits);
    // Some ids here, such as 1985, stand for another control on the primary page, so a lookup has
    // to go through the right page.
    QComboBox* format = AddList(p, s, 1985, "Format", kFormats, &S::altFormat);
    QComboBox* precision = AddList(p, s, 1986, "Precision", {}, &S::altPrecision);
    AddReal(p, s, 1982, "Multiplier for alternate units", &S::altMultiplier, 4);
    AddReal(p, s, 1987, "Round off", &S::altRoundOff, 6);
    AddText(p, s, 1983, "Prefix", &S::altPrefix);
    AddText(p, s, 1984, "Suffix", &S::altSuffix);
    QCheckBox* leading = AddCheck(p, s, 1142, "Leading", &S::altSuppressLeading);
    QCheckBox* trailing = AddCheck(p, s, 1143, "Trailing", &S::altSuppressTrailing);
    QCheckBox* feet = AddCheck(p, s, 1144, "0 feet", &S::altSuppressZeroFeet);
    QCheckBox* inches = AddCheck(p, s, 1145, "0 inches", &S::altSuppressZeroInches);
    AddRadios(p, s, 1988, {"After primary value", "Below primary value"}, &S::altPlacement);
    // The alternate format has samples of its own, taken from the style before the precision index
    // is loaded.
    p->onInit = [&s, precision] { FillPrecision(precision, LinearPrecisionSamples(s.altFormat)); };
    const auto rule = [p, shown, format, leading, trailing, feet, inches] {
        const bool on = shown->isChecked();
        // First switches everything on the page together, then narrows the four zero boxes by
        // format. The display box is left out, or it could not be ticked again once cleared.
        // Widgets without a positive id, such as the row labels, are passed over.
        for (QWidget* w : p->findChildren<QWidget*>())
            if (w != shown && CContextDialog::ControlId(w) > 0)
                w->setEnabled(on);
        const int f = format->currentIndex();
        // These lines have to follow the loop, which would otherwise enable the boxes again
        // whatever the format.
        leading->setEnabled(on && f != kArchitectural);
        trailing->setEnabled(on && f != kArchitectural);
        feet->setEnabled(on && (f == kEngineering || f == kArchitectural));
        inches->setEnabled(on && (f == kEngineering || f == kArchitectural));
    };
    connect(shown, &QCheckBox::clicked, p, rule);
    // Changing the format needs new samples as well as new enabling, while the display box needs
    // only the latter; hence two connections around one rule.
    connect(format, &QComboBox::currentIndexChanged, p, [format, precision, rule] {
        FillPrecision(precision, LinearPrecisionSamples(format->currentIndex()));
        rule();
    });
    p->onLoaded = rule;
}

void CStileQuotaSheet::BuildTolerances()
{
    CStileQuotaPage* p = m_pages[Tolerances];
    CDimensionStyle& s = m_style;
    QComboBox* method =
        AddList(p, s, 1990, "Method", {"None", "Symmetrical", "Deviation", "Limits", "Basic"}, &S::toleranceMethod);
    QComboBox* precision = AddList(p, s, 1991, "Precision", {}, &S::tolerancePrecision);
    CEditRealPositive* upper = AddReal(p, s, 1992, "Upper value", &S::toleranceUpper, 6);
    CEditRealPositive* lower = AddReal(p, s, 1993, "Lower value", &S::toleranceLower, 6);
    CEditRealPositive* scale = AddReal(p, s, 1994, "Scaling for text height", &S::toleranceTextScale, 4);
    QComboBox* vertical =
        AddList(p, s, 1995, "Vertical position", {"Bottom", "Middle", "Top"}, &S::toleranceVerticalPosition);
    QCheckBox* leading = AddCheck(p, s, 1996, "Leading", &S::tolSuppressLeading);
    QCheckBox* trailing = AddCheck(p, s, 1997, "Trailing", &S::tolSuppressTrailing);
    QCheckBox* feet = AddCheck(p, s, 1998, "0 feet", &S::tolSuppressZeroFeet);
    QCheckBox* inches = AddCheck(p, s, 1999, "0 inches", &S::tolSuppressZeroInches);
    QComboBox* altPrecision = AddList(p, s, 2001, "Alternate units tolerance Precision", {}, &S::altTolerancePrecision);
    QCheckBox* altLeading = AddCheck(p, s, 2002, "Alternate Leading", &S::altTolSuppressLeading);
    QCheckBox* altTrailing = AddCheck(p, s, 2003, "Alternate Trailing", &S::altTolSuppressTrailing);
    QCheckBox* altFeet = AddCheck(p, s, 2004, "Alternate 0 feet", &S::altTolSuppressZeroFeet);
    QCheckBox* altInches = AddCheck(p, s, 2005, "Alternate 0 inches", &S::altTolSuppressZeroInches);
    // The formats may have changed on the unit pages: the lists follow them on every visit.
    p->onInit = [&s, precision, altPrecision] {
        // The two lists depend on different formats: the first on the primary units, the second on
        // the alternate ones.
        FillPrecision(precision, LinearPrecisionSamples(s.linearFormat));
        FillPrecision(altPrecision, LinearPrecisionSamples(s.altFormat));
    };
    // Keeps a reference to the style, so each run sees the formats and the alternate units switch
    // as last stored by the unit pages. ToleranceEnablingFor decides, and this closure only
    // spreads its answer over the controls.
    const auto rule = [&s, method, precision, upper, lower, scale, vertical, leading, trailing, feet, inches,
                       altPrecision, altLeading, altTrailing, altFeet, altInches] {
        const ToleranceEnabling e =
            ToleranceEnablingFor(method->currentIndex(), s.linearFormat, s.showAlternateUnits != 0, s.altFormat);
        // These four share one flag, whereas the lower value has its own.
        for (QWidget* w : std::initializer_list<QWidget*>{precision, upper, scale, vertical})
            w->setEnabled(e.precision);
        lower->setEnabled(e.lower);
        leading->setEnabled(e.leadingTrailing);
        trailing->setEnabled(e.leadingTrailing);
        feet->setEnabled(e.feetInches);
        inches->setEnabled(e.feetInches);
        altPrecision->setEnabled(e.altPrecision);
        altLeading->setEnabled(e.altLeadingTrailing);
        altTrailing->setEnabled(e.altLeadingTrailing);
        altFeet->setEnabled(e.altFeetInches);
        altInches->setEnabled(e.altFeetInches);
    };
    connect(method, &QComboBox::currentIndexChanged, p, rule);
    p->onLoaded = rule;
}

void CStileQuotaSheet::Activate(int page)
{
    CStileQuotaPage* p = m_pages[static_cast<std::size_t>(page)];
    // On a first visit Load calls onInit itself, so this covers the later ones. If Primary units
    // went from Decimal to Architectural in between, the tolerance samples are renewed before an
    // index is selected in them.
    if (p->Initialised() && p->onInit && page == Tolerances)
        p->onInit();  // rebuilt before loading: the formats may have changed
    p->Load();
}

// Stores any page, but only General can refuse to be left. The style has then already taken the
// typed name, and the user stays on the page until the name passes.
bool CStileQuotaSheet::LeavePage(int page)
{
    CStileQuotaPage* p = m_pages[static_cast<std::size_t>(page)];
    p->Store();
    if (page != General || !p->Initialised())
        return true;
    // Removes spaces at both ends and keeps those inside: "  ISO 25 " has its first other
    // character at 2 and the last at 7, so 6 characters remain. A name of nothing but spaces
    // becomes empty; without that test, substr would throw.
    const auto trim = [](std::string t) {
        const auto first = t.find_first_not_of(' ');
        if (first == std::string::npos)
            return std::string();
        return t.substr(first, t.find_last_not_of(' ') - first + 1);
    };
    // Trimmed before the check, so that added spaces cannot make a name look different from an
    // existing one.
    m_style.name = trim(m_style.name);
    // A table set on the sheet takes precedence over the program's own dimension styles.
    const CDimensionStyleTable& program = m_programStyles ? *m_programStyles : GetProgramStyleTables().dimensionStyles;
    if (const std::optional<DimStyleMessage> refused =
            CheckDimStyleName(m_style.name, m_startingName, m_nameEditable, program)) {
        // A name already in use is shown as an error, any other refusal as a warning.
        const bool exists = *refused == DimStyleMessage::NameExists;
        GetReporter().ShowMessage(static_cast<int>(*refused), DimStyleMessageText(*refused),
                                  exists ? MessageType::Error : MessageType::Warning);
        if (QWidget* name = p->Control(1002))
            name->setFocus();
        return false;
    }
    return true;
}

int CStileQuotaSheet::exec()
{
    // The page in front at the start has not been reached through a tab change, so nothing has
    // loaded it yet and it is activated by hand. The other pages load when they are first opened.
    m_current = Tabs()->currentIndex();
    Activate(m_current);
    return CContextPropertySheet::exec();
}

void CStileQuotaSheet::accept()
{
    // Storing the page in front is enough: the others were stored when they were left, and a page
    // that was not opened has nothing to store.
    if (!LeavePage(m_current))
        return;
    CContextPropertySheet::accept();
}

/*
 * Builds a six-page property sheet for snap settings and moves values between its controls and
 * m_values. LoadPages fills the controls and LeavePage reads one page back, refusing values that
 * are too small. The snap mode boxes are the exception: a toggle goes to m_values at once, and
 * ShowModes then sets all the boxes again from there. exec loads the pages before the dialog runs,
 * a tab change reads the page being left, and accept reads all six. Two flags, m_reverting and
 * m_showingModes, keep the sheet's own changes to its widgets from being handled as the user's.
 */
#include "ui/styles/CSnapsSheet.h"

#include "platform/base/Reporter.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/StylePreviewImage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Angles are radians in m_values and degrees in the controls: LoadPages multiplies by this, and
// the Polar case of LeavePage divides by it.
constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr int kMarkerSide = 16;
constexpr int kRadialPictureSide = 48;

QString AngleItemText(double degrees)
{
    return QString::asprintf("%.4f\u00b0", degrees);
}

// The list keeps its angles only as text, so this is the way back to a number: "45.0000°" gives
// 45. The sign is removed first, and atof yields 0 for text that does not start with a number.
double ItemDegrees(const QListWidgetItem* item)
{
    QString t = item->text();
    t.remove(QChar(0x00b0));
    return std::atof(t.trimmed().toLatin1().constData());
}

// Hands the widget back with its own type, so a control can be created, numbered and stored in one
// expression.
template <class W>
W* Numbered(W* w, int id)
{
    CContextDialog::SetControlId(w, id);
    return w;
}

}  // namespace

// Entry i describes the check box m_kinds[i]; building, loading and reading all pair the two by
// position. Each bit is a separate power of two, so the kinds combine into one mask.
const std::array<CSnapsSheet::ObjectKind, 15>& CSnapsSheet::ObjectKinds()
{
    static const std::array<ObjectKind, 15> kinds = {{
        {1, 1156, "End Point"},
        {2, 1145, "Mid Point"},
        {4, 1146, "Center"},
        {8, 1148, "Quadrant"},
        {16, 1149, "Intersection"},
        {32, 1151, "Perpendicular"},
        {64, 1152, "Tangent"},
        {128, 1153, "Nearest"},
        {256, 1154, "Extended intersection"},
        {512, 1155, "Extended self-intersection"},
        {1024, 1147, "Node"},
        {2048, 1150, "Insertion"},
        {4096, 1144, "Vertex"},
        {8192, 1157, "Extension"},
        {16384, 1158, "Parallel"},
    }};
    return kinds;
}

CSnapsSheet::CSnapsSheet(QWidget* parent)
    : CContextPropertySheet(kCaptionId, QStringLiteral("Snaps Management"), parent)
{
    setObjectName(QStringLiteral("CSnapsSheet"));
    // A placeholder until LoadPages works out 1 or 0 from the two spacings.
    m_values.squareSpacing = -1;
    m_values.orthoSnap = 0;
    m_values.moreAngles = 0;
    m_values.objectSnap = 1;
    m_values.objectKinds = 0;
    m_values.radialSnap = 0;
    m_values.radialSpacing = 10.0;
    m_values.rasterSnap = 0;
    m_values.rasterAvailable = 1;
    const std::array<std::pair<int, const char*>, 6> pages = {
        {{343, "Grid"}, {348, "Ortho"}, {344, "Polar"}, {345, "Object"}, {346, "Radial"}, {347, "Raster"}}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        m_pages[i] = new CContextPropertyPage(pages[i].first, QString::fromUtf8(pages[i].second), this);
        AddPage(m_pages[i]);
    }
    // The builders need the page objects made above. BuildRasterPage must stay last, because it
    // connects every entry of m_modeBoxes and the other builders fill those entries.
    BuildGridPage();
    BuildOrthoPage();
    BuildPolarPage();
    BuildObjectPage();
    BuildRadialPage();
    BuildRasterPage();
    // The sheet edits its own copy: Apply has nothing to apply to.
    if (QPushButton* apply = Button(kApplyId))
        apply->hide();
    // Qt emits currentChanged once the new tab is already in front, so m_current still names the
    // page being left. It moves on only after LeavePage has accepted that page.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (m_reverting)
            return;
        if (!LeavePage(m_current, true)) {
            // The page that refused stays in front.
            m_reverting = true;
            Tabs()->setCurrentIndex(m_current);
            m_reverting = false;
            return;
        }
        m_current = index;
    });
}

// Searches one page only, since ids repeat between pages: 1859 is the enabling box on all six.
// Gives null when the page has no control with that id.
QWidget* CSnapsSheet::Control(Page p, int id) const
{
    for (QWidget* w : m_pages[p]->findChildren<QWidget*>())
        if (CContextDialog::ControlId(w) == id)
            return w;
    return nullptr;
}

QCheckBox* CSnapsSheet::ModeBox(SnapMode mode) const
{
    return m_modeBoxes[static_cast<std::size_t>(mode)];
}

void CSnapsSheet::BuildGridPage()
{
    CContextPropertyPage* page = m_pages[Grid];
    auto* layout = new QFormLayout(page);
    auto* snap = Numbered(new QCheckBox(QStringLiteral("Enable Grid Snap"), page), 1859);
    m_modeBoxes[static_cast<std::size_t>(SnapMode::Grid)] = snap;
    layout->addRow(snap);
    m_gridShown = Numbered(new QCheckBox(QStringLiteral("Show Grid"), page), 1860);
    layout->addRow(m_gridShown);
    m_rectangular = Numbered(new QRadioButton(QStringLiteral("Rectangular snap"), page), 1868);
    m_isometric = Numbered(new QRadioButton(QStringLiteral("Isometric snap"), page), 1871);
    layout->addRow(m_rectangular);
    layout->addRow(m_isometric);
    m_gridX = Numbered(new CEditReal(page), 1866);
    m_gridY = Numbered(new CEditReal(page), 1867);
    m_baseX = Numbered(new CEditReal(page), 1869);
    m_baseY = Numbered(new CEditReal(page), 1870);
    m_gridAngle = Numbered(new CEditReal(page), 1005);
    layout->addRow(QStringLiteral("X spacing : "), m_gridX);
    layout->addRow(QStringLiteral("Y spacing : "), m_gridY);
    layout->addRow(QStringLiteral("X base : "), m_baseX);
    layout->addRow(QStringLiteral("Y base : "), m_baseY);
    layout->addRow(QStringLiteral("Angle : "), m_gridAngle);
    // clicked comes from the user and not from setChecked, so LoadPages has to set the enabled
    // state of the Y field itself.
    connect(m_rectangular, &QRadioButton::clicked, this, [this] { m_gridY->setEnabled(true); });
    connect(m_isometric, &QRadioButton::clicked, this, [this] {
        // Isometric snap has a single spacing. Y shows a copy of X and is locked, and LeavePage
        // then takes X for both, so a later edit of X needs no copying here.
        m_gridY->setText(m_gridX->text());
        m_gridY->setEnabled(false);
    });
}

void CSnapsSheet::BuildOrthoPage()
{
    CContextPropertyPage* page = m_pages[Ortho];
    auto* layout = new QVBoxLayout(page);
    auto* snap = Numbered(new QCheckBox(QStringLiteral("Enable Ortho Snap"), page), 1859);
    m_modeBoxes[static_cast<std::size_t>(SnapMode::Ortho)] = snap;
    layout->addWidget(snap);
    layout->addStretch();
}

void CSnapsSheet::BuildPolarPage()
{
    CContextPropertyPage* page = m_pages[Polar];
    auto* layout = new QFormLayout(page);
    auto* snap = Numbered(new QCheckBox(QStringLiteral("Enable Polar Snap"), page), 1859);
    auto* smart = Numbered(new QCheckBox(QStringLiteral("Enable Smart Polar Snap"), page), 1860);
    m_smart45 = Numbered(new QCheckBox(QStringLiteral("Enable Smart Polar Snap on 45\u00b0 as well"), page), 1861);
    m_modeBoxes[static_cast<std::size_t>(SnapMode::Polar)] = snap;
    m_modeBoxes[static_cast<std::size_t>(SnapMode::SmartPolar)] = smart;
    layout->addRow(snap);
    layout->addRow(smart);
    layout->addRow(m_smart45);
    m_increment = Numbered(new CEditReal(page), 1005);
    m_start = Numbered(new CEditReal(page), 1872);
    layout->addRow(QStringLiteral("Increment angle :"), m_increment);
    layout->addRow(QStringLiteral("Start angle :"), m_start);
    m_absolute = Numbered(new QRadioButton(QStringLiteral("Absolute"), page), 1869);
    m_relative = Numbered(new QRadioButton(QStringLiteral("Relative to last segment"), page), 1870);
    layout->addRow(m_absolute);
    layout->addRow(m_relative);
    m_moreAngles = Numbered(new QCheckBox(QStringLiteral("Enable more angles"), page), 1142);
    layout->addRow(m_moreAngles);
    m_angles = Numbered(new QListWidget(page), 1000);
    layout->addRow(m_angles);
    auto* buttons = new QHBoxLayout;
    auto* add = Numbered(new QPushButton(QStringLiteral("Add"), page), 1579);
    m_remove = Numbered(new QPushButton(QStringLiteral("Remove"), page), 1580);
    buttons->addWidget(add);
    buttons->addWidget(m_remove);
    layout->addRow(buttons);
    m_remove->setEnabled(false);
    connect(add, &QPushButton::clicked, this, [this] {
        m_moreAngles->setChecked(true);
        AddExtraAngle(0.0, true);
    });
    // Deleting a QListWidgetItem also takes it out of its list, and deleting null does nothing.
    connect(m_remove, &QPushButton::clicked, this, [this] { delete m_angles->currentItem(); });
    connect(m_angles, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_angles->selectedItems().isEmpty()); });
    // An edited label becomes the number it holds.
    connect(m_angles, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Typing 30 turns into "30.0000°", and text without a number into "0.0000°". The blocker
        // is needed because setText would raise itemChanged again from inside its own handler.
        const QString text = AngleItemText(ItemDegrees(item));
        if (item->text() != text) {
            const QSignalBlocker block(m_angles);
            item->setText(text);
        }
    });
}

// Loading adds finished labels in degrees. The Add button passes edit, which starts from a bare
// "0.0" and opens the in-place editor on the new row; the itemChanged handler formats what is
// typed there.
void CSnapsSheet::AddExtraAngle(double degrees, bool edit)
{
    auto* item = new QListWidgetItem(edit ? QStringLiteral("0.0") : AngleItemText(degrees));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    {
        // The block ends before setCurrentItem on purpose: the selection change must still get
        // through, as it is what enables the Remove button.
        const QSignalBlocker block(m_angles);
        m_angles->addItem(item);
    }
    if (edit) {
        m_angles->setCurrentItem(item);
        m_angles->editItem(item);
    }
}

void CSnapsSheet::BuildObjectPage()
{
    CContextPropertyPage* page = m_pages[Object];
    auto* layout = new QVBoxLayout(page);
    auto* snap = Numbered(new QCheckBox(QStringLiteral("Enable Object Sanp"), page), 1859);
    m_modeBoxes[static_cast<std::size_t>(SnapMode::Object)] = snap;
    layout->addWidget(snap);
    // Box i gets the id, text and marker of entry i; LoadPages and LeavePage rely on the same
    // pairing.
    for (std::size_t i = 0; i < ObjectKinds().size(); ++i) {
        m_kinds[i] = Numbered(new QCheckBox(QString::fromUtf8(ObjectKinds()[i].text), page), ObjectKinds()[i].id);
        // Beside each kind the marker the drawing window shows for it.
        m_kinds[i]->setIcon(QPixmap::fromImage(DrawSnapKindPicture(ObjectKinds()[i].bit, kMarkerSide)));
        m_kinds[i]->setIconSize(QSize(kMarkerSide, kMarkerSide));
        layout->addWidget(m_kinds[i]);
    }
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("&Select All"), page);
    auto* none = new QPushButton(QStringLiteral("&Unselect All"), page);
    buttons->addWidget(all);
    buttons->addWidget(none);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_kinds)
            b->setChecked(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_kinds)
            b->setChecked(false);
    });
}

void CSnapsSheet::BuildRadialPage()
{
    CContextPropertyPage* page = m_pages[Radial];
    auto* layout = new QFormLayout(page);
    auto* snap = Numbered(new QCheckBox(QStringLiteral("Enable Radial Snap"), page), 1859);
    m_modeBoxes[static_cast<std::size_t>(SnapMode::Radial)] = snap;
    layout->addRow(snap);
    m_radial = Numbered(new CEditReal(page), 1875);
    layout->addRow(QStringLiteral("Spacing :"), m_radial);
    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("RadialPicture"));
    picture->setPixmap(QPixmap::fromImage(DrawMarkerPicture("RADIAL", kRadialPictureSide)));
    layout->addRow(picture);
}

void CSnapsSheet::BuildRasterPage()
{
    CContextPropertyPage* page = m_pages[Raster];
    auto* layout = new QVBoxLayout(page);
    auto* snap = Numbered(new QCheckBox(QStringLiteral("Enable Raster Snap"), page), 1859);
    m_modeBoxes[static_cast<std::size_t>(SnapMode::Raster)] = snap;
    layout->addWidget(snap);
    layout->addStretch();
    // Ticking a mode clears those it excludes, on whatever page they lie.
    for (std::size_t m = 0; m < m_modeBoxes.size(); ++m)
        connect(m_modeBoxes[m], &QCheckBox::toggled, this, [this, m](bool on) {
            // ShowModes calls setChecked, which emits toggled too. Without this test, showing the
            // modes would be taken for user input and start the exchange again. The index m serves
            // as the SnapMode, since the boxes were stored under that value.
            if (m_showingModes)
                return;
            m_values.SetMode(static_cast<SnapMode>(m), on);
            ShowModes();
        });
}

// Makes all seven mode boxes agree with m_values, also those on pages not in front. Runs after
// each toggle by the user and at the end of loading.
void CSnapsSheet::ShowModes()
{
    m_showingModes = true;
    for (std::size_t m = 0; m < m_modeBoxes.size(); ++m)
        m_modeBoxes[m]->setChecked(m_values.ModeOn(static_cast<SnapMode>(m)));
    // The enabled state of the 45-degree box doubles as a memory of the last call. Disabled while
    // smart polar is on means it has just been switched on, so the box gets ticked; already
    // enabled means the user's own choice stays. For this reason setEnabled has to follow the
    // tests.
    const bool smart = m_values.smartPolar != 0;
    // The 45-degree guides follow smart polar snap.
    if (!smart)
        m_smart45->setChecked(false);
    else if (!m_smart45->isEnabled())
        m_smart45->setChecked(true);
    m_smart45->setEnabled(smart);
    m_showingModes = false;
}

void CSnapsSheet::LoadPages()
{
    const CSnapsSheetValues& v = m_values;
    m_gridShown->setChecked(v.gridShown != 0);
    m_gridX->SetValue(v.gridX, 4);
    m_gridY->SetValue(v.gridY, 4);
    m_baseX->SetValue(v.gridBaseX, 4);
    m_baseY->SetValue(v.gridBaseY, 4);
    m_gridAngle->SetValue(v.gridAngle * kDegrees, 4);
    // The choice between the two radio buttons follows from the spacings alone: 10 and 10 give 1
    // and isometric, 10 and 20 give 0 and rectangular. Whatever squareSpacing held before is
    // overwritten.
    m_values.squareSpacing = std::fabs(v.gridX - v.gridY) < CSnapsSheetValues::kMinValue ? 1 : 0;
    (m_values.squareSpacing == 1 ? m_isometric : m_rectangular)->setChecked(true);
    m_gridY->setEnabled(m_values.squareSpacing == 0);

    m_increment->SetValue(v.polarIncrement * kDegrees, 4);
    m_start->SetValue(v.polarStart * kDegrees, 4);
    (v.polarRelative == 1 ? m_relative : m_absolute)->setChecked(true);
    m_moreAngles->setChecked(v.moreAngles != 0);
    // The sorting is done on a separate list, which leaves the order in m_values alone. Each point
    // carries its angle in x, in radians.
    CPointList sorted;
    sorted.CopyFrom(v.extraAngles);
    sorted.SortByX(true);
    // Empties the list first, so that loading again does not add the same angles twice.
    m_angles->clear();
    for (const auto& p : sorted)
        AddExtraAngle(p->x * kDegrees, false);

    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        m_kinds[i]->setChecked((v.objectKinds & ObjectKinds()[i].bit) != 0);
    m_radial->SetValue(v.radialSpacing, 4);
    ModeBox(SnapMode::Raster)->setEnabled(v.rasterAvailable != 0);
    // Were the box still disabled here, ShowModes would take smart polar for newly switched on and
    // tick it. The stored choice is set after ShowModes, and it counts only while smart polar is
    // on as well.
    m_smart45->setEnabled(true);  // ShowModes then follows the stored switch
    ShowModes();
    m_smart45->setChecked(v.smartPolar45 != 0 && v.smartPolar != 0);
}

// Each case checks its input before it writes, so a refused page leaves m_values as it was. Ortho
// and Raster hold nothing but mode boxes, which store themselves when toggled, and so fall to the
// default.
bool CSnapsSheet::LeavePage(int page, bool report)
{
    // Ends every refusal with false; the message appears only when the caller asked for a report.
    const auto refuse = [report](SnapsMessage m) {
        if (report)
            GetReporter().ShowMessage(static_cast<int>(m), SnapsMessageText(m), MessageType::Warning);
        return false;
    };
    switch (page) {
    case Grid: {
        const double x = m_gridX->GetValue();
        // The locked Y field may show an older X, so isometric snap reads X for both.
        const double y = m_isometric->isChecked() ? x : m_gridY->GetValue();
        if (const auto m = GridPageRefusal(x, y))
            return refuse(*m);
        m_values.gridShown = m_gridShown->isChecked();
        m_values.gridX = x;
        m_values.gridY = y;
        m_values.gridBaseX = m_baseX->GetValue();
        m_values.gridBaseY = m_baseY->GetValue();
        m_values.gridAngle = GridAngleFromDegrees(m_gridAngle->GetValue());
        m_values.squareSpacing = m_isometric->isChecked() ? 1 : 0;
        return true;
    }
    case Polar: {
        // Converted first, so the smallest allowed increment is compared in radians.
        const double increment = m_increment->GetValue() / kDegrees;
        if (increment < CSnapsSheetValues::kMinValue)
            return refuse(SnapsMessage::IncrementNull);
        m_values.polarIncrement = increment;
        m_values.polarStart = m_start->GetValue() / kDegrees;
        m_values.polarRelative = m_relative->isChecked() ? 1 : 0;
        m_values.moreAngles = m_moreAngles->isChecked();
        m_values.smartPolar45 = m_smart45->isChecked();
        std::vector<double> degrees;
        for (int i = 0; i < m_angles->count(); ++i)
            degrees.push_back(ItemDegrees(m_angles->item(i)));
        m_values.extraAngles.CopyFrom(ExtraAnglesFromDegrees(degrees));
        return true;
    }
    case Object: {
        // Built from zero, so unticked kinds drop out. End Point and Center ticked give 1 | 4 = 5.
        int32_t mask = 0;
        for (std::size_t i = 0; i < m_kinds.size(); ++i)
            if (m_kinds[i]->isChecked())
                mask |= ObjectKinds()[i].bit;
        m_values.objectKinds = mask;
        return true;
    }
    case Radial: {
        const double spacing = m_radial->GetValue();
        if (spacing < CSnapsSheetValues::kMinValue)
            return refuse(SnapsMessage::RadialSpacingNull);
        m_values.radialSpacing = spacing;
        return true;
    }
    default: return true;
    }
}

// The pages are loaded first because the values may have been set through Values() after
// construction. m_current is set before the dialog runs, so the first tab change checks the right
// page.
int CSnapsSheet::exec()
{
    LoadPages();
    m_current = Tabs()->currentIndex();
    return CContextPropertySheet::exec();
}

void CSnapsSheet::accept()
{
    // The page in front goes first, so its own error is reported before the sheet jumps elsewhere.
    if (!LeavePage(m_current, true))
        return;
    // Every page is read on OK, also those never shown.
    for (int p = Grid; p <= Raster; ++p)
        if (p != m_current && !LeavePage(p, true)) {
            // Brings the refusing page forward. The tab handler reads the old page once more,
            // which has just passed, and then moves m_current here. Pages read before the refusal
            // keep their new values in m_values, but the sheet stays open.
            Tabs()->setCurrentIndex(p);
            return;
        }
    CContextPropertySheet::accept();
}

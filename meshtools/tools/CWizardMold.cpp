// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/ops/CutHeight.h"
#include "mesh/tools/MoldArrangement.h"
#include "mesh/tools/MoldWizardFlow.h"
#include "mesh/tools/MoldTexts.h"

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/CaughtException.h"
#include "platform/base/Reporter.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"

#include "meshtools/tools/CWizardMold.h"
#include "meshtools/tools/CWizardMoldViews.h"
#include "core/model/collection/CQVKCurves.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

// Indexed by the page number and, in OnPageChanged, by the wizard's page id, so the ids must run
// from 0 to 3 in this order.
const char* const kPageNames[] = {"CWizardMoldPage1", "CWizardMoldPage2", "CWizardMoldPage3", "CWizardMoldPage4"};

void Trace(int page, const char* what)
{
    AddLogLine(std::string(kPageNames[page]) + "::" + what + "()");
}

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

// Puts the letter in place of the first "%c", so "along %c" with Z becomes "along Z"; a text
// without the mark comes back unchanged.
std::string WithLetter(const char* text, char letter)
{
    std::string out = text;
    const std::size_t at = out.find("%c");
    if (at != std::string::npos)
        out.replace(at, 2, 1, letter);
    return out;
}

std::string Length(double mm)
{
    return GetUnitOfMeasure().FormatWithUnit(mm, 2, 3);
}

}  // namespace

// --- page base -------------------------------------------------------------------------------------------

CWizardMoldPageBase::CWizardMoldPageBase(CWizardMold& wizard, int number)
    : QWizardPage(&wizard), m_wizard(wizard), m_number(number)
{
}

// Searches this page's widgets at any depth and returns the first with the id, or null. Ids need
// to be unique within a page only: 2371 is used on both page 1 and page 2. Several callers use the
// result without a test, so the page's constructor must have numbered the control.
QWidget* CWizardMoldPageBase::Control(int id) const
{
    for (QWidget* w : findChildren<QWidget*>())
        if (CContextDialog::ControlId(w) == id)
            return w;
    return nullptr;
}

// Hands the control back so that a widget can be created, numbered and added to a layout in one
// expression.
QWidget* CWizardMoldPageBase::Numbered(QWidget* control, int id)
{
    CContextDialog::SetControlId(control, id);
    return control;
}

CMoldWizardFlow& CWizardMoldPageBase::Flow() const
{
    return m_wizard.Flow();
}

// Lays the page out as a column of controls on the left and a 3D preview that takes the spare
// width. Template 0 means no preview; page 3 uses that and adds its own view to the same row. Call
// it once for each page, since a widget accepts only one layout.
QVBoxLayout* CWizardMoldPageBase::MakeColumns(int templateId)
{
    auto* columns = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    columns->addLayout(controls, 0);
    if (templateId != 0) {
        m_view3D = new CWizardStlPreview(templateId, this);
        columns->addWidget(m_view3D, 1);
    }
    return controls;
}

// Called by OnPageChanged for the page just left. It acts only when the page has a preview and has
// named a group to release, as pages 1 and 2 do.
void CWizardMoldPageBase::Left()
{
    if (m_view3D != nullptr && m_releasedOnLeaving != nullptr)
        m_view3D->ReleaseGroupBlocks(m_releasedOnLeaving);
}

// Fills the tree, starts the preview and runs the page's own set-up on the first call only. The
// result is what StartPreview returned; later calls return false, so false can mean either that
// the preview didn't start or that the page was set up before.
bool CWizardMoldPageBase::StartOnce(const std::function<void()>& ownSetUp)
{
    if (m_started)
        return false;
    // Set before the work begins, so that a nested call returns at once.
    m_started = true;
    bool shown = false;
    if (m_view3D != nullptr) {
        m_view3D->FillTree();
        m_view3D->SetBusy(true);
        shown = m_view3D->StartPreview();
    }
    ownSetUp();
    // The preview stays busy until the page's own set-up is done as well.
    if (m_view3D != nullptr)
        m_view3D->SetBusy(false);
    return shown;
}

// --- page 1: plane and mold type -------------------------------------------------------------------------

CWizardMoldPage1::CWizardMoldPage1(CWizardMold& wizard) : CWizardMoldPageBase(wizard, 0)
{
    setTitle(Text("Mold creation Wizard: cutting plane and Mold type settings"));
    auto* layout = MakeColumns(573);
    m_releasedOnLeaving = mold_texts::kPartGroup;

    auto* planeBox = new QGroupBox(Text(" Cutting plan setup: "), this);
    auto* planeRows = new QVBoxLayout(planeBox);
    m_plane = new QButtonGroup(this);
    const char* planeTexts[] = {"Use XY plan", "Use XZ plan", "Use YZ plan"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(Text(planeTexts[i]), this);
        Numbered(radio, 2361 + i);
        // ReadValues casts the button's id to MoldPlane, so the texts must stand in the order of
        // that enum.
        m_plane->addButton(radio, i);
        planeRows->addWidget(radio);
        // The signal clicked isn't sent by setChecked, so the WriteValues in OnPlaneClicked can't
        // call the handler again.
        connect(radio, &QRadioButton::clicked, this, &CWizardMoldPage1::OnPlaneClicked);
    }
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(new QLabel(Text("Distance from origin:"), this));
    m_distance = new CEditLength(this);
    Numbered(m_distance, 2364);
    distanceRow->addWidget(m_distance);
    distanceRow->addWidget(
        Numbered(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev()), this), 1299));
    planeRows->addLayout(distanceRow);
    auto* good = new QPushButton(Text("Compute a possibly good distance"), this);
    Numbered(good, 2365);
    connect(good, &QPushButton::clicked, this, &CWizardMoldPage1::OnGoodDistance);
    planeRows->addWidget(good);
    m_moldA = new QLabel(this);
    Numbered(m_moldA, 1196);
    planeRows->addWidget(m_moldA);
    layout->addWidget(planeBox);

    auto* typeBox = new QGroupBox(Text(" Mold type: "), this);
    auto* typeRows = new QVBoxLayout(typeBox);
    m_type = new QButtonGroup(this);
    const char* typeTexts[] = {"Negative mold", "Positive mold", "Just split the original Solid"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(Text(typeTexts[i]), this);
        Numbered(radio, 2367 + i);
        // The id is cast to MoldType in the same way, so this order matters too.
        m_type->addButton(radio, i);
        typeRows->addWidget(radio);
    }
    layout->addWidget(typeBox);

    auto* extrusionBox = new QGroupBox(Text(" Optional extrusion: "), this);
    auto* extrusionRows = new QFormLayout(extrusionBox);
    m_extrusionA = new CEditLengthPositive(this);
    Numbered(m_extrusionA, 2370);
    m_extrusionB = new CEditLengthPositive(this);
    Numbered(m_extrusionB, 2371);
    extrusionRows->addRow(Text("Mold 'A' extrusion :"), m_extrusionA);
    extrusionRows->addRow(Text("Mold 'B' extrusion :"), m_extrusionB);
    layout->addWidget(extrusionBox);
    layout->addStretch(1);
    // Moves the plate with each keystroke. The values are only read here: writing them back would
    // replace the text while the user is still typing.
    connect(m_distance, &QLineEdit::textEdited, this, [this] {
        ReadValues();
        RedrawPlate();
    });
}

void CWizardMoldPage1::ReadValues()
{
    CMoldWizardFlow& flow = Flow();
    // checkedId is -1 while no button is checked; max turns that into 0, the first choice.
    flow.plane.plane = static_cast<MoldPlane>(std::max(0, m_plane->checkedId()));
    flow.plane.type = static_cast<MoldType>(std::max(0, m_type->checkedId()));
    flow.plane.distance = m_distance->GetValue();
    flow.plane.extrusionA = m_extrusionA->GetValue();
    flow.plane.extrusionB = m_extrusionB->GetValue();
}

void CWizardMoldPage1::WriteValues()
{
    const CMoldWizardFlow& flow = Flow();
    m_plane->button(static_cast<int>(flow.plane.plane))->setChecked(true);
    m_type->button(static_cast<int>(flow.plane.type))->setChecked(true);
    m_distance->SetValue(flow.plane.distance);
    m_extrusionA->SetValue(flow.plane.extrusionA);
    m_extrusionB->SetValue(flow.plane.extrusionB);
    // Must follow the check of the plane button, because the text is chosen from the button and
    // not from the flow.
    ShowMoldAText();
}

// The letter is the axis at right angles to the plane: Z for XY, Y for XZ and X for YZ. XZ takes
// the upper text and the other two the lower one.
void CWizardMoldPage1::ShowMoldAText()
{
    const MoldPlane plane = static_cast<MoldPlane>(std::max(0, m_plane->checkedId()));
    const char letter = plane == MoldPlane::XZ ? 'Y' : plane == MoldPlane::YZ ? 'X' : 'Z';
    m_moldA->setText(QString::fromStdString(
        WithLetter(plane == MoldPlane::XZ ? mold_texts::kMoldAUpper : mold_texts::kMoldALower, letter)));
}

// The edits are read first, so that a typed distance or extrusion is in the flow before it handles
// the new plane. WriteValues then shows what the flow holds after the choice.
void CWizardMoldPage1::OnPlaneClicked()
{
    ReadValues();
    Flow().ChoosePlane(Flow().plane.plane);
    WriteValues();
    RedrawPlate();
}

// The preview is told of a change only when a plate was made and the scene took it; otherwise the
// view isn't updated.
void CWizardMoldPage1::RedrawPlate()
{
    CStlSolid plate;
    if (!Flow().MakePlate(plate) || !mold_scene::ShowPlate(View3D()->Scene(), plate, View3D()->Alpha()))
        return;
    View3D()->SolidsChanged();
}

// Looks for a cut along the axis at right angles to the plane, in the first solid of the part
// only. When nothing is found, the user is told and the distance stays as typed.
void CWizardMoldPage1::OnGoodDistance()
{
    CMoldWizardFlow& flow = Flow();
    if (flow.part.solids.empty())
        return;
    // WriteValues below rewrites the whole page, so a typed extrusion would be lost if it weren't
    // read first.
    ReadValues();
    CStlSolid& solid = *flow.part.solids[0];
    const std::optional<double> found = flow.plane.plane == MoldPlane::XY   ? FindCutHeightZ(solid)
                                        : flow.plane.plane == MoldPlane::XZ ? FindCutHeightY(solid)
                                                                            : FindCutHeightX(solid);
    if (!found) {
        GetReporter().ShowMessage(mold_texts::IDS_MOLD_GOOD_DISTANCE_FAILED, mold_texts::kGoodDistanceFailed,
                                  MessageType::Information);
        return;
    }
    flow.plane.distance = *found;
    WriteValues();
    RedrawPlate();
}

void CWizardMoldPage1::initializePage()
{
    // The part has to be in the scene before StartOnce fills the tree and starts the preview. It
    // is added on the first visit only.
    if (!Started())
        mold_scene::ShowPart(View3D()->Scene(), Flow().part, View3D()->Alpha());
    StartOnce([this] {
        // Every run starts with the XY plane through the middle of the part.
        Flow().ChoosePlane(MoldPlane::XY);
        WriteValues();
        RedrawPlate();
    });
    // On later visits StartOnce does nothing, and this line shows the flow's values.
    WriteValues();
}

// Qt calls this on Next, and false keeps the page open. The flow decides from the values just read
// whether the wizard stays, goes on to the blocks or jumps to the last page; m_toLastPage keeps
// that answer for nextId.
bool CWizardMoldPage1::validatePage()
{
    Trace(0, "OnWizardNext");
    ReadValues();
    const MoldStep step = Flow().PlaneNext();
    m_toLastPage = step == MoldStep::ToLastPage;
    return step != MoldStep::Stay;
}

// QWizard may ask for the next page at other times than on Next, so this only reports the last
// decision and changes nothing.
int CWizardMoldPage1::nextId() const
{
    return m_toLastPage ? CWizardMold::kLastPage : CWizardMold::kBlocksPage;
}

// --- page 2: the blocks ------------------------------------------------------------------------------------

CWizardMoldPage2::CWizardMoldPage2(CWizardMold& wizard) : CWizardMoldPageBase(wizard, 1)
{
    setTitle(Text("Mold creation Wizard: Mold shape and dimension settings"));
    auto* layout = MakeColumns(574);
    m_releasedOnLeaving = mold_texts::kPreviewGroup;
    layout->addWidget(new QLabel(Text("The mold is now rotated and adjusted to have the Height along Z axe"), this));
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());

    auto* shapeBox = new QGroupBox(Text("Select the Shape of the Mold: "), this);
    Numbered(shapeBox, 2396);
    auto* shapeRows = new QFormLayout(shapeBox);
    m_shape = new QButtonGroup(this);
    auto* box = new QRadioButton(Text("Box"), this);
    Numbered(box, 2371);
    auto* shaped = new QRadioButton(Text("Shaped around the Solid crossing section"), this);
    Numbered(shaped, 2372);
    m_shape->addButton(box, 0);
    m_shape->addButton(shaped, 1);
    shapeRows->addRow(box);
    shapeRows->addRow(shaped);
    // The index in this table is also the index in m_edits and in the value arrays of ReadValues
    // and WriteValues: 0 is the offset, 1 and 2 the heights, 3 to 6 the borders. A change of order
    // has to be made in all of them.
    const struct {
        int id;
        const char* label;
    } edits[7] = {{2373, "with Offset = "},  {2374, "A Height = "},      {2376, "B Height = "},
                  {2379, "Left X border ="}, {2383, "Right X border ="}, {2386, "Bottom Y border ="},
                  {2389, "Top Y border ="}};
    for (int i = 0; i < 7; ++i) {
        m_edits[i] = new CEditLengthPositive(this);
        Numbered(m_edits[i], edits[i].id);
    }
    shapeRows->addRow(Text(edits[0].label), m_edits[0]);
    layout->addWidget(shapeBox);

    auto* heightBox = new QGroupBox(Text(" Height of A nd B Molds: "), this);
    Numbered(heightBox, 2393);
    auto* heightRows = new QFormLayout(heightBox);
    // Both labels hold just the unit until initializePage knows the least heights.
    m_minA = new QLabel(unit, this);
    Numbered(m_minA, 2375);
    m_minB = new QLabel(unit, this);
    Numbered(m_minB, 2377);
    heightRows->addRow(Text(edits[1].label), m_edits[1]);
    heightRows->addRow(QString(), m_minA);
    heightRows->addRow(Text(edits[2].label), m_edits[2]);
    heightRows->addRow(QString(), m_minB);
    layout->addWidget(heightBox);

    auto* borderBox = new QGroupBox(Text(" Border sizes of the Mold Box: "), this);
    Numbered(borderBox, 2392);
    auto* borderRows = new QFormLayout(borderBox);
    for (int i = 3; i < 7; ++i)
        borderRows->addRow(Text(edits[i].label), m_edits[i]);
    layout->addWidget(borderBox);

    auto* preview = new QPushButton(Text("3D Preview"), this);
    Numbered(preview, 2327);
    layout->addWidget(preview);
    layout->addStretch(1);
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(box, &QRadioButton::clicked, this, &CWizardMoldPage2::UpdateControls);
    connect(shaped, &QRadioButton::clicked, this, &CWizardMoldPage2::UpdateControls);
}

// Any choice but button 1 counts as a box. The numbers go through pointers into the flow's block
// values, and the flow limits them last, so a WriteValues after this shows the limited values and
// not the typed ones.
void CWizardMoldPage2::ReadValues()
{
    MoldBlockValues& b = Flow().blocks;
    b.shape = m_shape->checkedId() == 1 ? MoldShape::AroundSection : MoldShape::Box;
    double* values[7] = {&b.offset,      &b.heightA,      &b.heightB,  &b.borderLeft,
                         &b.borderRight, &b.borderBottom, &b.borderTop};
    for (int i = 0; i < 7; ++i)
        *values[i] = m_edits[i]->GetValue();
    Flow().LimitBlockValues();
}

void CWizardMoldPage2::WriteValues()
{
    const MoldBlockValues& b = Flow().blocks;
    m_shape->button(b.shape == MoldShape::AroundSection ? 1 : 0)->setChecked(true);
    const double values[7] = {b.offset, b.heightA, b.heightB, b.borderLeft, b.borderRight, b.borderBottom, b.borderTop};
    for (int i = 0; i < 7; ++i)
        m_edits[i]->SetValue(values[i]);
}

// When the flow doesn't offer the shaped form, the box is checked first, so that the tests below
// see the final choice. A plain split hides all three groups, and a shaped mold hides only the
// borders. The offset can be edited for the shaped form only.
void CWizardMoldPage2::UpdateControls()
{
    if (!Flow().ShapedOffered()) {
        m_shape->button(0)->setChecked(true);
        m_shape->button(1)->setEnabled(false);
    } else {
        m_shape->button(1)->setEnabled(true);
    }
    const bool shaped = m_shape->checkedId() == 1;
    m_edits[0]->setEnabled(shaped);
    const bool split = Flow().plane.type == MoldType::JustSplit;
    // The layouts made the edits children of their group boxes, so hiding a box hides its edits
    // too.
    Control(2396)->setVisible(!split);
    Control(2393)->setVisible(!split);
    Control(2392)->setVisible(!split && !shaped);
}

// Runs when the page is entered by Next, and OnPageChanged calls it again after Back. The least
// heights are computed before the labels and the proposed heights are made.
void CWizardMoldPage2::initializePage()
{
    CMoldWizardFlow& flow = Flow();
    StartOnce([this] { UpdateControls(); });
    UpdateControls();
    flow.ComputeMinHeights();
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    const auto label = [&](double mm) {
        std::string text = mold_texts::kMinHeightLabel;
        // The label text must hold two "%s" marks, the first for the unit and the second for the
        // length; replace throws when find returns npos.
        text.replace(text.find("%s"), 2, unit.toStdString());
        text.replace(text.find("%s"), 2, Length(mm));
        return QString::fromStdString(text);
    };
    m_minA->setText(label(flow.minHeightA));
    m_minB->setText(label(flow.minHeightB));
    flow.ProposeHeights();
    WriteValues();
    // WriteValues may have checked another shape than the one the call above saw, so the enabled
    // and visible states are set once more.
    UpdateControls();
}

// The values are checked against the least heights and written back before the molds are built, so
// the edits show what the build uses. Returns whether it succeeded.
bool CWizardMoldPage2::Preview()
{
    ReadValues();
    Flow().CheckMinHeights();
    WriteValues();
    bool rebuilt = false;
    const bool built = Flow().BuildMolds(rebuilt);
    ShowBuilt(built);
    return built;
}

// Brings the preview in line with the result of a build. After a failure the molds are cleared,
// and the view is drawn again only if there was something to clear. After a success, molds already
// on show are kept, and so is the user's view of them, since Reframe runs for new ones only.
void CWizardMoldPage2::ShowBuilt(bool built)
{
    CWizardStlPreview& view = *View3D();
    if (!built) {
        if (mold_scene::ClearMolds(view.Scene())) {
            view.FillTree();
            view.Render();
        }
        return;
    }
    // The group is emptied whenever the molds go: an empty one means new molds.
    const C3DObjectGroup* shown = view.Scene().groups.FindOrAdd(mold_texts::kPreviewGroup, false);
    if (shown != nullptr && !shown->meshes.empty())
        return;
    CMoldWizardFlow& flow = Flow();
    mold_scene::ShowMolds(view.Scene(), flow.builder.moldA, flow.builder.moldB, flow.plane.type, view.Alpha());
    view.Reframe();
}

// Writes the values back and updates the preview even when the page stays open, so the user sees
// what BlocksNext made of the input.
bool CWizardMoldPage2::validatePage()
{
    Trace(1, "OnWizardNext");
    ReadValues();
    const MoldStep step = Flow().BlocksNext();
    WriteValues();
    ShowBuilt(step != MoldStep::Stay);
    return step != MoldStep::Stay;
}

// --- page 3: the reference holes ---------------------------------------------------------------------------

CWizardMoldPage3::CWizardMoldPage3(CWizardMold& wizard) : CWizardMoldPageBase(wizard, 2)
{
    setTitle(Text("Mold creation Wizard: optional reference holes setting"));
    m_values.x = m_values.y = 8.0;
    m_drawing = std::make_unique<CCadDrawing>();
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* layout = MakeColumns(0);
    m_view = new CMoldHoleView(this);
    Numbered(m_view, 1000);
    m_view->showHelpLine = 0;
    m_view->showCoordinates = 1;
    m_view->snapToVertices = 0;
    m_view->drawing = m_drawing.get();
    m_view->setMinimumSize(200, 200);
    m_view->onMarked = [this](const CPoint2D& at) { OnMarked(at.x, at.y); };
    // The cast holds because MakeColumns gave the page a horizontal layout.
    static_cast<QHBoxLayout*>(this->layout())->addWidget(m_view, 1);
    layout->addWidget(new QLabel(Text("Reference Holes list:"), this));
    m_list = new QTreeWidget(this);
    Numbered(m_list, 1191);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({Text("#"), Text("Pos. x, y:"), Text("Diameter:"), Text("Deepth A:"), Text("Deepth B:")});
    const int widths[] = {30, 130, 60, 60, 60};
    for (int i = 0; i < 5; ++i)
        m_list->setColumnWidth(i, widths[i]);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CWizardMoldPage3::OnSelectionChanged);

    auto* settings = new QGroupBox(Text("Reference Hole settings: "), this);
    auto* rows = new QFormLayout(settings);
    m_x = new CEditLength(this);
    Numbered(m_x, 2398);
    m_y = new CEditLength(this);
    Numbered(m_y, 2399);
    auto* position = new QHBoxLayout;
    position->addWidget(m_x);
    position->addWidget(m_y);
    rows->addRow(Text("Position (x,y):"), position);
    m_diameter = new CEditLengthPositive(this);
    Numbered(m_diameter, 2402);
    rows->addRow(Text("Hole diameter:"), m_diameter);
    m_depthA = new CEditLengthPositive(this);
    Numbered(m_depthA, 2400);
    rows->addRow(Text("Depth into A:"), m_depthA);
    m_depthB = new CEditLengthPositive(this);
    Numbered(m_depthB, 2401);
    rows->addRow(Text("Depth into B:"), m_depthB);
    layout->addWidget(settings);

    auto* manual = new QGroupBox(Text("Manual Holes generation: "), this);
    auto* manualRows = new QVBoxLayout(manual);
    // Pairs each button with its slot. UpdateButtons finds 2241, 1580 and 1581 by number, so those
    // ids must agree with it.
    const struct {
        int id;
        const char* text;
        void (CWizardMoldPage3::*handler)();
    } buttons[] = {{1579, "Add a new Hole with these values", &CWizardMoldPage3::OnAdd},
                   {2241, "Apply these values to the selected Hole", &CWizardMoldPage3::OnApplyToSelected},
                   {1580, "Remove selected Holes", &CWizardMoldPage3::OnRemoveSelected},
                   {1581, "Remove All Holes", &CWizardMoldPage3::OnRemoveAll},
                   {2409, "Check and remove bad positioned Holes", &CWizardMoldPage3::OnCheck}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(Text(b.text), this);
        Numbered(button, b.id);
        connect(button, &QPushButton::clicked, this, b.handler);
        manualRows->addWidget(button);
    }
    m_clickMode = new QCheckBox(Text("Add a new Hole by clicking the right position in the picture and using Diameter "
                                     "and Depth values as specified in the 'Reference Hole settings' frame"),
                                this);
    Numbered(m_clickMode, 1141);
    connect(m_clickMode, &QCheckBox::toggled, this, &CWizardMoldPage3::OnClickMode);
    manualRows->addWidget(m_clickMode);
    layout->addWidget(manual);

    auto* automatic = new QGroupBox(Text("Automatic Holes generation: "), this);
    auto* autoRow = new QHBoxLayout(automatic);
    autoRow->addWidget(new QLabel(Text("Create"), this));
    m_count = new CEditIntPositive(this);
    Numbered(m_count, 2405);
    autoRow->addWidget(m_count);
    autoRow->addWidget(new QLabel(Text("holes at a distance of"), this));
    m_distance = new CEditLengthPositive(this);
    Numbered(m_distance, 2406);
    autoRow->addWidget(m_distance);
    auto* run = new QPushButton(Text("Execute automatic Holes generation..."), this);
    Numbered(run, 2408);
    connect(run, &QPushButton::clicked, this, &CWizardMoldPage3::OnAutomatic);
    autoRow->addWidget(run);
    layout->addWidget(automatic);
}

// Members are destroyed before QWidget deletes its children, so without this the drawing would go
// first and leave the view with a dangling pointer. Deleting the view also takes it off the page's
// list of children, so it isn't deleted twice.
CWizardMoldPage3::~CWizardMoldPage3()
{
    // The view draws the drawing until it goes.
    delete m_view;
}

// Signs are dropped from the diameter, the depths and the distance but kept for the position. A
// diameter of -6 becomes 6, and one of 0.4 is raised to 1.
void CWizardMoldPage3::ReadValues()
{
    m_values.x = m_x->GetValue();
    m_values.y = m_y->GetValue();
    m_values.diameter = std::max(std::abs(m_diameter->GetValue()), 1.0);
    m_values.depthA = std::abs(m_depthA->GetValue());
    m_values.depthB = std::abs(m_depthB->GetValue());
    m_autoCount = m_count->GetValue();
    m_autoDistance = std::abs(m_distance->GetValue());
}

void CWizardMoldPage3::WriteValues()
{
    m_x->SetValue(m_values.x);
    m_y->SetValue(m_values.y);
    m_diameter->SetValue(m_values.diameter);
    m_depthA->SetValue(m_values.depthA);
    m_depthB->SetValue(m_values.depthB);
    m_count->SetValue(m_autoCount);
    m_distance->SetValue(m_autoDistance);
}

// Rebuilds the list from the flow's holes and selects a single row. The guard keeps
// OnSelectionChanged from running meanwhile; it would put the values of a hole into the edits and
// lose what was typed there.
void CWizardMoldPage3::FillHoleList()
{
    m_listGuard = true;
    // Read before clear, which drops the selection along with the items.
    const std::vector<int> selected = SelectedRows();
    m_list->clear();
    const auto& holes = Flow().holes.holes;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const CReferenceHole& h = holes[i];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::number(static_cast<int>(i) + 1));
        item->setText(1, QString::fromStdString(Length(h.x) + ", " + Length(h.y)));
        item->setText(2, QString::fromStdString(Length(h.diameter)));
        item->setText(3, QString::fromStdString(Length(h.depthA)));
        item->setText(4, QString::fromStdString(Length(h.depthB)));
    }
    if (m_list->topLevelItemCount() > 0) {
        // Keeps the first selected row if it still exists. If row 4 was selected and three holes
        // are left, row 2 is taken; with nothing selected it is row 0.
        const int row = std::clamp(selected.empty() ? 0 : selected.front(), 0, m_list->topLevelItemCount() - 1);
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_list->scrollToItem(m_list->topLevelItem(row));
    }
    UpdateButtons();
    m_listGuard = false;
    // Drawn last, because the colours depend on the selection just made.
    DrawHoles();
}

// Draws everything anew: the mold's outline, the section of the part, and a circle with a cross
// for each hole. For a plain split the drawing stays empty. Zooming to the extents at the end
// means that the user's own zoom is lost with each call.
void CWizardMoldPage3::DrawHoles()
{
    CQVKCurves& curves = *m_drawing->GetCurves();
    curves.RemoveAllCurves();
    const CMoldWizardFlow& flow = Flow();
    if (flow.plane.type != MoldType::JustSplit) {
        curves.InsertCurveCopy(flow.builder.outline.get(), nullptr, CQVKCurves::kCurrentLayer);
        curves.AppendCurves(flow.builder.sectionRegions, false, nullptr, false);
        const std::vector<int> selected = SelectedRows();
        const auto& holes = flow.holes.holes;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            const CReferenceHole& h = holes[i];
            // The binary search relies on SelectedRows returning its rows in rising order.
            const bool chosen = std::binary_search(selected.begin(), selected.end(), static_cast<int>(i));
            // The cross reaches past the circle: a hole of diameter 8 has a radius of 4 and arms
            // of 6.
            const double arm = 0.75 * h.diameter;
            CCurve* circle = curves.AddNewCurve(nullptr);
            circle->MakeCircle(h.x, h.y, h.diameter / 2.0);
            circle->SetColor(chosen ? 1 : 0);
            CCurve* across = curves.AddNewCurve(nullptr);
            across->MakeSegment(CPoint2D(h.x - arm, h.y), CPoint2D(h.x + arm, h.y), CurveKind::Line);
            across->SetColor(chosen ? 1 : 5);
            CCurve* up = curves.AddNewCurve(nullptr);
            up->MakeSegment(CPoint2D(h.x, h.y - arm), CPoint2D(h.x, h.y + arm), CurveKind::Line);
            up->SetColor(chosen ? 1 : 5);
        }
    }
    curves.RecalcExtents(false);
    m_view->InvalidateCache();
    m_view->ZoomExtents();
}

// The marker takes its diameter at the moment of the switch, after ReadValues has raised it to at
// least 1.
void CWizardMoldPage3::OnClickMode()
{
    ReadValues();
    m_view->marking = m_clickMode->isChecked();
    m_view->markerDiameter = m_values.diameter;
    m_view->Redraw();
}

// Diameter and depths come from the edits, the position from the click. The position has to be
// written into the edits because OnAdd reads them again and would otherwise use the old one.
void CWizardMoldPage3::OnMarked(double x, double y)
{
    ReadValues();
    m_values.x = x;
    m_values.y = y;
    WriteValues();
    OnAdd();
}

// Sorted because Qt promises no order for selectedItems. Callers count on it: front is the topmost
// row, OnRemoveSelected erases from the back and DrawHoles searches by halves.
std::vector<int> CWizardMoldPage3::SelectedRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CWizardMoldPage3::UpdateButtons()
{
    const std::size_t selected = SelectedRows().size();
    Control(2241)->setEnabled(selected == 1);
    Control(1580)->setEnabled(selected >= 1);
    Control(1581)->setEnabled(m_list->topLevelItemCount() > 0);
}

// Appends a hole with the values in the edits; the flow doesn't check its position here. As in the
// other slots that edit the hole list directly, HolesChanged must follow the change.
void CWizardMoldPage3::OnAdd()
{
    ReadValues();
    Flow().holes.holes.push_back(m_values);
    Flow().HolesChanged();
    FillHoleList();
    // FillHoleList has selected an earlier row, so the new hole is selected here, again under the
    // guard, and the drawing is made once more to colour it.
    m_listGuard = true;
    QTreeWidgetItem* last = m_list->topLevelItem(m_list->topLevelItemCount() - 1);
    m_list->setCurrentItem(last);
    m_list->scrollToItem(last);
    UpdateButtons();
    m_listGuard = false;
    DrawHoles();
}

void CWizardMoldPage3::OnApplyToSelected()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    Flow().holes.holes[static_cast<std::size_t>(rows.front())] = m_values;
    Flow().HolesChanged();
    FillHoleList();
}

void CWizardMoldPage3::OnRemoveSelected()
{
    std::vector<int> rows = SelectedRows();
    auto& holes = Flow().holes.holes;
    // Erases from the highest row down, so that the rows still to go keep their numbers. With rows
    // 1 and 3, erasing 1 first would move hole 3 to place 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        holes.erase(holes.begin() + *it);
    Flow().HolesChanged();
    FillHoleList();
}

void CWizardMoldPage3::OnRemoveAll()
{
    if (!GetReporter().AskYesNo(mold_texts::IDS_MOLD_ARE_YOU_SURE, mold_texts::kAreYouSure))
        return;
    Flow().holes.holes.clear();
    Flow().HolesChanged();
    FillHoleList();
}

// The list is rebuilt only when the check counted something; otherwise the selection is left
// alone.
void CWizardMoldPage3::OnCheck()
{
    if (Flow().CheckHoles(true).Total() > 0)
        FillHoleList();
}

// Diameter and depths for the new holes come from the settings in the edits. If the flow returns
// false, the list isn't refreshed.
void CWizardMoldPage3::OnAutomatic()
{
    ReadValues();
    if (Flow().PlaceHolesAutomatically(m_autoCount, m_autoDistance, m_values))
        FillHoleList();
}

// Shows the values of the topmost selected hole in the edits. With nothing selected the edits keep
// their values, but the drawing and the buttons still follow.
void CWizardMoldPage3::OnSelectionChanged()
{
    if (m_listGuard)
        return;
    m_listGuard = true;
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty()) {
        // WriteValues rewrites the count and distance for automatic holes as well, so they are
        // read first or a typed value would be lost.
        ReadValues();
        m_values = Flow().holes.holes[static_cast<std::size_t>(rows.front())];
        WriteValues();
    }
    DrawHoles();
    UpdateButtons();
    m_listGuard = false;
}

// Doesn't use StartOnce: the page has no 3D preview, and its list and drawing must follow the flow
// on each visit. OnPageChanged calls it after Back too.
void CWizardMoldPage3::initializePage()
{
    WriteValues();
    FillHoleList();
}

bool CWizardMoldPage3::validatePage()
{
    Trace(2, "OnWizardNext");
    ReadValues();
    const MoldStep step = Flow().HolesNext();
    // Refilled even when the page stays open, so the list shows the holes as HolesNext left them.
    FillHoleList();
    return step != MoldStep::Stay;
}

// --- page 4: saving ------------------------------------------------------------------------------------------

CWizardMoldPage4::CWizardMoldPage4(CWizardMold& wizard) : CWizardMoldPageBase(wizard, 3)
{
    setTitle(Text("Mold creation Wizard: last page - mold preview and export"));
    MakeColumns(576);
    // The page has no column of its own; its buttons go into a panel that the preview provides.
    QVBoxLayout* layout = View3D()->PagePanel();
    auto* saveA = new QPushButton(Text("Save Mold A as a Stl file"), this);
    Numbered(saveA, 2410);
    auto* saveB = new QPushButton(Text("Save Mold B as a Stl file"), this);
    Numbered(saveB, 2411);
    layout->addWidget(saveA);
    layout->addWidget(saveB);
    // The argument picks the mold: true saves A and false saves B.
    connect(saveA, &QPushButton::clicked, this, [this] { Flow().SaveMold(true); });
    connect(saveB, &QPushButton::clicked, this, [this] { Flow().SaveMold(false); });
    setFinalPage(true);
}

// On the first visit the molds are shown inside StartOnce. They are shown again if the preview
// didn't start, and on later visits, when StartOnce returns false without running the set-up. A
// repeated call does no harm, because ShowMolds returns early once the group is filled.
void CWizardMoldPage4::initializePage()
{
    if (!StartOnce([this] { ShowMolds(); }))
        ShowMolds();
}

// Shows the drilled molds, while page 2 shows them without holes. Molds already in the group are
// taken as current, which holds only as long as the onDrilledDropped callback empties it.
void CWizardMoldPage4::ShowMolds()
{
    CWizardStlPreview& view = *View3D();
    // The group is emptied whenever the drilled molds go.
    const C3DObjectGroup* shown = view.Scene().groups.FindOrAdd(mold_texts::kPreviewGroup, false);
    if (shown != nullptr && !shown->meshes.empty())
        return;
    CMoldWizardFlow& flow = Flow();
    mold_scene::ShowMolds(view.Scene(), flow.drilledA, flow.drilledB, flow.plane.type, view.Alpha());
    view.Reframe();
}

// --- the wizard ------------------------------------------------------------------------------------------------

CWizardMold::CWizardMold(QWidget* parent) : QWizard(parent), m_flow(std::make_unique<CMoldWizardFlow>())
{
    setWindowTitle(Text(mold_texts::kWizardCaption));
    // The whole screen less a margin, near its top-left corner: room for the previews.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        constexpr int kMargin = 10;
        const QRect area = screen->availableGeometry();
        // The margin counts on both sides: an area of 1920 by 1040 gives a window of 1900 by 1020,
        // 10 in from the corner.
        setGeometry(area.x() + kMargin, area.y() + kMargin, area.width() - 2 * kMargin, area.height() - 2 * kMargin);
    }
    setOption(QWizard::NoBackButtonOnStartPage, true);
    m_page1 = new CWizardMoldPage1(*this);
    m_page2 = new CWizardMoldPage2(*this);
    m_page3 = new CWizardMoldPage3(*this);
    m_page4 = new CWizardMoldPage4(*this);
    setPage(kPlanePage, m_page1);
    setPage(kBlocksPage, m_page2);
    setPage(kHolesPage, m_page3);
    setPage(kLastPage, m_page4);
    connect(this, &QWizard::currentIdChanged, this, &CWizardMold::OnPageChanged);
    // Makes a callback that empties the molds of one page's scene and refills its tree if there
    // were any. The emptied group is what tells ShowBuilt and ShowMolds to put in new molds.
    const auto dropper = [](CWizardMoldPageBase* page) {
        return [page] {
            if (mold_scene::ClearMolds(page->View3D()->Scene()))
                page->View3D()->FillTree();
        };
    };
    m_flow->onMoldsDropped = dropper(m_page2);
    m_flow->onDrilledDropped = dropper(m_page4);
}

CWizardMold::~CWizardMold()
{
    // The pages go with the wizard's widgets, after the flow: it must not
    // call them, and their scenes must not keep the flow's triangles.
    m_flow->onMoldsDropped = nullptr;
    m_flow->onDrilledDropped = nullptr;
    // Page 3 isn't in the list because it was built without a 3D preview.
    for (CWizardMoldPageBase* page :
         {static_cast<CWizardMoldPageBase*>(m_page1), static_cast<CWizardMoldPageBase*>(m_page2),
          static_cast<CWizardMoldPageBase*>(m_page4)})
        page->View3D()->Scene().groups.RemoveAll();
}

// Load the part before the wizard is first shown: page 1 puts it into its scene only until it has
// started.
bool CWizardMold::LoadStl(const std::filesystem::path& path)
{
    return m_flow->LoadStl(path);
}

// Runs after each change of page. The old page releases its blocks first, then the step is logged
// and a page reached by Back is refreshed. The id can be -1 when no page is current, and m_lastId
// is negative before the first page, so both are tested before use.
void CWizardMold::OnPageChanged(int id)
{
    if (m_lastId >= 0 && m_lastId != id)
        if (CWizardMoldPageBase* left = qobject_cast<CWizardMoldPageBase*>(page(m_lastId)))
            left->Left();
    // On Back, QWizard drops the page just left from its visited pages; a smaller id together with
    // that absence marks the step as Back.
    if (m_lastId >= 0 && id >= 0 && id < m_lastId && visitedIds().contains(m_lastId) == false)
        Trace(m_lastId, "OnWizardBack");
    if (id >= 0) {
        Trace(id, "OnSetActive");
        // Pages left by Back keep their values; show them again.
        if (id < m_lastId) {
            // QWizard doesn't call initializePage on Back, so it is done by hand here. The last
            // page needs no branch, as no page has a higher id.
            if (id == kPlanePage)
                m_page1->WriteValues();
            else if (id == kBlocksPage)
                m_page2->initializePage();
            else if (id == kHolesPage)
                m_page3->initializePage();
        }
    }
    m_lastId = id;
}

// Cancel, Escape and closing the window all come through here in Qt; unless the user says yes, the
// wizard stays open.
void CWizardMold::reject()
{
    if (GetReporter().AskYesNo(mold_texts::IDS_MOLD_EXIT_QUESTION, mold_texts::kExitQuestion))
        QWizard::reject();
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/MillingOutput.h"
#include "cam/parts3d/MillingPaths.h"
#include "cam/parts3d/StackedPartsScene.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"
#include "ui/cam/CDialCutLathe.h"
#include "ui/cam/CDialGCodeMillSettings.h"
#include "ui/cam/CDialMillSectionPreview.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CStacked3DPanel.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <tuple>

namespace {

// CDialMillFinishing reaches these controls by the same numbers under constants of its own, so a
// number must be changed in both places.
enum : int {
    kName = 2461,
    kDefaultRange = 1143,
    kDeepLimitOn = 2442,
    kDeepLimit = 2438,
    kDistStart = 2429,
    kDistEnd = 2431,
    kStepType = 2455,
    kRounding = 2436,
    kYAxis = 1149,
    kStlManagement = 2457,
    kFromTop = 1141,
    kTool = 2430,
    kSafe = 2254,
    kXOffset = 2246,
    kZOffset = 2441,
    kAccuracy = 2437,
    kHomeIn = 1730,
    kXHomeIn = 2422,
    kZHomeIn = 2439,
    kAngleHomeIn = 2428,
    kHomeOut = 1731,
    kXHomeOut = 2424,
    kZHomeOut = 2440,
    kAngleHomeOut = 2427,
    kViewXZ = 1308,  // the preview panel's "XZ - Left"
    kShowPart = 1145,
    kShowPath = 1146,
    kFullPath = 1147,
    kOpen = 2462,
    kTestStl = 2456,
    kApply = 2426,
    kCreatePath = 2434,
    kCustomize = 1247,
    kCreateGCode = 2443,
    kSave = 1208,
    kSectionPreview = 2435,
    kNewPart = 2463,
    kModifyPart = 2464,
    kCutByLathe = 2421,
    kExit = 2,
};

// The smallest tool the settings keep (mm).
constexpr double kMinToolDiameter = 0.2;
// Message ids of the dialog.
constexpr int kNoStlInStack = 64809;
constexpr int kStlPartsRemoved = 64810;

// The position in this list is what a part stores as its step type: "1/4 of Tool diameter" is 3.
// Reordering or inserting would change the meaning of stored values, and EntryToControls clamps to
// 0..7 to fit the eight entries.
const char* const kStepTypes[] = {"- Default - ",          "Tool diameter",        "1/2 of Tool diameter",
                                  "1/4 of Tool diameter",  "1/8 of Tool diameter", "1/16 of Tool diameter",
                                  "1/32 of Tool diameter", "1/64 of Tool diameter"};
// Stored by position as well, 0 to 2.
const char* const kStlManagementItems[] = {"Good Stl", "Bad Stl", "Autodetect quality locally"};
const char* const kAccuracyLevels[] = {"Very Low", "Low", "Medium", "High", "Very High"};

// Keeps the dot: "Wing.SPT" gives ".spt", and a path without an extension gives an empty string.
// The character goes through unsigned char because tolower is undefined for negative values.
std::string LowerExtension(const std::string& path)
{
    std::string e = std::filesystem::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

}  // namespace

CDialMillStlPart::CDialMillStlPart(QWidget* parent) : CDialMillStlPart(kTemplateId, nullptr, parent) {}

// Without a stack the dialog makes and owns one; otherwise it edits the caller's in place, which
// must then outlive it. The job and the scene are built on whichever m_stack points to. Members
// are initialised in the order of their declaration, so m_ownStack must be declared before
// m_stack, and m_stack before m_job.
CDialMillStlPart::CDialMillStlPart(int templateId, CStackedParts* stack, QWidget* parent)
    : CContextDialog(templateId, parent), m_ownStack(stack ? nullptr : std::make_unique<CStackedParts>()),
      m_stack(stack ? stack : m_ownStack.get()), m_job(std::make_unique<CMillingJob>(*m_stack)),
      m_scene(std::make_unique<CDati3DView>())
{
    setWindowTitle("Mill Stl Part");
    setSizeGripEnabled(true);
    m_partsScene = std::make_unique<CStackedPartsScene>(*m_stack, *m_scene);
    m_partsScene->options.shown = StackedStlShown::Original;
    m_partsScene->options.smoothing = false;

    // Sets the control's number and also an object name made from it. The constructor's last loop
    // finds its check boxes by that name.
    const auto named = [this](auto* w, int id) {
        SetControlId(w, id);
        w->setObjectName(QString("ctl%1").arg(id));
        return w;
    };
    const auto check = [&](int id, const char* text) {
        return named(new QCheckBox(QString::fromLatin1(text), this), id);
    };
    const auto list = [&](int id, const auto& items) {
        auto* box = named(new QComboBox(this), id);
        for (const char* item : items)
            box->addItem(QString("  ") + QString::fromLatin1(item));
        return box;
    };
    const auto button = [&](int id, const char* text, auto slot) {
        auto* b = named(new QPushButton(QString::fromLatin1(text), this), id);
        // Passing the dialog as the receiver ends the connection with the dialog, and lets a
        // derived dialog remove it with a disconnect naming itself, as CDialMillFinishing does for
        // Save.
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    auto* part = new QFormLayout;
    auto* name = named(new QLineEdit(this), kName);
    name->setReadOnly(true);
    part->addRow("Stl part name: ", name);
    part->addRow(check(kDefaultRange, "Mill all the Part length, automatically respecting Start/End sides"));
    part->addRow(check(kDeepLimitOn, "Enable Z milling deep limit to:"), named(new CEditLength(this), kDeepLimit));
    auto* sides = new QHBoxLayout;
    sides->addWidget(named(new CEditLengthPositive(this), kDistStart));
    sides->addWidget(named(new CEditLengthPositive(this), kDistEnd));
    part->addRow("Respecting sides distances (Start/End):", sides);
    part->addRow("Milling step (referred to Tool diameter):", list(kStepType, kStepTypes));
    part->addRow("Rounding tolerance:", named(new CEditLengthPositive(this), kRounding));
    part->addRow(check(kYAxis, "Enable Y Axis"));
    part->addRow("Stl management type:", list(kStlManagement, kStlManagementItems));
    // The call is virtual, so the button runs the override of a derived dialog. Connecting a fixed
    // function of this class in its place could lose that.
    part->addRow(button(kApply, "Apply to Part", [this] { OnApplyToPart(); }));
    // Kept for derived dialogs that add rows. CDialMillFinishing casts it to QFormLayout without a
    // check, so it must stay one.
    m_partOptions = part;

    auto* machine = new QFormLayout;
    machine->addRow(check(kFromTop, "Mill from the top side of the Part"));
    machine->addRow("Tool diameter:", named(new CEditLengthPositive(this), kTool));
    machine->addRow("Safe distance:", named(new CEditLengthPositive(this), kSafe));
    machine->addRow("X offset:", named(new CEditLength(this), kXOffset));
    machine->addRow("Z offset:", named(new CEditLength(this), kZOffset));
    machine->addRow("Accuracy:", list(kAccuracy, kAccuracyLevels));
    machine->addRow(check(kHomeIn, "Apply Home at Path Starting"));
    machine->addRow("X, Z:", named(new CEditLength(this), kXHomeIn));
    machine->addRow("", named(new CEditLength(this), kZHomeIn));
    machine->addRow("Angle Rot.:", named(new CEditReal(this), kAngleHomeIn));
    machine->addRow(check(kHomeOut, "Apply Home at Path Ending"));
    machine->addRow("X, Z:", named(new CEditLength(this), kXHomeOut));
    machine->addRow("", named(new CEditLength(this), kZHomeOut));
    machine->addRow("Angle Rot.:", named(new CEditReal(this), kAngleHomeOut));

    auto* commands = new QGridLayout;
    commands->addWidget(button(kOpen, "Open Stacked or Stl file", [this] { OnOpenFile(); }), 0, 0);
    commands->addWidget(button(kTestStl, "Test Stl", [this] { OnTestStl(); }), 0, 1);
    commands->addWidget(button(kCreatePath, "Create Milling Path...", [this] { OnCreateMillingPath(); }), 1, 0);
    commands->addWidget(button(kCustomize, "Customize GCode", [this] { RunGCodeMillSettings(this); }), 1, 1);
    commands->addWidget(button(kSectionPreview, "Milling Path 2D preview...",
                               [this] {
                                   // The preview works on this dialog's own job and so shows the
                                   // paths computed here. It is modal, so the job can't be
                                   // recomputed from this dialog's buttons while it is open.
                                   CDialMillSectionPreview preview(*m_job, this);
                                   preview.exec();
                               }),
                        3, 0);
    commands->addWidget(button(kCreateGCode, "Create GCode", [this] { OnCreateGCode(); }), 2, 0);
    commands->addWidget(button(kSave, "Save", [this] { OnSave(); }), 2, 1);
    commands->addWidget(button(kNewPart, "Set a New Stl Part", [this] { OnNewPart(); }), 4, 0);
    commands->addWidget(button(kModifyPart, "Modify Stl Part", [this] { OnModifyPart(); }), 4, 1);
    commands->addWidget(button(kCutByLathe, "Cut by Lathe",
                               [this] {
                                   CDialCutLathe cut(*m_stack, StackedMachine::Lathe, this);
                                   cut.exec();
                               }),
                        5, 0);
    commands->addWidget(button(kExit, "Exit", [this] { reject(); }), 3, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(part);
    left->addLayout(machine);
    left->addLayout(commands);
    left->addStretch(1);

    m_panel = new CStacked3DPanel(*m_scene, this);
    auto* shows = new QHBoxLayout;
    for (const auto& [id, text, on] :
         {std::tuple{kShowPart, "Show Part", true}, std::tuple{kShowPath, "Show Path", true},
          std::tuple{kFullPath, "Full Path", false}}) {
        QCheckBox* box = check(id, text);
        // Set before connecting: the handler reads the boxes for the part, the path and the full
        // path, and the later ones don't exist yet when the first is set.
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this] { UpdatePreviewVisibility(); });
        shows->addWidget(box);
    }
    shows->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_panel, 1);
    right->addLayout(shows);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addLayout(right, 1);

    // These four boxes decide which other fields can be edited. The handler calls the virtual
    // UpdateEnabling, so a derived dialog's rules apply after a click as well.
    for (int id : {kDefaultRange, kDeepLimitOn, kHomeIn, kHomeOut})
        connect(findChild<QCheckBox*>(QString("ctl%1").arg(id)), &QCheckBox::toggled, this,
                [this] { UpdateEnabling(); });
}

// Left to Qt, the panel would be deleted as a child by the QWidget destructor, after the members
// and with them m_scene are gone. Deleting it here also removes it from the list of children, so
// it is not deleted twice.
CDialMillStlPart::~CDialMillStlPart()
{
    // The 3D window goes before the scene it shows.
    delete m_panel;
    m_panel = nullptr;
}

void CDialMillStlPart::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    WaitCursorScope busy;
    // The controls are filled whether or not 3D is there to show the part.
    m_panel->CreateWindow3D();
    // The part and path meshes are made here, once the window has been asked for.
    RebuildPreview();
    // Milling offsets left at 0 take the lathe cut's.
    if (std::fabs(m_stack->milling.XOffsetMM) < 1e-7)
        m_stack->milling.XOffsetMM = m_stack->lathe.XOffsetMM;
    // Milling's Z offset corresponds to the lathe's Y offset, not to a Z of its own.
    if (std::fabs(m_stack->milling.ZOffsetMM) < 1e-7)
        m_stack->milling.ZOffsetMM = m_stack->lathe.YOffsetMM;
    SettingsToControls();
    PartToControls();
}

// --- controls ----------------------------------------------------------------------------------------------

void CDialMillStlPart::SettingsToControls()
{
    // Copies the stack's machine settings into the controls, the reverse of ControlsToSettings. A
    // new setting needs a line in both and one in SaveMillingSettings to be remembered.
    const StackedMillingSettings& m = m_stack->milling;
    const auto length = [this](int id, double v) { static_cast<CEditLength*>(Item(id))->SetValue(v); };
    const auto real = [this](int id, double v) { static_cast<CEditReal*>(Item(id))->SetValue(v, 2); };
    const auto checked = [this](int id, int v) { static_cast<QCheckBox*>(Item(id))->setChecked(v != 0); };
    checked(kFromTop, m.FromTop);
    length(kTool, m.ToolDiameterMM);
    length(kSafe, m.SafeMM);
    length(kXOffset, m.XOffsetMM);
    length(kZOffset, m.ZOffsetMM);
    // The value may lie outside the list, so it is brought into 0..4: 7 selects the last level and
    // -1 the first.
    static_cast<QComboBox*>(Item(kAccuracy))->setCurrentIndex(std::clamp(m.Accuracy, 0, 4));
    checked(kHomeIn, m.ApplyHomeIn);
    length(kXHomeIn, m.XHomeInMM);
    length(kZHomeIn, m.ZHomeInMM);
    real(kAngleHomeIn, m.AngleHomeInDeg);
    checked(kHomeOut, m.ApplyHomeOut);
    length(kXHomeOut, m.XHomeOutMM);
    length(kZHomeOut, m.ZHomeOutMM);
    real(kAngleHomeOut, m.AngleHomeOutDeg);
}

void CDialMillStlPart::ControlsToSettings()
{
    StackedMillingSettings& m = m_stack->milling;
    const auto length = [this](int id) { return static_cast<CEditLength*>(Item(id))->GetValue(); };
    const auto real = [this](int id) { return static_cast<CEditReal*>(Item(id))->GetValue(); };
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked() ? 1 : 0; };
    m.FromTop = checked(kFromTop);
    // A diameter below the least one is raised: 0.05 is stored as 0.2.
    m.ToolDiameterMM = std::max(kMinToolDiameter, length(kTool));
    m.SafeMM = length(kSafe);
    m.XOffsetMM = length(kXOffset);
    m.ZOffsetMM = length(kZOffset);
    m.Accuracy = static_cast<QComboBox*>(Item(kAccuracy))->currentIndex();
    m.ApplyHomeIn = checked(kHomeIn);
    m.XHomeInMM = length(kXHomeIn);
    m.ZHomeInMM = length(kZHomeIn);
    m.AngleHomeInDeg = real(kAngleHomeIn);
    m.ApplyHomeOut = checked(kHomeOut);
    m.XHomeOutMM = length(kXHomeOut);
    m.ZHomeOutMM = length(kZHomeOut);
    m.AngleHomeOutDeg = real(kAngleHomeOut);
    // Writing the settings back shows the values as kept, such as a raised tool diameter.
    SettingsToControls();
}

// Takes the controls into the stack, then writes the same values to the ini file. Both path
// creation and G-code output call it first, so that they work with what the controls show.
void CDialMillStlPart::SaveMillingSettings()
{
    ControlsToSettings();
    // The next stack made anywhere starts with these.
    const StackedMillingSettings& m = m_stack->milling;
    const IniFilePath ini;
    const char* s = CStackedParts::kMillingSection;
    ini.IniWriteInt(s, "FromTop", m.FromTop);
    ini.IniWriteDouble(s, "ToolDiameterMM", m.ToolDiameterMM);
    ini.IniWriteDouble(s, "XOffsetMM", m.XOffsetMM);
    ini.IniWriteDouble(s, "ZOffsetMM", m.ZOffsetMM);
    ini.IniWriteDouble(s, "SafeMM", m.SafeMM);
    ini.IniWriteInt(s, "ApplyHomeIn", m.ApplyHomeIn);
    ini.IniWriteInt(s, "ApplyHomeOut", m.ApplyHomeOut);
    ini.IniWriteDouble(s, "XHomeInMM", m.XHomeInMM);
    ini.IniWriteDouble(s, "ZHomeInMM", m.ZHomeInMM);
    ini.IniWriteDouble(s, "AngleHomeInDeg", m.AngleHomeInDeg);
    ini.IniWriteDouble(s, "XHomeOutMM", m.XHomeOutMM);
    ini.IniWriteDouble(s, "ZHomeOutMM", m.ZHomeOutMM);
    ini.IniWriteDouble(s, "AngleHomeOutDeg", m.AngleHomeOutDeg);
    // The key has a different name from the field. Renaming it would lose the accuracy users have
    // already stored.
    ini.IniWriteInt(s, "LatheMillingAccuracy", m.Accuracy);
}

// This dialog has no list to select from, so the entry is the stack's single part. With no part or
// several the answer is null, which callers must handle. CDialMillFinishing overrides this with
// the row selected in its list.
CStackedPartEntry* CDialMillStlPart::SelectedEntry() const
{
    return m_stack->GetSize() == 1 ? m_stack->GetAt(0) : nullptr;
}

// SelectedEntry and UpdateEnabling are virtual, and EntryToControls is shared with the derived
// dialog. Enabling comes last because it reads the boxes that were just set.
void CDialMillStlPart::PartToControls()
{
    const CStackedPartEntry* e = SelectedEntry();
    static_cast<QLineEdit*>(Item(kName))->setText(e ? QString::fromStdString(e->name) : QString());
    EntryToControls(e);
    UpdateEnabling();
}

// Shows the options of one part, or a neutral state for null: boxes unticked and lengths empty.
// The two combo boxes then keep their last choice, as they have no blank entry.
void CDialMillStlPart::EntryToControls(const CStackedPartEntry* e)
{
    const auto checked = [this](int id, int v) { static_cast<QCheckBox*>(Item(id))->setChecked(v != 0); };
    const auto length = [this](int id, double v) { static_cast<CEditLength*>(Item(id))->SetValue(v); };
    checked(kDefaultRange, e ? e->millingDefaultRange : 0);
    checked(kDeepLimitOn, e ? e->millingEnableZDeepLimit : 0);
    checked(kYAxis, e ? e->millingEnableYAxis : 0);
    if (e) {
        length(kDeepLimit, e->millingZDeepLimitMM);
        length(kDistStart, e->millingDistStartMM);
        length(kDistEnd, e->millingDistEndMM);
        length(kRounding, e->millingRoundingTolMM);
        static_cast<QComboBox*>(Item(kStepType))->setCurrentIndex(std::clamp(e->millingStepType, 0, 7));
        static_cast<QComboBox*>(Item(kStlManagement))->setCurrentIndex(std::clamp(e->millingGestioneStl, 0, 2));
    } else {
        for (int id : {kDeepLimit, kDistStart, kDistEnd, kRounding})
            static_cast<QLineEdit*>(Item(id))->clear();
    }
}

// Stores the options without marking the paths as outdated, so a caller must clear m_pathsValid
// itself, as both versions of OnApplyToPart do.
void CDialMillStlPart::ControlsToEntry(CStackedPartEntry& e)
{
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked() ? 1 : 0; };
    const auto length = [this](int id) { return static_cast<CEditLength*>(Item(id))->GetValue(); };
    e.millingDefaultRange = checked(kDefaultRange);
    e.millingEnableZDeepLimit = checked(kDeepLimitOn);
    e.millingZDeepLimitMM = length(kDeepLimit);
    e.millingDistStartMM = length(kDistStart);
    e.millingDistEndMM = length(kDistEnd);
    e.millingStepType = static_cast<QComboBox*>(Item(kStepType))->currentIndex();
    e.millingRoundingTolMM = length(kRounding);
    e.millingEnableYAxis = checked(kYAxis);
    e.millingGestioneStl = static_cast<QComboBox*>(Item(kStlManagement))->currentIndex();
}

void CDialMillStlPart::OnApplyToPart()
{
    CStackedPartEntry* e = SelectedEntry();
    if (!e)
        return;
    e->name = static_cast<QLineEdit*>(Item(kName))->text().toStdString();
    ControlsToEntry(*e);
    // Reads the stored values back, so the controls show what the part now holds.
    PartToControls();
    // Makes the next "Create Milling Path" compute anew and not take its short way.
    m_pathsValid = false;
}

void CDialMillStlPart::UpdateEnabling()
{
    // One part is enough here, while SelectedEntry wants exactly one.
    const bool e = m_stack->GetSize() > 0;
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
    EnableItem(kName, e);
    EnableItem(kDefaultRange, e);
    EnableItem(kDeepLimit, e && checked(kDeepLimitOn));
    EnableItem(kDistStart, e && !checked(kDefaultRange));
    EnableItem(kDistEnd, e && !checked(kDefaultRange));
    for (int id : {kStepType, kApply, kDeepLimitOn, kRounding, kYAxis, kStlManagement, kCreatePath, kTestStl, kSave,
                   kSectionPreview, kCutByLathe})
        EnableItem(id, e);
    // The home fields belong to the machine settings, so they depend on their own box and not on
    // whether a part is loaded.
    for (int id : {kXHomeIn, kZHomeIn, kAngleHomeIn})
        EnableItem(id, checked(kHomeIn));
    for (int id : {kXHomeOut, kZHomeOut, kAngleHomeOut})
        EnableItem(id, checked(kHomeOut));
    // This flag belongs to the stack and tells whether there are paths to write. The dialog's
    // m_pathsValid answers a different question: whether the last computation can be used again.
    EnableItem(kCreateGCode, m_stack->pathsValid != 0);
}

// --- commands ----------------------------------------------------------------------------------------------

void CDialMillStlPart::OnCreateMillingPath()
{
    WaitCursorScope busy;
    // Must come before the comparison below: m refers to the stack's settings, which this call
    // updates from the controls.
    SaveMillingSettings();
    const StackedMillingSettings& m = m_stack->milling;
    // Tool diameter and accuracy shape the paths themselves, so a change to either computes anew,
    // as does a cleared m_pathsValid. Going from a 6 mm to an 8 mm tool recomputes; changing the
    // safe distance from 10 to 20 takes the short way.
    if (m_pathsValid && std::fabs(m.ToolDiameterMM - m_lastToolDiameter) <= 1e-7 && m.Accuracy == m_lastAccuracy) {
        // Offsets, safe distance and homes apply without a new computation.
        PrepareMillingSettings(*m_stack, false);
        BuildPathPreview();
        PlacePartsPreview();
        UpdateEnabling();
        return;
    }
    m_pathsValid = m_job->ComputeMillingPaths(false);
    // After a failed or aborted computation -1 is kept. No real tool diameter matches it, as
    // ControlsToSettings keeps them at 0.2 or more.
    m_lastToolDiameter = m_pathsValid ? m.ToolDiameterMM : -1.0;
    m_lastAccuracy = m_pathsValid ? m.Accuracy : -1;
    RebuildPreview();
    UpdateEnabling();
}

void CDialMillStlPart::OnCreateGCode()
{
    // The button is disabled in this state too; the test also covers a call from elsewhere.
    if (!m_stack->pathsValid)
        return;
    SaveMillingSettings();
    const std::filesystem::path proposed = GetDocumentsFolder() / "StackedCut.nc";
    const std::string path =
        GetReporter().ChooseFileToSave(proposed.string(), "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||", "nc");
    // An empty path means the choice was cancelled, and no file is written. The settings above
    // have been saved by then.
    if (!path.empty())
        WriteMillingGCode(*m_job, path);
}

void CDialMillStlPart::OnSave()
{
    // The name is asked for while none is known and then kept, so later saves write to the same
    // file without asking. Cancelling leaves it empty, and the next save asks again.
    if (m_fileName.empty()) {
        const std::string chosen =
            GetReporter().ChooseFileToSave(m_fileName, "Stacked parts file (*.spt)|*.spt|All files (*.*)|*.*||", "spt");
        if (chosen.empty())
            return;
        m_fileName = chosen;
    }
    WaitCursorScope busy;
    m_stack->SaveArchive(m_fileName);
}

void CDialMillStlPart::OnTestStl()
{
    // Entries without an STL part, and an empty selection, are passed over silently.
    if (CStackedPartEntry* e = SelectedEntry(); e && e->GetStlPart())
        e->GetStlPart()->TestStlQuality(e->name);
}

// The one hook through which an STL part editor is supplied, shared by every dialog of this class
// because it is a static inside the function. It is returned by reference so that it can be
// assigned. The editor returns true to keep its changes; while no editor is set, the new and
// modify commands do nothing.
std::function<bool(CStlPart& part, QWidget* parent)>& CDialMillStlPart::EditStlPort()
{
    static std::function<bool(CStlPart & part, QWidget * parent)> port;
    return port;
}

void CDialMillStlPart::OnNewPart()
{
    const auto& edit = EditStlPort();
    if (!edit)
        return;
    // The new part is edited before the stack is touched, so cancelling leaves the present part in
    // place. Accepting replaces whatever the stack held.
    auto part = std::make_unique<CStlPart>();
    if (edit(*part, this)) {
        m_stack->RemoveAllParts();
        m_stack->AddStlPart(-1, std::move(part), StlPartText(IDS_STL_PART_NEW_PART));
        m_pathsValid = false;
        PartToControls();
    }
    RebuildPreview();
}

void CDialMillStlPart::OnModifyPart()
{
    const auto& edit = EditStlPort();
    // Like SelectedEntry this wants exactly one part, but it doesn't go through the virtual, so a
    // derived dialog's selection has no say here.
    CStackedPartEntry* e = m_stack->GetSize() == 1 ? m_stack->GetAt(0) : nullptr;
    CStlPart* part = e ? e->GetStlPart() : nullptr;
    if (!edit || !part)
        return;
    // The editor works directly on the stack's part, so a copy is taken to go back to when it is
    // cancelled.
    CStlPart backup;
    backup.CopyFrom(*part);
    if (edit(*part, this)) {
        m_pathsValid = false;
    } else {
        part->CopyFrom(backup);
        // The cuts are computed again for the restored part, because the editor may have left
        // those of the rejected shape.
        part->ComputeCuts();
    }
    RebuildPreview();
}

void CDialMillStlPart::OnOpenFile()
{
    const std::string path =
        GetReporter().ChooseFileToOpen("", "Stacked part file (*.spt)|*.spt|Stl parts file (*.pstl)|*.pstl||");
    if (path.empty())
        return;
    // The extension chooses the loader, in lower case so that "PART.PSTL" works too. It still has
    // its dot, so the two kFileExtension constants must have theirs. Other extensions return
    // without changing anything.
    const std::string extension = LowerExtension(path);
    if (extension == CStlPart::kFileExtension)
        OpenStl(path);
    else if (extension == CStackedParts::kFileExtension)
        OpenStack(path);
    else
        return;
    // Done even when loading failed, because OpenStack empties the stack before it reads. The
    // preview and the controls must show what is left.
    m_pathsValid = false;
    RebuildPreview();
    PartToControls();
}

bool CDialMillStlPart::OpenStl(const std::string& path)
{
    // Loaded completely before the stack is emptied, so an unreadable file leaves the present part
    // alone. The part takes the file's name without folder and extension: "wing.pstl" becomes
    // "wing".
    auto part = std::make_unique<CStlPart>();
    if (!part->LoadFile(path))
        return false;
    m_stack->RemoveAllParts();
    m_stack->AddStlPart(-1, std::move(part), std::filesystem::path(path).stem().string());
    return true;
}

// Loads a whole stack and strips it down to its first STL part. The old parts are gone before
// loading starts, so a failed load does not bring them back. False also means that the file had no
// STL part.
bool CDialMillStlPart::OpenStack(const std::string& path)
{
    m_stack->RemoveAllParts();
    if (!m_stack->LoadArchive(path))
        return false;
    // Only the first STL part stays.
    bool removed = false;
    bool kept = false;
    // Going from the end keeps the positions still to visit unchanged when a part is removed. For
    // TwistRot, Stl, Stl: position 2 has an STL part below it and goes, position 1 has none below
    // it and stays, position 0 is not STL and goes.
    for (int i = m_stack->GetSize() - 1; i >= 0; --i) {
        const CStackedPartEntry* e = m_stack->GetAt(i);
        const bool firstStl = e->kind == StackedPartKind::Stl && [&] {
            for (int k = 0; k < i; ++k)
                if (m_stack->GetAt(k)->kind == StackedPartKind::Stl)
                    return false;
            return true;
        }();
        if (firstStl) {
            kept = true;
            continue;
        }
        m_stack->RemovePart(e->partId);
        removed = true;
    }
    // The remaining part must be placed anew once the parts around it are gone.
    m_stack->UpdateLayout();
    // Without an STL part the loop has removed everything. Only this message is shown then, not
    // the one about removed parts as well.
    if (!kept)
        GetReporter().ShowMessage(kNoStlInStack, "No Stl part are included in the selected Stacked Parts file",
                                  MessageType::Information);
    else if (removed)
        GetReporter().ShowMessage(kStlPartsRemoved,
                                  "Some Stl or TwistRot parts has been removed, as this dialog support only a single "
                                  "Stl part",
                                  MessageType::Information);
    return kept;
}

// --- preview -----------------------------------------------------------------------------------------------

void CDialMillStlPart::BuildPathPreview()
{
    C3DObjectGroup* group = m_scene->groups.FindOrAdd(kPathsGroup, true);
    // The group is reused between calls, so the old path must go or the new one would be drawn
    // over it.
    group->meshes.clear();
    const std::vector<MillingSegment> segments = BuildMillingPreview(*m_job);
    // Without segments the group stays empty, which UpdatePreviewVisibility allows for.
    if (!segments.empty()) {
        C3DMeshObject* path = group->AddMesh();
        path->name = "Path";
        for (const MillingSegment& s : segments) {
            // The two lists run in parallel: start number i belongs to end number i, so they must
            // grow together.
            path->lineStarts.AddPointCopy(s.from);
            path->lineEnds.AddPointCopy(s.to);
        }
    }
    UpdatePreviewVisibility();
}

void CDialMillStlPart::RebuildPreview()
{
    // The part meshes must exist before PlacePartsPreview can move them, and that call also
    // refreshes the scene, so it follows the path as well.
    m_partsScene->RebuildPartsPreview();
    BuildPathPreview();
    PlacePartsPreview();
    if (m_panel)
        m_panel->Redraw();
}

void CDialMillStlPart::PlacePartsPreview()
{
    // Moves the parts from the upright stack into the position they have on the machine. The
    // shared placement runs first, and the loop then overwrites its transforms.
    m_partsScene->PlacePartsPreview();
    // The working copy is used, not the settings the controls write to. OnCreateMillingPath calls
    // PrepareMillingSettings before placing the parts on its short way.
    const StackedMillingSettings& w = m_stack->workingMilling;
    for (int i = 0; i < m_stack->GetSize(); ++i) {
        const CStackedPartEntry& e = *m_stack->GetAt(i);
        C3DMeshObject* mesh = m_partsScene->GetPartPreviewMesh(e.partId);
        if (!mesh)
            continue;
        CTransform3D t = e.GetPreviewTransform();
        // A quarter turn about Y lays the stack's Z along the machine's X. Milling from the top
        // adds half a turn about X. The offsets must follow the turns, or they would be turned
        // along with the part.
        t.RotateY(std::numbers::pi / 2.0, 0);
        if (w.FromTop)
            t.RotateX(std::numbers::pi, 0);
        t.Translate(w.XOffsetMM, 0.0, w.ZOffsetMM, 0);
        mesh->transform = t;
    }
    // The scene needs a box with a size even when there is no part, so a fixed one stands in for
    // an empty stack.
    C3DBox b;
    if (m_stack->GetSize() > 0) {
        b = m_stack->GetExtents();
    } else {
        b.minX = b.minY = -kEmptyStackHalfWidth;
        b.maxX = b.maxY = kEmptyStackHalfWidth;
        b.minZ = 0.0;
        b.maxZ = kEmptyStackHeight;
    }
    // The stack's height runs along X here: a Z range of 0 to 300 with an X offset of 50 gives 50
    // to 350. The Z offset moves the last pair.
    m_scene->SetExtents(b.minZ + w.XOffsetMM, b.maxZ + w.XOffsetMM, b.minX, b.maxX, b.minY + w.ZOffsetMM,
                        b.maxY + w.ZOffsetMM);
    m_scene->Refresh();
    if (m_panel)
        if (QPushButton* side = m_panel->Button(kViewXZ))
            side->click();
}

void CDialMillStlPart::UpdatePreviewVisibility()
{
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
    for (int i = 0; i < m_scene->groups.GetSize(); ++i) {
        C3DObjectGroup* g = m_scene->groups.GetAt(i);
        // The path group is known by its name; the other groups count as part and follow "Show
        // Part". A new kind of group in the scene would do so too.
        if (g->name == kPathsGroup) {
            g->visible = checked(kShowPath) ? 1 : 0;
            if (!g->meshes.empty())
                // The whole path shows through the part.
                g->meshes.front()->edgesOnTop = checked(kFullPath) ? 1 : 0;
        } else {
            g->visible = checked(kShowPart) ? 1 : 0;
        }
    }
    if (m_panel)
        m_panel->Redraw();
}

// --- entry points ------------------------------------------------------------------------------------------

void RunMillStlPartDialog(QWidget* parent)
{
    // The dialog owns its stack, so a part that was not saved is gone when it closes.
    CDialMillStlPart dialog(parent);
    dialog.exec();
}

// Opens the dialog on a copy, so changes made there don't reach the caller's part. The part is
// added before exec, so that it is in the stack when the dialog first fills its controls. Its name
// is the file's name without extension, or the text for a new part when there is no file.
void RunMillStlPartForPart(QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile)
{
    CDialMillStlPart dialog(parent);
    auto copy = std::make_unique<CStlPart>();
    copy->CopyFrom(part);
    dialog.Stack().AddStlPart(-1, std::move(copy),
                              partFile.empty() ? StlPartText(IDS_STL_PART_NEW_PART) : partFile.stem().string());
    dialog.exec();
}

void RunGCodeMillSettings(QWidget* parent)
{
    // Opened for the lathe, the same kind of machine the "Cut by Lathe" button passes on.
    CDialGCodeMillSettings dialog(StackedMachine::Lathe, parent);
    dialog.exec();
}

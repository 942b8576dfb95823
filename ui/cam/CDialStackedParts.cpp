// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/StackedPartsScene.h"
#include "core/settings/IniFilePath.h"

#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"
#include "cam/parts3d/LatheCut.h"
#include "ui/cam/CDialCutLathe.h"
#include "ui/cam/CDialGCodeStackedSettings.h"
#include "ui/cam/CDialMillFinishing.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CStacked3DPanel.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// These numbers become object names: "ctl" plus the number for controls, "cmd" plus the number for
// the menu actions from kOpen to kSave As and from kGrid to kSmoothing. Item, EnableItem and
// MenuAction take them to reach a control or action, so two controls must not share a number.
enum : int {
    kList = 1191,
    kAddFromFile = 1579,
    kInsertFromFile = 1935,
    kAddTwistRot = 1583,
    kInsertTwistRot = 1936,
    kAddStl = 1585,
    kInsertStl = 1937,
    kModify = 2241,
    kRemove = 1580,
    kRemoveAll = 1582,
    kMoveUp = 1581,
    kMoveDown = 1584,
    kName = 1002,
    kGap = 2417,
    kAngle = 1755,
    kScaleXY = 2419,
    kScaleZ = 2420,
    kMirror = 1141,
    kRotate = 1142,
    kSwatch = 2418,
    kInfo = 1196,
    kApply = 1026,
    kLathe = 2421,
    kTable = 2422,
    kMilling = 2423,
    kCancel = 2,
    kOpen = 57601,
    kSave = 57603,
    kSaveAs = 57604,
    kGrid = 1402,
    kShowOriginal = 34382,
    kShowFinal = 34384,
    kSmoothing = 34386,
};

// Part angles are held in radians in the stack and shown in degrees. These two factors convert at
// the border, in FillPartList, ShowSelectedPart and ApplySelectedPart.
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
// Label and pattern alternate, parted by a bar, and a double bar closes the list.
constexpr const char* kStackFilter = "Stacked parts file (*.spt)|*.spt|All files (*.*)|*.*||";
constexpr const char* kPartFilter =
    "TwistRot part file (*.ptw)|*.ptw|Stl part file (*.pstl)|*.pstl|All files (*.*)|*.*||";

QString Fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// Unpacks a colour whose red sits in the lowest byte, then green, then blue. 33023 (0x0080FF)
// gives red 255, green 128, blue 0.
QColor FromColourRef(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// One set of ports serves the whole program. It is built on the first call and handed out by
// reference, so an editor assigned through it is what UpdateControlStates and the part commands
// see on their next call.
StackedPartDialogPorts& GetStackedPartDialogPorts()
{
    static StackedPartDialogPorts ports;
    return ports;
}

// Builds the stack, the scene, the menus and the controls, but fills nothing; OnInitDialog does
// that. The parts scene holds references to the stack and the 3D scene, so it is made after both,
// and as a later member it is also destroyed before them.
CDialStackedParts::CDialStackedParts(QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_stack(std::make_unique<CStackedParts>()),
      m_scene(std::make_unique<CDati3DView>())
{
    setWindowTitle("Stacked Parts management");
    setSizeGripEnabled(true);
    const IniFilePath ini;
    m_scene->showGridXY = ini.IniReadInt(kSection, "SHOW_XY_GRID", 1);
    m_scene->showGridXZ = ini.IniReadInt(kSection, "SHOW_XZ_GRID", 0);
    m_scene->showGridYZ = ini.IniReadInt(kSection, "SHOW_YZ_GRID", 0);
    m_partsScene = std::make_unique<CStackedPartsScene>(*m_stack, *m_scene);
    // A stored 1 selects the final shape; any other value, or no entry, falls back to the
    // original.
    m_partsScene->options.shown =
        ini.IniReadInt(kSection, "TipoMostra3D", 0) == 1 ? StackedStlShown::Final : StackedStlShown::Original;
    m_partsScene->options.smoothing = ini.IniReadInt(kSection, "ApplySmoothing3D", 1) != 0;

    const auto named = [this](QWidget* w, int id) {
        SetControlId(w, id);
        w->setObjectName(QString("ctl%1").arg(id));
        return w;
    };
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("File");
    QMenu* preview = menuBar->addMenu("3D Preview");
    const auto action = [&](QMenu* menu, int id, const char* text, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString("cmd%1").arg(id));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(file, kOpen, "Open...", [this] { OpenStack(); });
    action(file, kSave, "Save", [this] { SaveStack(); });
    action(file, kSaveAs, "Save as...", [this] { SaveStackAs(); });
    // The panel is created further down in this constructor, so the action looks it up when
    // triggered instead of capturing it here.
    action(preview, kGrid, "Grid settings and Background color", [this] {
        if (m_panel)
            m_panel->OnGridSettings();
    });
    preview->addSeparator();
    // Qt unticks a ticked checkable action when it is clicked again. UpdateControlStates therefore
    // sets both ticks anew from options.shown, which makes the two entries behave like a pair of
    // radio buttons. The actions capture this helper by value because it is a local of the
    // constructor.
    const auto shown = [this](StackedStlShown which) {
        WaitCursorScope busy;
        m_partsScene->options.shown = which;
        RebuildPreview();
        UpdateControlStates();
    };
    action(preview, kShowOriginal, "Show original STL file", [shown] {
        shown(StackedStlShown::Original);
    })->setCheckable(true);
    action(preview, kShowFinal, "Show real final STL part", [shown] {
        shown(StackedStlShown::Final);
    })->setCheckable(true);
    preview->addSeparator();
    action(preview, kSmoothing, "Apply Smoothing", [this] {
        WaitCursorScope busy;
        m_partsScene->options.smoothing = !m_partsScene->options.smoothing;
        // Rebuilds the whole preview, since the option is an input of the scene and not just a
        // display switch of the panel.
        RebuildPreview();
        UpdateControlStates();
    })->setCheckable(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Parts list (top first):", this));
    m_list = new QTreeWidget(this);
    named(m_list, kList);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({"Name", "Z Offset", "Z Angle", "XY Scale", "Z Scale"});
    m_list->setColumnWidth(0, 200);
    for (int c = 1; c < 5; ++c)
        m_list->setColumnWidth(c, 60);
    left->addWidget(m_list, 1);
    // This handler runs for selections made by the user and for SelectRow outside a FillPartList.
    // Inside FillPartList the list's signals are blocked, and that method makes the same two calls
    // itself.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        ShowSelectedPart();
        UpdateControlStates();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { ModifySelectedPart(); });
    auto* partButtons = new QGridLayout;
    const auto button = [&](int id, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        named(b, id);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // The Add buttons pass -1 as the position, the Insert buttons the index of the selected part.
    // With nothing selected that index would be -1 too, but UpdateControlStates keeps the Insert
    // buttons off then.
    partButtons->addWidget(button(kAddFromFile, "Add a Part from file", [this] { AddPartFromFile(-1); }), 0, 0);
    partButtons->addWidget(button(kInsertFromFile, "Insert a Part from file in the sel.  position",
                                  [this] { AddPartFromFile(GetSelectedPartIndex()); }),
                           0, 1);
    partButtons->addWidget(button(kAddTwistRot, "Add a New TwistRot Part", [this] { AddNewTwistRotPart(-1); }), 1, 0);
    partButtons->addWidget(button(kInsertTwistRot, "Insert a New TwistRot Part in the sel.  position",
                                  [this] { AddNewTwistRotPart(GetSelectedPartIndex()); }),
                           1, 1);
    partButtons->addWidget(button(kAddStl, "Add a New Stl Part", [this] { AddNewStlPart(-1); }), 2, 0);
    partButtons->addWidget(button(kInsertStl, "Insert a New Stl Part in the sel.  position",
                                  [this] { AddNewStlPart(GetSelectedPartIndex()); }),
                           2, 1);
    partButtons->addWidget(button(kModify, "Modify selected Part",
                                  [this] {
                                      // The scene is emptied while the part's editor is open, so
                                      // the full rebuild must follow whether the editor ended with
                                      // OK or Cancel. A double click in the list calls
                                      // ModifySelectedPart directly and skips both steps.
                                      m_scene->groups.RemoveAll();
                                      ModifySelectedPart();
                                      RebuildPreview();
                                  }),
                           3, 0);
    partButtons->addWidget(button(kRemove, "Remove selected Part", [this] { RemoveSelectedPart(); }), 3, 1);
    partButtons->addWidget(button(kMoveUp, "Move up selected Part", [this] { MoveSelectedPart(true); }), 4, 0);
    partButtons->addWidget(button(kMoveDown, "Move down selected Part", [this] { MoveSelectedPart(false); }), 4, 1);
    partButtons->addWidget(button(kRemoveAll, "Remove All Parts", [this] { RemoveAllParts(); }), 5, 0);
    left->addLayout(partButtons);

    auto* fields = new QFormLayout;
    fields->addRow("Name:", named(new QLineEdit(this), kName));
    fields->addRow("Z offset:", named(new CEditLength(this), kGap));
    fields->addRow("Z axis angle:", named(new CEditReal(this), kAngle));
    fields->addRow("X-Y scale factor:", named(new CEditRealPositive(this), kScaleXY));
    fields->addRow("Z scale factor:", named(new CEditRealPositive(this), kScaleZ));
    fields->addRow(named(new QCheckBox("Mirror Top-Down", this), kMirror));
    fields->addRow(named(new QCheckBox("Rotate Top-Down", this), kRotate));
    auto* swatch = button(kSwatch, "", [this] {
        if (GetSelectedPartIndex() < 0)
            return;
        const QColor chosen = QColorDialog::getColor(FromColourRef(m_swatchColour), this);
        if (!chosen.isValid())
            return;
        // Packs the colour the way FromColourRef reads it: red 255, green 128, blue 0 gives 255 +
        // 128 * 256 = 33023. The part itself keeps its old colour until Apply.
        m_swatchColour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
        ShowSelectedPart();
    });
    swatch->setFlat(true);
    swatch->setAutoFillBackground(true);
    fields->addRow("Part color:", swatch);
    fields->addRow(named(new QLabel(this), kInfo));
    auto* apply = static_cast<QPushButton*>(button(kApply, "Apply", [this] { ApplySelectedPart(); }));
    // As the default button, Apply answers Enter in one of the edit fields, so typing a value and
    // pressing Enter changes the part and leaves the dialog open.
    apply->setDefault(true);
    fields->addRow(apply);
    left->addLayout(fields);
    auto* cuts = new QHBoxLayout;
    cuts->addWidget(button(kLathe, "Lathe type cutting", [this] { OpenCutDialog(StackedMachine::Lathe); }));
    cuts->addWidget(button(kTable, "Rotating Table type cutting", [this] { OpenCutDialog(StackedMachine::Table); }));
    cuts->addWidget(button(kMilling, "Lathe type Milling finishing", [this] {
        if (m_stack->GetSize() == 0)
            return;
        // The milling dialog works on the stack itself, so a copy of the settings from before is
        // needed to tell whether anything changed. Opening and closing it without a change does
        // not mark the stack unsaved.
        const StackedMillingSettings before = m_stack->milling;
        CDialMillFinishing dialog(*m_stack, this);
        dialog.saveStack = [this] { return SaveStack(); };
        dialog.exec();
        if (!(m_stack->milling == before))
            SetModified();
    }));
    cuts->addWidget(button(kCancel, "Cancel", [this] { reject(); }));
    left->addLayout(cuts);

    m_panel = new CStacked3DPanel(*m_scene, this);
    auto* layout = new QHBoxLayout;
    layout->addLayout(left, 0);
    layout->addWidget(m_panel, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->addLayout(layout);
}

// The view options are written here, however the dialog was closed, so they are kept even after
// Cancel. The panel must be deleted by hand: as a child widget it would otherwise live until the
// base class destructor, when the scene member is already gone.
CDialStackedParts::~CDialStackedParts()
{
    const IniFilePath ini;
    ini.IniWriteInt(kSection, "SHOW_XY_GRID", m_scene->showGridXY);
    ini.IniWriteInt(kSection, "SHOW_XZ_GRID", m_scene->showGridXZ);
    ini.IniWriteInt(kSection, "SHOW_YZ_GRID", m_scene->showGridYZ);
    ini.IniWriteInt(kSection, "TipoMostra3D", static_cast<int>(m_partsScene->options.shown));
    ini.IniWriteInt(kSection, "ApplySmoothing3D", m_partsScene->options.smoothing ? 1 : 0);
    // The 3D window goes before the scene it shows.
    delete m_panel;
    m_panel = nullptr;
}

// Finds the action by its "cmd" object name and returns null for a number no menu entry was given.
// UpdateControlStates uses the result unchecked, so the ids it passes must have been registered in
// the constructor.
QAction* CDialStackedParts::MenuAction(int id) const
{
    return findChild<QAction*>(QString("cmd%1").arg(id));
}

// Fills the dialog from whatever is on the stack, which may already hold a part put there before
// the dialog ran. The unsaved mark is cleared last, so such a part alone does not make Cancel ask.
void CDialStackedParts::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    WaitCursorScope busy;
    // The list and the scene are filled whether or not 3D is there to show it.
    m_panel->CreateWindow3D();
    RebuildPreview();
    FillPartList();
    UpdateControlStates();
    ShowSelectedPart();
    m_modified = false;
}

// Rebuilds the preview of the whole stack. Commands that touch one part or only the order use the
// finer calls of the parts scene instead and then redraw the panel themselves.
void CDialStackedParts::RebuildPreview()
{
    m_partsScene->RebuildPartsPreview();
    m_panel->Redraw();
}

// Returns the stack index stored in the row, not the row number, because the list runs the other
// way round: with three parts, row 0 carries index 2 and row 2 carries index 0. Without a
// selection it returns -1, which callers pass on to GetAt and then test the entry for null.
int CDialStackedParts::GetSelectedPartIndex() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(0, Qt::UserRole).toInt();
}

// A row outside the list finds no item and changes nothing.
void CDialStackedParts::SelectRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
}

void CDialStackedParts::FillPartList()
{
    WaitCursorScope busy;
    // Clearing and refilling would otherwise fire the selection handler while the rows are half
    // built. The block lasts to the end of the method, so the controls and fields are refreshed by
    // the explicit calls at the bottom.
    const QSignalBlocker quiet(m_list);
    // The row number is remembered, not the part, so after a move or a removal the same place in
    // the list is selected even though another part may stand there.
    int row = -1;
    if (QTreeWidgetItem* current = m_list->currentItem(); current && current->isSelected())
        row = m_list->indexOfTopLevelItem(current);
    m_list->clear();
    for (int i = 0; i < m_stack->GetSize(); ++i) {
        const CStackedPartEntry& e = *m_stack->GetAt(i);
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(e.name));
        item->setText(1, Fixed(e.dz_mm, 2));
        item->setText(2, Fixed(e.angle * kDegPerRad, 2) + QChar(0xB0));
        item->setText(3, Fixed(e.kxy, 4));
        item->setText(4, Fixed(e.kz, 4));
        for (int c = 1; c < 5; ++c)
            item->setTextAlignment(c, Qt::AlignRight);
        // Keeps the stack index with the item, as each later insertion at the top pushes the row
        // further down.
        item->setData(0, Qt::UserRole, i);
        QPixmap swatch(16, 16);
        swatch.fill(FromColourRef(e.GetColour()));
        item->setIcon(0, QIcon(swatch));
        // The top of the stack first.
        m_list->insertTopLevelItem(0, item);
    }
    // With no earlier selection the top row is taken, and a row past the end falls back to the
    // last one: removing the part in row 2 of three leaves rows 0 and 1, so row 1 is selected. An
    // empty list selects nothing.
    if (m_list->topLevelItemCount() > 0)
        SelectRow(std::clamp(row < 0 ? 0 : row, 0, m_list->topLevelItemCount() - 1));
    UpdateControlStates();
    ShowSelectedPart();
}

// Copies the selected part into the edit fields, or clears and disables them when there is none.
// Anything typed but not applied is overwritten, so commands that refresh the list also drop
// pending edits.
void CDialStackedParts::ShowSelectedPart()
{
    const CStackedPartEntry* e = m_stack->GetAt(GetSelectedPartIndex());
    for (int id : {kName, kGap, kAngle, kScaleXY, kScaleZ, kMirror, kRotate, kApply})
        EnableItem(id, e != nullptr);
    auto* name = static_cast<QLineEdit*>(Item(kName));
    auto* gap = static_cast<CEditLength*>(Item(kGap));
    auto* angle = static_cast<CEditReal*>(Item(kAngle));
    auto* kxy = static_cast<CEditRealPositive*>(Item(kScaleXY));
    auto* kz = static_cast<CEditRealPositive*>(Item(kScaleZ));
    auto* info = static_cast<QLabel*>(Item(kInfo));
    if (e == nullptr) {
        for (QLineEdit* edit :
             {static_cast<QLineEdit*>(name), static_cast<QLineEdit*>(gap), static_cast<QLineEdit*>(angle),
              static_cast<QLineEdit*>(kxy), static_cast<QLineEdit*>(kz)})
            edit->clear();
        static_cast<QCheckBox*>(Item(kMirror))->setChecked(false);
        static_cast<QCheckBox*>(Item(kRotate))->setChecked(false);
        // Marks the swatch as belonging to no part, so the next part shown supplies its own colour
        // below.
        m_swatchColour = kStackedNoPartColour;
        info->clear();
    } else {
        name->setText(QString::fromStdString(e->name));
        gap->SetValue(e->dz_mm);
        angle->SetValue(e->angle * kDegPerRad, 2);
        kxy->SetValue(e->kxy, 4);
        kz->SetValue(e->kz, 4);
        static_cast<QCheckBox*>(Item(kMirror))->setChecked(e->mirrorTopDown != 0);
        static_cast<QCheckBox*>(Item(kRotate))->setChecked(e->rotateTopDown != 0);
        // A colour picked with the swatch button but not yet applied has to survive the refresh
        // that follows. The signal's sender is then the button and not the list, so the part's own
        // colour is not read over the choice; selecting another row in the list does replace it.
        if (m_swatchColour == kStackedNoPartColour || sender() == m_list)
            m_swatchColour = e->GetColour();
        const C3DBox b = e->GetExtents();
        info->setText(QString("z0 = %1 mm\ndx = %2 mm\ndy = %3 mm\ndz = %4 mm\n")
                          .arg(Fixed(b.minZ, 2), Fixed(b.SizeX(), 2), Fixed(b.SizeY(), 2), Fixed(b.SizeZ(), 2)));
    }
    auto* swatch = Item(kSwatch);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Button, FromColourRef(m_swatchColour));
    swatch->setPalette(p);
}

// Writes the fields into the selected entry and refreshes the views from it. All fields are read
// before FillPartList runs, because that call loads them again from the entry.
void CDialStackedParts::ApplySelectedPart()
{
    CStackedPartEntry* e = m_stack->GetAt(GetSelectedPartIndex());
    if (e == nullptr)
        return;
    e->name = static_cast<QLineEdit*>(Item(kName))->text().toStdString();
    e->dz_mm = static_cast<CEditLength*>(Item(kGap))->GetValue();
    // The field holds degrees and the entry radians: 90 becomes about 1.5708.
    e->angle = static_cast<CEditReal*>(Item(kAngle))->GetValue() * kRadPerDeg;
    e->kxy = static_cast<CEditRealPositive*>(Item(kScaleXY))->GetValue();
    e->kz = static_cast<CEditRealPositive*>(Item(kScaleZ))->GetValue();
    e->mirrorTopDown = static_cast<QCheckBox*>(Item(kMirror))->isChecked() ? 1 : 0;
    e->rotateTopDown = static_cast<QCheckBox*>(Item(kRotate))->isChecked() ? 1 : 0;
    e->SetColour(m_swatchColour);
    // The layout comes before the list, since FillPartList ends by showing the part's extents.
    m_stack->UpdateLayout();
    FillPartList();
    // The shape itself has not changed here, so recolouring and placing the existing preview is
    // enough; ModifySelectedPart has to replace it.
    m_partsScene->UpdatePartPreviewColour(e);
    m_partsScene->PlacePartsPreview();
    m_panel->Redraw();
    SetModified();
}

// Brings buttons, menu entries and ticks in line with the selection, the stack size, the installed
// part editors and the preview options. It changes no data, so it can be called after any step.
void CDialStackedParts::UpdateControlStates()
{
    const int selected = GetSelectedPartIndex();
    const int rows = m_list->topLevelItemCount();
    const bool any = m_stack->GetSize() > 0;
    const StackedPartDialogPorts& ports = GetStackedPartDialogPorts();
    for (int id : {kInsertFromFile, kRemove})
        EnableItem(id, selected >= 0);
    EnableItem(kInsertTwistRot, selected >= 0 && static_cast<bool>(ports.editTwistRot));
    EnableItem(kInsertStl, selected >= 0 && static_cast<bool>(ports.editStl));
    EnableItem(kAddTwistRot, static_cast<bool>(ports.editTwistRot));
    EnableItem(kAddStl, static_cast<bool>(ports.editStl));
    const CStackedPartEntry* e = m_stack->GetAt(selected);
    // The button needs the editor that fits the kind of part selected; having only the other
    // editor installed leaves it off.
    EnableItem(kModify, e && ((e->GetTwistRotPart() && ports.editTwistRot) || (e->GetStlPart() && ports.editStl)));
    EnableItem(kRemoveAll, rows >= 1);
    // Moving up means towards the top of the stack, so the limit is the highest index, shown in
    // the first row. For moving down the limit is index 0, shown in the last row.
    EnableItem(kMoveUp, rows >= 2 && selected >= 0 && selected != m_stack->GetSize() - 1);
    EnableItem(kMoveDown, selected > 0);
    EnableItem(kLathe, any);
    EnableItem(kTable, any);
    EnableItem(kMilling, any);
    MenuAction(kSave)->setEnabled(any);
    MenuAction(kSaveAs)->setEnabled(any);
    MenuAction(kShowOriginal)->setChecked(m_partsScene->options.shown == StackedStlShown::Original);
    MenuAction(kShowFinal)->setChecked(m_partsScene->options.shown == StackedStlShown::Final);
    MenuAction(kSmoothing)->setChecked(m_partsScene->options.smoothing);
}

// The editors change the part in place, so a backup is taken first and copied back when the editor
// answers false. Without a fitting editor, or after a cancel, the method ends before the layout,
// the list or the unsaved mark is touched.
void CDialStackedParts::ModifySelectedPart()
{
    CStackedPartEntry* e = m_stack->GetAt(GetSelectedPartIndex());
    if (e == nullptr)
        return;
    const StackedPartDialogPorts& ports = GetStackedPartDialogPorts();
    bool changed = false;
    if (CTwistRotPart* part = e->GetTwistRotPart(); part && ports.editTwistRot) {
        CTwistRotPart backup;
        // Only parameters are saved for this kind of part, which is why the restore below has to
        // generate the part again.
        backup.CopyParameters(*part);
        changed = ports.editTwistRot(*part, this);
        if (!changed) {
            WaitCursorScope busy;
            part->CopyParameters(backup);
            part->Generate();
        }
    } else if (CStlPart* stl = e->GetStlPart(); stl && ports.editStl) {
        CStlPart backup;
        backup.CopyFrom(*stl);
        changed = ports.editStl(*stl, this);
        if (!changed) {
            WaitCursorScope busy;
            stl->CopyFrom(backup);
            // The cuts are computed anew after the copy, so that they match the restored part and
            // not the abandoned edit.
            stl->ComputeCuts();
        }
    }
    if (!changed)
        return;
    WaitCursorScope busy;
    m_stack->UpdateLayout();
    FillPartList();
    // The geometry may differ after an edit, so the preview of this part is thrown away and made
    // again. The others stay and are only placed anew, as a new height can shift them.
    m_partsScene->RemovePartPreview(e->partId);
    m_partsScene->AddPartPreview(e->partId);
    m_partsScene->PlacePartsPreview();
    m_panel->Redraw();
    SetModified();
}

// Loads one part, choosing the class by file extension. An empty choice, a failed load or an
// unknown extension returns before the list, the preview and the unsaved mark are touched.
void CDialStackedParts::AddPartFromFile(int position)
{
    const std::string chosen = GetReporter().ChooseFileToOpen("", kPartFilter);
    if (chosen.empty())
        return;
    WaitCursorScope busy;
    const std::filesystem::path path(chosen);
    // The extension keeps its dot and is lowered before the comparison: "Wing.PTW" gives ".ptw"
    // here, and "Wing" as the part's name in the list.
    const std::string ext = Lower(path.extension().string());
    const std::string title = path.stem().string();
    bool added = false;
    if (ext == CTwistRotPart::kFileExtension) {
        auto part = std::make_unique<CTwistRotPart>();
        if (part->LoadFromArchive(path)) {
            // Generated before the stack takes ownership, as the local pointer is empty after the
            // move.
            part->Generate();
            m_stack->AddTwistRotPart(position, std::move(part), title);
            added = true;
        }
    } else if (ext == CStlPart::kFileExtension) {
        auto part = std::make_unique<CStlPart>();
        if (part->LoadFile(path)) {
            m_stack->AddStlPart(position, std::move(part), title);
            added = true;
        }
    } else {
        GetReporter().ShowMessage(kWrongFileType, "Wrong file type", MessageType::Error);
    }
    if (!added)
        return;
    FillPartList();
    // The part now belongs to the stack, so its preview is found through the id the stack gave
    // last. No other part may be added between the two calls.
    m_partsScene->AddPartPreview(m_stack->GetLastPartId());
    m_partsScene->PlacePartsPreview();
    m_panel->Redraw();
    SetModified();
}

// The new part stays outside the stack while it is edited. OK moves it in; on Cancel the local
// pointer destroys it and the stack is unchanged. The preview is rebuilt in full on both outcomes.
void CDialStackedParts::AddNewTwistRotPart(int position)
{
    const StackedPartDialogPorts& ports = GetStackedPartDialogPorts();
    if (!ports.editTwistRot)
        return;
    auto part = std::make_unique<CTwistRotPart>();
    // Gives the editor a part already generated from its starting parameters.
    part->Generate();
    if (ports.editTwistRot(*part, this)) {
        m_stack->AddTwistRotPart(position, std::move(part), "New RotoTwist Part");
        FillPartList();
        SetModified();
    }
    RebuildPreview();
}

// Follows the same path as AddNewTwistRotPart, but the part goes to the editor as constructed,
// with nothing computed beforehand.
void CDialStackedParts::AddNewStlPart(int position)
{
    const StackedPartDialogPorts& ports = GetStackedPartDialogPorts();
    if (!ports.editStl)
        return;
    auto part = std::make_unique<CStlPart>();
    if (ports.editStl(*part, this)) {
        m_stack->AddStlPart(position, std::move(part), "New Stl Part");
        FillPartList();
        SetModified();
    }
    RebuildPreview();
}

void CDialStackedParts::RemoveSelectedPart()
{
    const CStackedPartEntry* e = m_stack->GetAt(GetSelectedPartIndex());
    if (e == nullptr || !GetReporter().AskYesNo(kAreYouSure, "Are you sure ?"))
        return;
    // The id is copied out because the entry must not be read once RemovePart has run. The preview
    // goes first, while the part is still on the stack.
    const int id = e->partId;
    m_partsScene->RemovePartPreview(id);
    m_stack->RemovePart(id);
    m_partsScene->PlacePartsPreview();
    FillPartList();
    m_panel->Redraw();
    SetModified();
}

// An empty stack returns without asking. After the removal a full rebuild also leaves the preview
// empty.
void CDialStackedParts::RemoveAllParts()
{
    if (m_stack->GetSize() == 0 || !GetReporter().AskYesNo(kAreYouSure, "Are you sure ?"))
        return;
    m_stack->RemoveAllParts();
    RebuildPreview();
    FillPartList();
    SetModified();
}

// Swaps the part with its neighbour and lets the selection follow it. The limits are tested here
// again and not left to the button states alone.
void CDialStackedParts::MoveSelectedPart(bool up)
{
    const int i = GetSelectedPartIndex();
    // Read before the list is refilled, because the current item is deleted then.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (up && (m_list->topLevelItemCount() < 2 || i < 0 || i == m_stack->GetSize() - 1))
        return;
    if (!up && i < 1)
        return;
    // Up raises the index and lowers the row. With three parts, index 0 stands in row 2; moving it
    // up swaps indices 0 and 1, and the part is then found in row 1.
    m_stack->SwapParts(i, up ? i + 1 : i - 1);
    FillPartList();
    m_partsScene->PlacePartsPreview();
    m_panel->Redraw();
    // FillPartList has selected the old row again, where the neighbour now stands, so that
    // selection is dropped before the moved part's row is chosen.
    m_list->clearSelection();
    SelectRow(up ? row - 1 : row + 1);
    SetModified();
}

void CDialStackedParts::OpenStack()
{
    const std::string chosen = GetReporter().ChooseFileToOpen(m_fileName.string(), kStackFilter);
    if (chosen.empty())
        return;
    WaitCursorScope busy;
    // A stack file that cannot be read says why and leaves the stack as it was.
    if (!m_stack->LoadArchive(chosen))
        return;
    m_fileName = chosen;
    // Emptying the list first makes FillPartList forget the old row, so the top part of the opened
    // stack gets selected.
    m_list->clear();
    FillPartList();
    RebuildPreview();
    UpdateControlStates();
    m_modified = false;
}

// Returns true only when the file was written, and only then clears the unsaved mark. The cut and
// milling dialogs call this through their saveStack callback.
bool CDialStackedParts::SaveStack()
{
    if (m_fileName.empty())
        return SaveStackAs();
    WaitCursorScope busy;
    if (!m_stack->SaveArchive(m_fileName))
        return false;
    m_modified = false;
    return true;
}

// The name is set before SaveStack is called, so SaveStack finds one and does not come back here.
// Cancelling the file choice keeps the old name and answers false.
bool CDialStackedParts::SaveStackAs()
{
    const std::string chosen = GetReporter().ChooseFileToSave(
        m_fileName.empty() ? std::string("Stack.spt") : m_fileName.string(), kStackFilter, "spt");
    if (chosen.empty())
        return false;
    m_fileName = chosen;
    return SaveStack();
}

// The dialog edits the stack's settings for the given machine directly; comparing them with the
// copy taken before decides whether the stack counts as changed. An empty stack opens nothing.
void CDialStackedParts::OpenCutDialog(StackedMachine machine)
{
    if (m_stack->GetSize() == 0)
        return;
    const StackedCutSettings before = StackedCutSettingsOf(*m_stack, machine);
    CDialCutLathe dialog(*m_stack, machine, this);
    dialog.saveStack = [this] { return SaveStack(); };
    dialog.exec();
    if (!(StackedCutSettingsOf(*m_stack, machine) == before))
        SetModified();
}

// QDialog sends Escape and the window's close button through reject as well, so the question
// covers those ways out too. Answering no keeps the dialog open.
void CDialStackedParts::reject()
{
    if (m_modified && !GetReporter().AskYesNo(
                          kUnsavedExit, "You haven't saved the last settings/changes, do you really want to exit?"))
        return;
    CContextDialog::reject();
}

// --- entry points ----------------------------------------------------------------------------------

void RunStackedPartsDialog(QWidget* parent)
{
    CDialStackedParts dialog(parent);
    dialog.exec();
}

// Works on a copy, so the caller's part is not changed by edits in the dialog. Only parameters are
// copied, hence the Generate. The part is added before exec so that OnInitDialog lists it and
// shows it.
void RunStackedPartsForPart(QWidget* parent, const CTwistRotPart& part)
{
    CDialStackedParts dialog(parent);
    auto copy = std::make_unique<CTwistRotPart>();
    copy->CopyParameters(part);
    copy->Generate();
    dialog.Stack().AddTwistRotPart(-1, std::move(copy), "New RotoTwist Part");
    dialog.exec();
}

// The STL counterpart: a full copy, then its cuts, then the same hand-over to the dialog's stack.
void RunStackedPartsForPart(QWidget* parent, const CStlPart& part)
{
    CDialStackedParts dialog(parent);
    auto copy = std::make_unique<CStlPart>();
    copy->CopyFrom(part);
    copy->ComputeCuts();
    dialog.Stack().AddStlPart(-1, std::move(copy), "New Stl Part");
    dialog.exec();
}

// Goes straight to the cut dialog with a one-part stack that lives only in this call. The stack is
// declared before the dialog, which refers to it, and so is destroyed after it.
void RunStackedCutForPart(QWidget* parent, const CTwistRotPart& part, StackedMachine machine)
{
    CStackedParts stack;
    auto copy = std::make_unique<CTwistRotPart>();
    copy->CopyParameters(part);
    copy->Generate();
    stack.AddTwistRotPart(-1, std::move(copy), "New RotoTwist Part");
    CDialCutLathe dialog(stack, machine, parent);
    dialog.exec();
}

// Same path for an STL part, with the cuts computed on the copy before the stack takes it.
void RunStackedCutForPart(QWidget* parent, const CStlPart& part, StackedMachine machine)
{
    CStackedParts stack;
    auto copy = std::make_unique<CStlPart>();
    copy->CopyFrom(part);
    copy->ComputeCuts();
    stack.AddStlPart(-1, std::move(copy), "New Stl Part");
    CDialCutLathe dialog(stack, machine, parent);
    dialog.exec();
}

void RunGCodeStackedSettings(QWidget* parent, StackedMachine machine)
{
    CDialGCodeStackedSettings dialog(machine, parent);
    dialog.exec();
}

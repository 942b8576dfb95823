// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/geometry/CPointList.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Reporter.h"

#include "ui/dialogs/CDialProperties.h"
#include "ui/dialogs/CDialRtfEditor.h"
#include "ui/framework/CObjectPropertiesTree.h"
#include "ui/framework/PropertyTreeEditors.h"
#include "ui/styles/StyleCombos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

namespace P = PropertyIndex;

// The model keeps angles in radians and the rows show degrees, so pi / 2 shows as 90.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr int kListDropDown = 250;
constexpr int kVertexListMaxHeight = 100;
constexpr int kColourSwatch = 16;
constexpr int kLineweightManager = -6;
constexpr int kMoreStyles = -4;
const QString kDegreeSuffix = QStringLiteral(" (\u00b0)");

QString RealText(double v, int decimals)
{
    return QString::fromStdString(PropertyEditRealText(v, decimals));
}

// The text an edit row shows when the objects of the group differ in that value. Lists get the
// same text as an entry through AddVariesEntry.
QString Varies()
{
    return QString::fromStdString(PropertyText(63985, kVariesText));
}

QString Label(int id, const char* fallback)
{
    return QString::fromStdString(PropertyText(id, fallback));
}

// Does nothing when the list has no entry with this value.
void RemoveData(QComboBox* combo, int value)
{
    const int i = combo->findData(value);
    if (i >= 0)
        combo->removeItem(i);
}

// Selects the entry of the value; a value the list lacks gets an entry of
// its own, so that an untouched row never reads as another value.
void SelectData(QComboBox* combo, qlonglong value)
{
    if (combo->findData(value) < 0)
        combo->addItem(QString::number(value), value);
    combo->setCurrentIndex(combo->findData(value));
}

// The first entry after skip that begins with text, ignoring case; a text
// no entry begins with gets an entry of its own.
void SelectStarting(QComboBox* combo, const QString& text, int skip = 0, qlonglong missing = -5)
{
    // skip keeps leading entries out of the search: the point type row passes 1, so that its
    // "Default" entry can't be taken for a symbol of that name.
    for (int i = skip; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            return;
        }
    // The new entry carries missing as its data: -5 unless the caller gives another value, as the
    // point type row does with 1, the data of its symbol entries.
    combo->addItem(text, missing);
    combo->setCurrentIndex(combo->count() - 1);
}

// Runs a style dialog on the working copy, made from the object's own style
// (a default one when it has none) on first use. True when OK left the copy
// other than it was.
template <class Style, class Dialog>
bool EditWorkingStyle(std::unique_ptr<Style>& working, const Style* own, const Dialog& dialog)
{
    if (!working)
        working = std::make_unique<Style>(own ? *own : Style());
    // The dialog changes the working copy in place, so its earlier state has to be copied before
    // the dialog runs. The comparison is made only after OK, and pressing OK with nothing altered
    // counts as no change.
    const Style snapshot = *working;
    return dialog(*working) && !working->IsEqual(snapshot);
}

// Returns true when the dialog is missing, after telling the user, so that a handler can return at
// once on true.
bool ReportUnavailable(bool available)
{
    if (!available)
        GetReporter().ShowMessage(0, "This dialog is not available in this program.", MessageType::Information);
    return !available;
}

}  // namespace

// One set of functions for the whole program, made on the first call. The handlers of the style
// and tolerance buttons look here, and an empty function means that the dialog can't be opened.
PropertyDialogPorts& GetPropertyDialogPorts()
{
    static PropertyDialogPorts ports;
    return ports;
}

// Shows one group of the selected objects at a time: BuildGroups fills the combo box, ShowGroup
// builds the rows of the chosen group, and CollectRows reads them back when edits are checked or
// applied. The style and tolerance buttons work on copies held by the dialog until Apply.
// afterApply may be empty; otherwise it runs after each confirmed apply.
CDialProperties::CDialProperties(CCadDrawing& drawing, std::function<void()> afterApply, QWidget* parent)
    : QDialog(parent), m_drawing(drawing), m_afterApply(std::move(afterApply))
{
    setObjectName(QStringLiteral("CDialProperties"));
    setWindowTitle(QStringLiteral("Selected object(s) properties"));
    setSizeGripEnabled(true);
    m_groupCombo = new QComboBox(this);
    m_groupCombo->setObjectName(QStringLiteral("group"));
    m_tree = new CPropertyGridWnd(0, this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a row's
    // edit would then trigger one of them.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_apply->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_groupCombo);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(372, 454);

    // Commits that arrive while ShowGroup builds the rows aren't edits by the user, so m_filling
    // keeps them from enabling Apply.
    m_tree->SetNotify(true, [this](PropertyTreeNotify code, CPropertyTreeItem* item) {
        if (code == PropertyTreeNotify::Committed && !m_filling)
            OnTreeItemChanged(item);
        return code == PropertyTreeNotify::Committed ? 1 : 0;
    });
    connect(m_ok, &QPushButton::clicked, this, &CDialProperties::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDialProperties::reject);
    connect(m_apply, &QPushButton::clicked, this, &CDialProperties::OnApply);
    // activated is sent for choices by the user only, so the setCurrentIndex calls in BuildGroups
    // and OnSelchangeGroup don't come back as a change of group.
    connect(m_groupCombo, &QComboBox::activated, this, &CDialProperties::OnSelchangeGroup);

    m_modified = false;
    // The groups must be in the combo box first, since ShowGroup starts from its current row.
    BuildGroups();
    ShowGroup();
}

CDialProperties::~CDialProperties()
{
    // The rows go before the groups they refer to.
    m_tree->DeleteAll();
}

// Finds the group by the code stored in the combo entry, not by position: the entry for all
// objects comes first in the combo box, while its group is the last in m_groups. Null when nothing
// is shown.
CPropertyGroup* CDialProperties::ShownGroup() const
{
    if (m_shown < 0)
        return nullptr;
    const int code = m_groupCombo->itemData(m_shown).toInt();
    for (const auto& g : m_groups)
        if (g->code == code)
            return g.get();
    return nullptr;
}

CPropertyTreeItem* CDialProperties::Row(int index) const
{
    return m_tree->FindItem(index);
}

// Compares the start of the label, so "Radius" finds "Radius (mm)" whatever the unit. The test on
// found keeps a later match from replacing the first.
CPropertyTreeItem* CDialProperties::RowLabelled(const QString& text) const
{
    CPropertyTreeItem* found = nullptr;
    m_tree->ForEach(nullptr, [&](CPropertyTreeItem& item) {
        if (!found && item.GetLabelText().startsWith(text))
            found = &item;
        return true;
    });
    return found;
}

// Without curves or a selection the combo box stays empty and disabled; its index is then -1,
// which ShowGroup takes as nothing to show.
void CDialProperties::BuildGroups()
{
    CQVKCurves* curves = m_drawing.GetCurves();
    m_groupCombo->clear();
    if (!curves || curves->CountSelected() == 0) {
        m_groupCombo->setEnabled(false);
        return;
    }
    m_groups = BuildPropertyGroups(*curves);
    // With a single group an entry for all objects would only repeat it, so it is left out.
    // Otherwise its count comes from the last group, and the loop below skips that group.
    if (m_groups.size() != 1 && !m_groups.empty())
        m_groupCombo->addItem(QStringLiteral("%1 (%2)")
                                  .arg(QString::fromStdString(GetPropertyGroupName(kAllObjectsGroup, 0)))
                                  .arg(m_groups.back()->count),
                              kAllObjectsGroup);
    for (const auto& g : m_groups)
        if (g->code != kAllObjectsGroup)
            m_groupCombo->addItem(QStringLiteral("%1 (%2)")
                                      .arg(QString::fromStdString(GetPropertyGroupName(g->code, g->reference->kind)))
                                      .arg(g->count),
                                  g->code);
    m_groupCombo->setCurrentIndex(m_groupCombo->count() > 0 ? 0 : -1);
    // With a single group there is nothing to choose.
    m_groupCombo->setEnabled(m_groups.size() > 1);
}

// Rebuilds the tree for the current entry of the combo box and drops the edits, change marks and
// working copies of the group shown before; callers ask the user first where edits may be lost.
// Each way out must clear m_filling, or later commits would be ignored.
void CDialProperties::ShowGroup()
{
    const int index = m_groupCombo->currentIndex();
    m_filling = true;
    if (index < 0) {
        m_shown = -1;
        m_tree->DeleteAll();
        m_apply->setEnabled(false);
        m_filling = false;
        return;
    }
    // Must be set before ShownGroup is called, which looks the group up through it.
    m_shown = index;
    CPropertyGroup* group = ShownGroup();
    if (!group) {
        m_filling = false;
        return;
    }
    // Copies made for the group shown before must not be applied to this one.
    DeleteWorkingCopies();
    // Painting is held back until all the rows are in, so the tree isn't drawn half built.
    m_tree->setUpdatesEnabled(false);
    m_tree->DeleteAll();
    m_apply->setEnabled(false);
    // Clears the marks set by the modify buttons, so that the group starts with no pending change
    // from them.
    group->changed.reset();
    AddGeneralRows(*group);
    AddKindRows(*group);
    m_tree->ExpandAll();
    m_tree->setUpdatesEnabled(true);
    m_tree->Relayout();
    m_filling = false;
}

// The context points at the working copies without owning them, and a pointer is null until its
// button has made a copy. It is made anew for each use because ShowGroup deletes the copies.
PropertyEditContext CDialProperties::Context() const
{
    PropertyEditContext context;
    context.curves = m_drawing.GetCurves();
    context.workingTextStyle = m_textStyle.get();
    context.workingDimensionStyle = m_dimensionStyle.get();
    context.workingToleranceFrame = m_toleranceFrame.get();
    context.ask = [](int id, const std::string& text) { return GetReporter().AskYesNo(id, text); };
    return context;
}

// Reads the rows into a table by property index. Missing and read-only rows are left out, and so
// are buttons and the vertex list, as they are neither combo nor edit rows. A hatch scale locked
// by UpdateRegionRows is therefore not collected.
PropertyRows CDialProperties::CollectRows() const
{
    PropertyRows rows;
    for (int i = 0; i < P::Count; ++i) {
        CPropertyTreeItem* item = Row(i);
        if (!item || item->IsReadOnly())
            continue;
        PropertyRow row;
        if (item->GetType() == CPropertyComboItem::kType) {
            QComboBox* combo = static_cast<CPropertyComboItem*>(item)->Combo();
            if (!combo)
                continue;
            // Both the data and the text are needed: the symbols of the point type list all have
            // the data 1 and differ only in their text. varies tells that the Varies entry is
            // still selected.
            row.item = combo->currentData().toLongLong();
            row.text = combo->currentText().toStdString();
            row.varies = row.item == kVariesValue;
        } else if (item->GetType() == CPropertyEditItem::kType) {
            row.text = static_cast<CPropertyEditItem*>(item)->Text().toStdString();
        } else {
            continue;
        }
        rows[i] = row;
    }
    return rows;
}

// Reads the rows anew on each call, so the answer fits what the tree shows at that moment. False
// when no group is shown.
bool CDialProperties::HasPendingEdits() const
{
    const CPropertyGroup* group = ShownGroup();
    return group && HasPendingPropertyEdits(*group, CollectRows(), Context());
}

std::string CDialProperties::CurrentGroupName() const
{
    const CPropertyGroup* group = ShownGroup();
    return GetPropertyGroupKindName(group ? group->code : -1);
}

// Brings the dependent rows up to date first, so that the check for pending edits sees their final
// values. Apply is only ever enabled here; OnApply checks again and does nothing if the edits have
// been taken back.
void CDialProperties::OnTreeItemChanged(CPropertyTreeItem* item)
{
    if (ShownGroup()) {
        const long id = m_tree->GetItemId(item);
        if (id == P::Radius || id == P::Diameter)
            UpdateCircleRows(static_cast<int>(id));
        if (id == P::HatchStyle)
            UpdateRegionRows();
    }
    if (HasPendingEdits())
        m_apply->setEnabled(true);
}

// Picking the group already shown keeps its edits. If the user refuses to drop pending edits, the
// combo box goes back to the shown group and the rows stay as they are.
void CDialProperties::OnSelchangeGroup(int index)
{
    if (index == m_shown)
        return;
    if (HasPendingEdits() &&
        !GetReporter().AskYesNo(
            63932, FillFirstArgument(PropertyText(63932, "Cancel modifications for type '%1'"), CurrentGroupName()))) {
        m_groupCombo->setCurrentIndex(m_shown);
        return;
    }
    ShowGroup();
}

// Does nothing without pending edits. Answering No leaves the rows and the Apply button as they
// are, so the edits can still be applied or changed.
void CDialProperties::OnApply()
{
    CPropertyGroup* group = ShownGroup();
    if (!group || !HasPendingEdits())
        return;
    if (!GetReporter().AskYesNo(
            63933,
            FillFirstArgument(PropertyText(63933, "Apply modifications to objects type '%1'"), CurrentGroupName())))
        return;
    // m_modified is only ever set here, never cleared, so a later apply that changes nothing
    // doesn't undo the mark.
    if (ApplyPropertiesToSelection(m_groups, *group, CollectRows(), Context()))
        m_modified = true;
    // Runs before the callback, so that afterApply finds the dependent curves already regenerated.
    if (CQVKCurves* curves = m_drawing.GetCurves())
        curves->RegenDependentCurves();
    if (m_afterApply)
        m_afterApply();
    m_apply->setEnabled(false);
}

// The dialog closes whatever the answer to the question in OnApply; No closes it with the edits
// left unapplied.
void CDialProperties::accept()
{
    OnApply();
    QDialog::accept();
}

// Qt also comes here for Escape and for the window's close button, so those ask about pending
// edits just as Cancel does.
void CDialProperties::reject()
{
    if (!AskCancelEdits())
        return;
    QDialog::reject();
}

// True when the dialog may close: either nothing is pending, in which case no question is asked,
// or the user agrees to drop the edits.
bool CDialProperties::AskCancelEdits()
{
    return !HasPendingEdits() ||
           GetReporter().AskYesNo(
               63932, FillFirstArgument(PropertyText(63932, "Cancel modifications for type '%1'"), CurrentGroupName()));
}

// After this the modify buttons start again from the style or frame of the shown group's reference
// object.
void CDialProperties::DeleteWorkingCopies()
{
    m_textStyle.reset();
    m_dimensionStyle.reset();
    m_toleranceFrame.reset();
}

// Gives " (mm)" when the drawing has no curves to name a unit.
QString CDialProperties::LengthSuffix() const
{
    const CQVKCurves* curves = m_drawing.GetCurves();
    return QStringLiteral(" (%1)").arg(QString::fromStdString(curves ? curves->unitAbbrev : std::string("mm")));
}

QString CDialProperties::AreaSuffix() const
{
    const CQVKCurves* curves = m_drawing.GetCurves();
    return QStringLiteral(" (%1%2)")
        .arg(QString::fromStdString(curves ? curves->unitAbbrev : std::string("mm")))
        .arg(Label(64005, "sq."));
}

// A negative key adds the row without an index, so Row can't find it. Rows that are rewritten
// later, such as the circumference, need a key.
CPropertyTreeItem* CDialProperties::AddReadOnly(CPropertyTreeItem* parent, int key, const QString& label,
                                                const QString& text)
{
    auto item = std::make_unique<CPropertyEditItem>();
    CPropertyEditItem* row = item.get();
    if (key >= 0)
        m_tree->AddItem(std::move(item), parent, key, label);
    else
        m_tree->AddItem(std::move(item), parent, std::nullopt, label);
    row->CreateEditWnd(PropertyEditFlags::kReal);
    row->SetText(text);
    row->SetReadOnly(true);
    return row;
}

// Measures have no index: nothing rewrites them until ShowGroup builds the rows again.
CPropertyTreeItem* CDialProperties::AddMeasure(CPropertyTreeItem* parent, const char* label, int id, double value,
                                               bool area)
{
    return AddReadOnly(parent, -1, Label(id, label) + (area ? AreaSuffix() : LengthSuffix()), RealText(value, 4));
}

// flags chooses what the edit is for: kReal and kInteger for numbers, 0 for plain text such as the
// forced text of a dimension.
CPropertyTreeItem* CDialProperties::AddEdit(CPropertyTreeItem* parent, int index, const QString& label, unsigned flags,
                                            const QString& text)
{
    auto* row = m_tree->Add(std::make_unique<CPropertyEditItem>(), parent, index, label);
    row->CreateEditWnd(flags);
    row->SetText(text);
    return row;
}

// Returns the combo box still empty, for the caller to fill and select in.
QComboBox* CDialProperties::AddList(CPropertyTreeItem* parent, int index, const QString& label)
{
    auto* row = m_tree->Add(std::make_unique<CPropertyComboItem>(), parent, index, label);
    row->CreateComboBox();
    row->dropDownHeight = kListDropDown;
    return row->Combo();
}

// Call this after the value has been selected, since it moves the selection to its own entry. The
// other entries stay, so the user can pick one value for the whole group; CollectRows knows this
// entry by kVariesValue.
void CDialProperties::AddVariesEntry(QComboBox* combo) const
{
    combo->addItem(Varies(), static_cast<qlonglong>(kVariesValue));
    combo->setCurrentIndex(combo->count() - 1);
}

// Adds the rows that don't depend on the kind of object. The group's shown bits decide which rows
// appear and its same bits whether they show the value of the reference object or Varies.
void CDialProperties::AddGeneralRows(CPropertyGroup& group)
{
    CQVKCurves* curves = m_drawing.GetCurves();
    CCurve& ref = *group.reference;
    CPropertyTreeItem* general = m_tree->AddCategory(Label(63927, "General"));
    // An id makes sense for one object only; a group of several, or an object whose id isn't
    // positive, shows Varies.
    AddReadOnly(general, P::Id, QStringLiteral("Id"),
                group.count == 1 && ref.id > 0 ? QString::number(ref.id) : Varies());
    const auto varies = [&group](int index) { return !group.same.test(static_cast<std::size_t>(index)); };
    if (group.shown.test(P::Color)) {
        QComboBox* combo = AddList(general, P::Color, Label(63931, "Color"));
        FillColorCombo(combo, m_drawing.palette, -1, true);
        SelectData(combo, ref.color);
        if (varies(P::Color))
            AddVariesEntry(combo);
    }
    // Entries carry the layer's index because unnamed layers are left out: if layer 1 of 0, 1 and
    // 2 has no name, the two rows carry 0 and 2. An object on an unnamed layer gets an entry
    // showing the index through SelectData.
    if (group.shown.test(P::Layer)) {
        QComboBox* combo = AddList(general, P::Layer, Label(63930, "Layer"));
        if (CLayerTable* layers = curves ? curves->GetLayerTable() : nullptr)
            for (int i = 0; i < layers->GetSize(); ++i)
                if (layers->IsNamed(i))
                    combo->addItem(QString::fromStdString(layers->GetLayer(i)->name), i);
        SelectData(combo, ref.layer);
        if (varies(P::Layer))
            AddVariesEntry(combo);
    }
    if (group.shown.test(P::Linetype)) {
        QComboBox* combo = AddList(general, P::Linetype, Label(63934, "Linetype"));
        // The fixed choices use negative values, so they can't clash with the patterns, whose data
        // is their index from 0 up.
        combo->addItem(QStringLiteral("ByLayer"), -1);
        combo->addItem(QStringLiteral("ByBlock"), -2);
        combo->addItem(QStringLiteral("Solid line"), -3);
        if (CLinePatternTable* patterns = curves ? curves->GetLinePatternTable() : nullptr)
            for (int i = 0; i < patterns->GetSize(); ++i)
                if (patterns->IsValidIndex(i))
                    combo->addItem(QString::fromStdString(patterns->GetAt(i)->name), i);
        SelectData(combo, ref.linePattern);
        if (varies(P::Linetype))
            AddVariesEntry(combo);
    }
    if (group.shown.test(P::Lineweight)) {
        QComboBox* combo = AddList(general, P::Lineweight, Label(63935, "Lineweight"));
        FillLineweightCombo(combo, m_drawing.lineweights, false, kColourSwatch * 2, kColourSwatch, 0, 0, 0);
        // An entry with this value is taken out, so that it can't be picked as the lineweight of
        // an object.
        RemoveData(combo, kLineweightManager);
        SelectData(combo, ref.lineweight);
        if (varies(P::Lineweight))
            AddVariesEntry(combo);
    }
    if (group.shown.test(P::LinetypeScale))
        AddEdit(general, P::LinetypeScale, Label(63936, "Linetype scale factor"), PropertyEditFlags::kReal,
                varies(P::LinetypeScale) ? Varies() : RealText(ref.patternScale, 3));
}

// Adds the rows for the group's kind. A single object shows its own measures and, for many kinds,
// its vertices; several objects show totals instead, as vertices and positions have no common
// value. Most editable rows show Varies when the same bit of their property is clear.
void CDialProperties::AddKindRows(CPropertyGroup& group)
{
    CQVKCurves* curves = m_drawing.GetCurves();
    CCurve& ref = *group.reference;
    const bool one = group.count == 1;
    const auto varies = [&group](int index) { return !group.same.test(static_cast<std::size_t>(index)); };
    const QString groupName = QString::fromStdString(GetPropertyGroupName(group.code, ref.kind));
    // The category is created when this is called, so the place of the call sets its place in the
    // tree. A region, for example, gets it below its hatch and fill rows.
    const auto geometry = [this] { return m_tree->AddCategory(Label(63943, "Geometry")); };
    const auto totals = [&](CPropertyTreeItem* cat, bool area) {
        AddMeasure(cat, "Total Length", 63992, group.measureSum, false);
        if (area)
            AddMeasure(cat, "Total Area", 63993, group.areaSum, true);
    };
    const KindPropertyRows rows = GetPropertyGroupRows(group.code);
    switch (rows) {
    case KindPropertyRows::Line: {
        CPropertyTreeItem* cat = geometry();
        if (one) {
            AddMeasure(cat, "Length", 63991, group.firstMeasure, false);
            AddVerticesList(cat, ref, true);
        } else {
            totals(cat, false);
        }
        break;
    }
    case KindPropertyRows::OpenCurve: {
        CPropertyTreeItem* cat = geometry();
        if (one) {
            AddMeasure(cat, "Length", 63991, group.firstMeasure, false);
            // Some objects of this group can be closed, and only then is there an area to show.
            if (ref.IsClosed())
                AddMeasure(cat, "Area", 63973, group.firstArea, true);
            AddVerticesList(cat, ref, false);
        } else {
            totals(cat, false);
        }
        break;
    }
    case KindPropertyRows::Circle: {
        CPropertyTreeItem* cat = geometry();
        const double r = group.radius;
        AddEdit(cat, P::Radius, Label(63970, "Radius") + LengthSuffix(), PropertyEditFlags::kReal,
                varies(P::Radius) ? Varies() : RealText(r, 4));
        if (one) {
            AddEdit(cat, P::Diameter, Label(63971, "Diameter") + LengthSuffix(), PropertyEditFlags::kReal,
                    RealText(2 * r, 4));
            // The diameter row exists for a single circle only, so its shown bit is set here,
            // together with the row.
            group.shown.set(P::Diameter);
            // These two rows have an index so that UpdateCircleRows can rewrite them when the
            // radius or diameter changes. A radius of 10 shows 62.8319 and 314.1593.
            AddReadOnly(cat, P::Circumference, Label(63972, "Circumference") + LengthSuffix(),
                        RealText(2 * std::numbers::pi * r, 4));
            AddReadOnly(cat, P::Area, Label(63973, "Area") + AreaSuffix(), RealText(std::numbers::pi * r * r, 4));
            const CPoint2D centre = GetCircleCentre(ref);
            AddReadOnly(cat, P::CenterX, Label(63974, "X center") + LengthSuffix(), RealText(centre.x, 4));
            AddReadOnly(cat, P::CenterY, Label(63975, "Y center") + LengthSuffix(), RealText(centre.y, 4));
        } else {
            totals(cat, true);
        }
        break;
    }
    case KindPropertyRows::Polyline: {
        CPropertyTreeItem* cat = geometry();
        if (one) {
            if (ref.IsClosed()) {
                AddMeasure(cat, "Perimeter", 63994, group.firstMeasure, false);
                AddMeasure(cat, "Area", 63973, group.firstArea, true);
            } else {
                AddMeasure(cat, "Length", 63991, group.firstMeasure, false);
            }
            AddVerticesList(cat, ref, true);
        } else {
            totals(cat, true);
        }
        break;
    }
    case KindPropertyRows::ClosedCurve: {
        CPropertyTreeItem* cat = geometry();
        if (one) {
            AddMeasure(cat, "Perimeter", 63994, group.firstMeasure, false);
            AddMeasure(cat, "Area", 63973, group.firstArea, true);
            AddVerticesList(cat, ref, false);
        } else {
            totals(cat, true);
        }
        break;
    }
    case KindPropertyRows::Point: {
        CPropertyTreeItem* cat = m_tree->AddCategory(groupName);
        const CPointData* d = ref.GetPointData();
        QComboBox* type = AddList(cat, P::PointType, Label(63937, "Point type"));
        // The data only tells Default (0) from a symbol (1). Which symbol it is lies in the text,
        // so the selection below goes by name.
        type->addItem(Label(63266, "Default"), 0);
        const CSymbolLibrary& symbols = GetProgramSymbolLibrary();
        for (int i = 0; i < symbols.GetSize(); ++i)
            type->addItem(QString::fromStdString(symbols.GetAt(i)->name), 1);
        // Without a symbol the list stays on "Default", as the first item added to an empty combo
        // box becomes current.
        if (d && d->displayMode > 0 && !d->label.empty()) {
            // A symbol the library lacks is still offered.
            if (!symbols.FindByName(d->label))
                type->addItem(QString::fromStdString(d->label), 1);
            SelectStarting(type, QString::fromStdString(d->label), 1, 1);
        }
        // One row stands for two properties, the type and the symbol, so a difference in either
        // shows Varies.
        if (varies(P::PointType) || varies(P::PointSymbol))
            AddVariesEntry(type);
        QComboBox* sizeType = AddList(cat, P::PointSizeType, Label(63938, "Point size type "));
        sizeType->addItem(QStringLiteral("Relative to screen (%)"), 0);
        sizeType->addItem(QStringLiteral("Absolute unit"), 1);
        SelectData(sizeType, d ? d->displayWord : 0);
        if (varies(P::PointSizeType))
            AddVariesEntry(sizeType);
        AddEdit(cat, P::PointSize, Label(63941, "Point size "), PropertyEditFlags::kReal,
                varies(P::PointSize) ? Varies() : RealText(d ? d->size : 1.0, 4));
        AddEdit(cat, P::PointRotation, Label(63942, "Rotation angle") + kDegreeSuffix, PropertyEditFlags::kReal,
                varies(P::PointRotation) ? Varies() : RealText((d ? d->value4 : 0.0) * kRadToDeg, 2));
        if (one && d) {
            CPropertyTreeItem* geo = geometry();
            AddReadOnly(geo, P::CenterX, Label(63944, "X Position") + LengthSuffix(), RealText(d->position.x, 4));
            AddReadOnly(geo, P::CenterY, Label(63945, "Y Position") + LengthSuffix(), RealText(d->position.y, 4));
        }
        break;
    }
    case KindPropertyRows::Region: {
        CPropertyTreeItem* cat = m_tree->AddCategory(groupName);
        QComboBox* hatch = AddList(cat, P::HatchStyle, Label(63965, "Hatch style"));
        hatch->addItem(QStringLiteral("No Style"), -1);
        if (CHatchStyleTable* styles = curves ? curves->GetHatchStyleTable() : nullptr)
            for (int i = 0; i < styles->GetSize(); ++i)
                if (styles->IsValidIndex(i))
                    hatch->addItem(QString::fromStdString(styles->GetAt(i)->name), i);
        RemoveData(hatch, kMoreStyles);
        SelectData(hatch, GetHatchStyle(ref));
        if (varies(P::HatchStyle))
            AddVariesEntry(hatch);
        AddEdit(cat, P::HatchScale, Label(63966, "Scale "), PropertyEditFlags::kReal,
                varies(P::HatchScale) ? Varies() : RealText(GetHatchScale(ref), 4));
        AddEdit(cat, P::HatchAngle, Label(63967, "Angle") + kDegreeSuffix, PropertyEditFlags::kReal,
                varies(P::HatchAngle) ? Varies() : RealText(GetHatchAngle(ref) * kRadToDeg, 2));
        QComboBox* fill = AddList(cat, P::FillColor, Label(63968, "Flood fill color"));
        FillHatchColorCombo(fill, m_drawing.palette, true);
        SelectData(fill, GetFillColor(ref));
        if (varies(P::FillColor))
            AddVariesEntry(fill);
        QComboBox* transparency = AddList(cat, P::FillTransparency, Label(63969, "Flood fill transparency"));
        // Steps of 5 from 0 to 85, then single steps from 90 to 100, which makes 29 entries.
        // Another value, such as 33, gets an entry of its own from SelectData, written without the
        // percent sign.
        for (int p = 0; p < 90; p += 5)
            transparency->addItem(QStringLiteral("%1 %").arg(p), p);
        for (int p = 90; p <= 100; ++p)
            transparency->addItem(QStringLiteral("%1 %").arg(p), p);
        SelectData(transparency, GetFillTransparency(ref));
        if (varies(P::FillTransparency))
            AddVariesEntry(transparency);
        CPropertyTreeItem* geo = geometry();
        if (one) {
            AddMeasure(geo, "Perimeter", 63994, group.firstMeasure, false);
            AddMeasure(geo, "Area", 63973, group.firstArea, true);
            AddVerticesList(geo, ref, false);
        } else {
            totals(geo, true);
        }
        // Has to come after the scale, angle, colour and transparency rows are added, because it
        // finds them by index to set which of them can be edited.
        UpdateRegionRows();
        break;
    }
    case KindPropertyRows::Text: {
        CPropertyTreeItem* cat = m_tree->AddCategory(groupName);
        AddEdit(cat, P::TextContent, Label(63963, "Testo"), 0,
                varies(P::TextContent) ? Varies() : QString::fromStdString(GetTextContent(ref)));
        QComboBox* style = AddList(cat, P::TextStyle, Label(63960, "Text style"));
        if (CTextStyleTable* styles = curves ? curves->GetTextStyleTable() : nullptr)
            for (int i = 0; i < styles->GetSize(); ++i)
                if (styles->IsValidIndex(i))
                    style->addItem(QStringLiteral("  ") + QString::fromStdString(styles->GetAt(i)->name), i);
        RemoveData(style, kMoreStyles);
        // The entries begin with two spaces, so the name has to be searched with the same two in
        // front. The name "?" is treated like differing styles and shows Varies.
        const std::string name = GetTextStyleName(ref);
        if (name == "?" || varies(P::TextStyle))
            AddVariesEntry(style);
        else
            SelectStarting(style, QStringLiteral("  ") + QString::fromStdString(name));
        // The button is left out when its same bit is clear, so OnModifyTextStyle can't be reached
        // for such a group.
        if (group.same.test(P::TextStyleButton)) {
            auto* button = m_tree->Add(std::make_unique<CPropertyButtonItem>(), cat, P::TextStyleButton);
            button->CreateButton(Label(63961, "Modify object(s) style...."));
            button->SetCommand([this] { OnModifyTextStyle(); });
        }
        if (one && ref.kind == CurveKind::Text)
            AddVerticesList(geometry(), ref, false);
        break;
    }
    case KindPropertyRows::TextPicture: {
        CPropertyTreeItem* cat = m_tree->AddCategory(groupName);
        const CTextPictureData* d = GetTextPictureData(ref);
        // Stands in for an object without picture data, so the rows below can read default values
        // without testing for null each time.
        const CTextPictureData none;
        const CTextPictureData& p = d ? *d : none;
        AddEdit(cat, P::PictureRotation, Label(63980, "Rotation angle") + kDegreeSuffix, PropertyEditFlags::kReal,
                varies(P::PictureRotation) ? Varies() : RealText(p.angle * kRadToDeg, 2));
        AddEdit(cat, P::PictureMargin, Label(63981, "Margin thickness (%)"), PropertyEditFlags::kInteger,
                varies(P::PictureMargin) ? Varies() : QString::number(static_cast<int>(p.margin)));
        AddEdit(cat, P::PictureScale, Label(63982, "Scale factor"), PropertyEditFlags::kReal,
                varies(P::PictureScale) ? Varies() : RealText(p.contentScale, 4));
        QComboBox* white = AddList(cat, P::WhiteBackground, Label(63983, "Draw white background"));
        white->addItem(Label(63189, "Yes"), 1);
        white->addItem(Label(63190, "No"), 0);
        SelectData(white, p.opaque ? 1 : 0);
        if (varies(P::WhiteBackground))
            AddVariesEntry(white);
        if (one) {
            auto* button = m_tree->Add(std::make_unique<CPropertyButtonItem>(), cat, P::ModifyText);
            button->CreateButton(Label(63984, "Modify text..."));
            button->SetCommand([this] { OnModifyText(); });
            AddVerticesList(geometry(), ref, false);
        }
        break;
    }
    case KindPropertyRows::Dimension:
    case KindPropertyRows::ToleranceFrame: {
        CPropertyTreeItem* cat = m_tree->AddCategory(groupName);
        // Dimensions and tolerance frames share the style rows below. The measurement and the
        // forced text belong to a single dimension, the tolerance button further down to a single
        // frame.
        if (one && rows == KindPropertyRows::Dimension) {
            bool angular = false;
            double v = GetDimensionMeasurement(ref, angular);
            // An angular measurement comes in radians and is shown in degrees; lengths are shown
            // as they are.
            if (angular)
                v *= kRadToDeg;
            AddReadOnly(cat, P::Measurement, Label(63995, "Measurement"), RealText(v, 4));
            AddEdit(cat, P::ForcedText, Label(63996, "Forced text"), 0,
                    QString::fromStdString(GetDimensionTextOverride(ref)));
            // Like the diameter of a circle, this row exists for a single object only, so its
            // shown bit is set along with it.
            group.shown.set(P::ForcedText);
        }
        QComboBox* style = AddList(cat, P::DimensionStyle, Label(63987, "Dimension style"));
        if (CDimensionStyleTable* styles = curves ? curves->GetDimensionStyleTable() : nullptr)
            for (int i = 0; i < styles->GetSize(); ++i)
                if (styles->IsValidIndex(i))
                    style->addItem(QString::fromStdString(styles->GetAt(i)->name), i);
        RemoveData(style, kMoreStyles);
        const std::string name = GetDimensionStyleName(ref);
        if (name == "?" || varies(P::DimensionStyle))
            AddVariesEntry(style);
        else
            SelectStarting(style, QString::fromStdString(name));
        if (group.same.test(P::DimensionStyleButton)) {
            auto* button = m_tree->Add(std::make_unique<CPropertyButtonItem>(), cat, P::DimensionStyleButton);
            button->CreateButton(Label(63986, "Modify dimension style...."));
            button->SetCommand([this] { OnModifyDimensionStyle(); });
        }
        if (rows == KindPropertyRows::ToleranceFrame && one && group.same.test(P::ToleranceSettings)) {
            auto* button = m_tree->Add(std::make_unique<CPropertyButtonItem>(), cat, P::ToleranceSettings,
                                       Label(63990, "Tolerance settings"));
            button->CreateButton(QStringLiteral("..."));
            button->SetCommand([this] { OnToleranceSettings(); });
        }
        break;
    }
    default: break;
    }
}

// Lists the object's nodes, with the islands of a region after its outline. Nothing is added for
// an object without nodes. extraColumns adds the angle and length of the step from the previous
// node.
void CDialProperties::AddVerticesList(CPropertyTreeItem* parent, CCurve& c, bool extraColumns)
{
    CPointList points;
    if (!GetNodePoints(c, points) || points.GetSize() == 0)
        return;
    // A region's islands follow its outline, each starting a contour.
    for (int k = 0; k < GetIslandCount(c); ++k) {
        CPointList island;
        CCurve* boundary = GetIsland(c, k);
        if (!boundary || !GetNodePoints(*boundary, island))
            continue;
        // Flag 0 marks the first point of a contour and 1 the points that follow; the loop that
        // fills the list starts a new island wherever it meets a 0.
        for (int i = 0; i < island.GetSize(); ++i)
            points.AddPoint(island.GetAt(i)->x, island.GetAt(i)->y, i == 0 ? 0 : 1);
    }
    const QString unit = LengthSuffix();
    QStringList columns{QStringLiteral("N."), QStringLiteral("X") + unit, QStringLiteral("Y") + unit};
    if (extraColumns)
        columns << QStringLiteral("Angle") + kDegreeSuffix << QStringLiteral("Length") + unit;
    auto* row =
        m_tree->Add(std::make_unique<CPropertyListItem>(), parent, P::Vertices, Label(63997, "Vertices coordinates"));
    row->CreateListCtrl(columns);
    QTreeWidget* list = row->List();
    if (!list)
        return;
    // Point numbers start again at 1 in each contour, while the island number runs on through the
    // list.
    int island = 0;
    int number = 0;
    const CPoint2D* previous = nullptr;
    for (int i = 0; i < points.GetSize(); ++i) {
        const CPoint2D* p = points.GetAt(i);
        // The first point of all also starts a contour, but that one is the outline and gets no
        // title row.
        if (i > 0 && p->flag == 0) {
            // A new contour: an island of the region.
            auto* title = new QTreeWidgetItem(list);
            title->setText(0, FillFirstArgument(PropertyText(64004, "Island n. %1"), std::to_string(++island)).c_str());
            number = 0;
            // Forgetting the previous point keeps the step between two contours out of the angle
            // and length columns.
            previous = nullptr;
        }
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QStringLiteral("%1 ").arg(++number));
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setText(1, RealText(p->x, 4));
        item->setText(2, RealText(p->y, 4));
        item->setTextAlignment(1, Qt::AlignRight);
        item->setTextAlignment(2, Qt::AlignRight);
        if (extraColumns) {
            // The values describe the step that ends at this point, so the first row of a contour
            // shows zeros. From (0, 0) to (3, 4) the angle is 53.1301 and the length 5.
            const double angle = previous ? std::atan2(p->y - previous->y, p->x - previous->x) * kRadToDeg : 0.0;
            const double length = previous ? std::hypot(p->x - previous->x, p->y - previous->y) : 0.0;
            item->setText(3, RealText(angle, 4));
            item->setText(4, QString::asprintf("%15.4f", length).trimmed());
        }
        previous = p;
    }
    for (int i = 0; i < list->columnCount(); ++i)
        list->resizeColumnToContents(i);
    const int rows = list->topLevelItemCount();
    const int rowHeight = rows > 0 ? list->sizeHintForRow(0) : 0;
    // Title rows count as rows too. With a header of 24 and rows of 18, three rows need 24 + 54 +
    // 4 = 82, while five would need 118 and are held at 100.
    row->SetHeight(std::min(kVertexListMaxHeight, list->header()->sizeHint().height() + rowHeight * rows + 4));
}

// Takes the radius from the row just committed and rewrites the others from it. A diameter of 25
// gives a radius of 12.5, a circumference of 78.5398 and an area of 490.8739. Text that gives no
// number leaves all the rows as they are. A group of several circles has no diameter row, so
// nothing is done.
void CDialProperties::UpdateCircleRows(int committed)
{
    auto* radius = dynamic_cast<CPropertyEditItem*>(Row(P::Radius));
    auto* diameter = dynamic_cast<CPropertyEditItem*>(Row(P::Diameter));
    if (!radius || !diameter)
        return;
    double r = 0.0;
    if (committed == P::Radius) {
        const std::optional<double> v = radius->GetReal();
        if (!v)
            return;
        r = *v;
    } else {
        const std::optional<double> v = diameter->GetReal();
        if (!v)
            return;
        r = *v / 2.0;
    }
    radius->SetText(RealText(r, 4));
    diameter->SetText(RealText(2 * r, 4));
    if (auto* c = dynamic_cast<CPropertyEditItem*>(Row(P::Circumference)))
        c->SetText(RealText(2 * std::numbers::pi * r, 4));
    if (auto* a = dynamic_cast<CPropertyEditItem*>(Row(P::Area)))
        a->SetText(RealText(std::numbers::pi * r * r, 4));
    m_tree->Relayout();
}

// A region has either a hatch or a flood fill. With no hatch style (-1) the hatch scale and angle
// are locked; with a style the fill colour and transparency are. When the styles vary all four can
// be edited, as the group may hold both. Locked rows are skipped by CollectRows, so what they show
// isn't applied.
void CDialProperties::UpdateRegionRows()
{
    auto* hatch = dynamic_cast<CPropertyComboItem*>(Row(P::HatchStyle));
    if (!hatch || !hatch->Combo())
        return;
    const qlonglong style = hatch->Combo()->currentData().toLongLong();
    const bool varies = style == kVariesValue;
    const auto setReadOnly = [this](int index, bool on) {
        if (CPropertyTreeItem* row = Row(index))
            row->SetReadOnly(on);
    };
    setReadOnly(P::HatchScale, !varies && style == -1);
    setReadOnly(P::HatchAngle, !varies && style == -1);
    setReadOnly(P::FillColor, !varies && style != -1);
    setReadOnly(P::FillTransparency, !varies && style != -1);
    m_tree->Relayout();
}

// Changes only the dialog's working copy; the objects get the style on Apply, through Context.
// Opening the button again goes on from the copy as edited before. With no group shown it returns
// without the message that the dialog is unavailable.
void CDialProperties::OnModifyTextStyle()
{
    CPropertyGroup* group = ShownGroup();
    const PropertyDialogPorts& ports = GetPropertyDialogPorts();
    if (!group || ReportUnavailable(static_cast<bool>(ports.textStyle)))
        return;
    CQVKCurves* curves = m_drawing.GetCurves();
    const CTextStyleTable* list = curves ? curves->GetTextStyleTable() : nullptr;
    if (EditWorkingStyle(m_textStyle, GetTextStyleRef(*group->reference),
                         [&](CTextStyle& style) { return ports.textStyle(this, style, list); })) {
        group->changed.set(P::TextStyleButton);
        m_apply->setEnabled(true);
    }
}

// Unlike the style buttons this works on the reference object itself, not on a copy: its text is
// moved into the editor and taken back when the editor closes.
void CDialProperties::OnModifyText()
{
    CPropertyGroup* group = ShownGroup();
    CTextPictureData* d = group ? GetTextPictureData(*group->reference) : nullptr;
    if (!d)
        return;
    CDialRtfEditor editor(nullptr);
    editor.SetTextHandle(std::move(d->richText));
    // A moved-from object may hold anything, so it is cleared to a known empty state while the
    // editor has the text.
    d->richText.clear();
    editor.exec();
    d->richText = editor.GetTextHandle();
    d->FreeCache();
    // Even a cancelled editor leaves the text to apply.
    group->changed.set(P::ModifyText);
    m_apply->setEnabled(true);
}

// Works like OnModifyTextStyle: the edits stay in the working copy until Apply, and OK without a
// difference marks nothing.
void CDialProperties::OnModifyDimensionStyle()
{
    CPropertyGroup* group = ShownGroup();
    const PropertyDialogPorts& ports = GetPropertyDialogPorts();
    if (!group || ReportUnavailable(static_cast<bool>(ports.dimensionStyle)))
        return;
    if (EditWorkingStyle(m_dimensionStyle, GetDimensionStyle(*group->reference),
                         [&](CDimensionStyle& style) { return ports.dimensionStyle(this, style); })) {
        group->changed.set(P::DimensionStyleButton);
        m_apply->setEnabled(true);
    }
}

// The first use copies the grid of the reference object into the working frame, and later uses go
// on from that frame. OK marks a change even if nothing differs, since the frames aren't compared
// as the styles are.
void CDialProperties::OnToleranceSettings()
{
    CPropertyGroup* group = ShownGroup();
    const PropertyDialogPorts& ports = GetPropertyDialogPorts();
    if (!group || ReportUnavailable(static_cast<bool>(ports.toleranceFrame)))
        return;
    if (!m_toleranceFrame)
        m_toleranceFrame = std::make_unique<CToleranceFrameData>(GetToleranceGrid(*group->reference));
    // The dialog works on a copy: Cancel leaves the working frame untouched.
    CToleranceFrameData edited = *m_toleranceFrame;
    if (!ports.toleranceFrame(this, edited))
        return;
    *m_toleranceFrame = edited;
    group->changed.set(P::ToleranceSettings);
    m_apply->setEnabled(true);
}

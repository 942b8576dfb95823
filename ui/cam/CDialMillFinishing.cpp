// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "cam/parts3d/CStackedParts.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/WaitCursor.h"
#include "ui/cam/CDialMillFinishing.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The numbers must agree with those in the base dialog, whose controls are looked up by them here.
// The names differ in one place: the base's kName is 2461, which is kStlName here, while kName is
// this dialog's own edit.
enum : int {
    kList = 1191,
    kName = 1002,
    kStlName = 2461,
    kApplyMilling = 1142,
    kApplyRounding = 1144,
    kRotations = 2432,
    kRotationsLabel = 2015,
    kRoundingLabel = 2016,
    kStlManagementLabel = 2017,
    kRounding = 2436,
    kYAxis = 1149,
    kTestStl = 2456,
    kStlManagement = 2457,
    kDefaultRange = 1143,
    kStepType = 2455,
    kDeepLimitOn = 2442,
    kDeepLimit = 2438,
    kDistStart = 2429,
    kDistEnd = 2431,
    kApply = 2426,
    kOpen = 2462,
    kFromTop = 1141,
    kShowPart = 1145,
};

constexpr int kSwatch = 16;

// The colour is packed with red in the low byte: 0xFF8040 gives red 64, green 128 and blue 255.
// The frame is drawn one less than the size because a one pixel pen covers width + 1 pixels, here
// 0 to 15.
QIcon Swatch(int colour)
{
    QPixmap p(kSwatch, kSwatch);
    p.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, kSwatch - 1, kSwatch - 1);
    return QIcon(p);
}

}  // namespace

// The base constructor has already built its controls when this body runs, so they are found by
// number and then renamed, hidden or rewired. Given a stack, the base makes none of its own, so
// the caller's stack must outlive the dialog.
CDialMillFinishing::CDialMillFinishing(CStackedParts& stack, QWidget* parent)
    : CDialMillStlPart(kTemplateId, &stack, parent)
{
    setWindowTitle("Lathe type Milling finishing");
    const auto named = [this](auto* w, int id) {
        SetControlId(w, id);
        w->setObjectName(QString("ctl%1").arg(id));
        return w;
    };
    // One part of many: no part is opened here, and the part's name has its own edit.
    Item(kOpen)->hide();
    for (int id : {2463, 2464, 2421})
        Item(id)->hide();
    Item(kStlName)->hide();
    // The form's label is a widget of its own and would stay behind when the field alone is
    // hidden.
    if (auto* label = static_cast<QFormLayout*>(m_partOptions)->labelForField(Item(kStlName)))
        label->hide();
    static_cast<QCheckBox*>(Item(kFromTop))->setText("Mill top side of the Parts");
    static_cast<QCheckBox*>(Item(kShowPart))->setText("Show Parts");

    m_list = named(new QTreeWidget(this), kList);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({"Name", "Z Offset", "Z Angle", "XY Scale", "Z Scale"});
    m_list->setColumnWidth(0, 200);
    for (int c = 1; c < 5; ++c)
        m_list->setColumnWidth(c, 60);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { PartToControls(); });

    auto* form = static_cast<QFormLayout*>(m_partOptions);
    // Counting up from 0 puts the new rows above the base's rows in the order written. They take
    // rows 0 to 5, so the first row of the base ends up at 6.
    int row = 0;
    form->insertRow(row++, new QLabel("Parts list (top first):", this));
    form->insertRow(row++, m_list);
    auto* name = named(new QLineEdit(this), kName);
    name->setReadOnly(true);
    form->insertRow(row++, "Name:", name);
    form->insertRow(row++, named(new QCheckBox("Apply Milling", this), kApplyMilling));
    auto* rotationsLabel = named(new QLabel("Number of virtual rotations:", this), kRotationsLabel);
    form->insertRow(row++, rotationsLabel, named(new CEditInt(this), kRotations));
    form->insertRow(row++, named(new QCheckBox("Apply Rounding", this), kApplyRounding));
    // The labels of the STL options, shown and hidden with them.
    if (auto* l = form->labelForField(Item(kRounding)))
        named(l, kRoundingLabel);
    if (auto* l = form->labelForField(Item(kStlManagement)))
        named(l, kStlManagementLabel);
    connect(static_cast<QCheckBox*>(Item(kApplyMilling)), &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // Save goes through the opener.
    disconnect(static_cast<QPushButton*>(Item(1208)), nullptr, this, nullptr);
    // The disconnect above also drops the base's handler, because that one was connected with this
    // dialog as its receiver. Otherwise one click would save twice, by two different ways. Machine
    // settings are taken from the controls first; part options reach the stack through "Apply to
    // Part" alone.
    connect(static_cast<QPushButton*>(Item(1208)), &QPushButton::clicked, this, [this] {
        ControlsToSettings();
        if (saveStack)
            saveStack();
    });
}

void CDialMillFinishing::OnInitDialog()
{
    // The base already calls PartToControls while the list has no rows, which shows the state
    // without a part. The calls after FillPartsList bring the controls in line with the row it
    // selects.
    CDialMillStlPart::OnInitDialog();
    FillPartsList();
    SettingsToControls();
    UpdateEnabling();
    PartToControls();
}

int CDialMillFinishing::GetSelectedPart() const
{
    // The row number can't serve as the stack position, since the list runs from the top down: of
    // three parts the first row holds position 2. The position is therefore kept in the item's
    // user data.
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    return rows.isEmpty() ? -1 : rows.front()->data(0, Qt::UserRole).toInt();
}

CStackedPartEntry* CDialMillFinishing::SelectedEntry() const
{
    // m_list is null until the constructor makes it. Callers must expect null here, as no row may
    // be selected.
    return m_list ? Stack().GetAt(GetSelectedPart()) : nullptr;
}

void CDialMillFinishing::FillPartsList()
{
    WaitCursorScope busy;
    // The row is remembered, not the part, so a refill keeps the place in the list. With row 4
    // remembered and three rows left, the clamp below selects row 2.
    const int selected = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : 0;
    m_list->clear();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    for (int i = 0; i < Stack().GetSize(); ++i) {
        const CStackedPartEntry* e = Stack().GetAt(i);
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(e->name));
        item->setData(0, Qt::UserRole, i);
        item->setIcon(0, Swatch(e->GetColour()));
        item->setText(1, QString::fromStdString(unit.FormatWithUnit(e->dz_mm, 2, 3)));
        // The entry's angle is in radians: a quarter turn shows as 90.00.
        item->setText(2, QString::asprintf("%.2lf\u00B0", e->angle * 180.0 / std::numbers::pi));
        item->setText(3, QString::asprintf("%.4lf", e->kxy));
        item->setText(4, QString::asprintf("%.4lf", e->kz));
        for (int c = 1; c < 5; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // The top of the stack first.
        m_list->insertTopLevelItem(0, item);
    }
    // Besides having no row to select, an empty list would give the clamp an upper bound of -1,
    // below its lower one, which std::clamp does not allow.
    if (m_list->topLevelItemCount() > 0) {
        QTreeWidgetItem* row = m_list->topLevelItem(std::clamp(selected, 0, m_list->topLevelItemCount() - 1));
        m_list->setCurrentItem(row);
        row->setSelected(true);
        m_list->scrollToItem(row);
    }
    UpdateEnabling();
    PartToControls();
}

void CDialMillFinishing::PartToControls()
{
    const CStackedPartEntry* e = SelectedEntry();
    static_cast<QLineEdit*>(Item(kName))->setText(e ? QString::fromStdString(e->name) : QString());
    static_cast<QCheckBox*>(Item(kApplyMilling))->setChecked(e && e->millingApply);
    static_cast<QCheckBox*>(Item(kApplyRounding))->setChecked(e && e->millingApplyRounding);
    if (e)
        static_cast<CEditInt*>(Item(kRotations))->SetValue(e->millingRotationsNumberTwistRot);
    else
        static_cast<QLineEdit*>(Item(kRotations))->clear();
    EntryToControls(e);
    // This comes last because it reads the boxes just set. The toggled signal can't replace it, as
    // it is not sent when a box keeps its state.
    UpdateEnabling();
}

void CDialMillFinishing::OnApplyToPart()
{
    CStackedPartEntry* e = SelectedEntry();
    if (!e)
        return;
    ControlsToEntry(*e);
    e->millingApply = static_cast<QCheckBox*>(Item(kApplyMilling))->isChecked() ? 1 : 0;
    e->millingApplyRounding = static_cast<QCheckBox*>(Item(kApplyRounding))->isChecked() ? 1 : 0;
    // At least one rotation per section is kept: 3 typed for a part with 8 sections stores 8, and
    // PartToControls then shows the 8.
    e->millingRotationsNumberTwistRot =
        std::max(static_cast<CEditInt*>(Item(kRotations))->GetValue(), e->GetSectionCount());
    PartToControls();
    m_pathsValid = false;
}

void CDialMillFinishing::UpdateEnabling()
{
    // The base enables by whether the stack has parts. The lines below narrow that to a selected
    // part with milling on, so they must run after it.
    CDialMillStlPart::UpdateEnabling();
    if (!m_list)
        return;
    const CStackedPartEntry* e = SelectedEntry();
    const bool s = e != nullptr;
    // The box is read, not the entry, so the options follow a click before it is applied.
    const bool m = s && static_cast<QCheckBox*>(Item(kApplyMilling))->isChecked();
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
    EnableItem(kName, s);
    EnableItem(kApply, s);
    EnableItem(kApplyMilling, s);
    for (int id :
         {kDefaultRange, kStepType, kRotations, kDeepLimitOn, kRounding, kYAxis, kStlManagement, kApplyRounding})
        EnableItem(id, m);
    EnableItem(kDeepLimit, m && checked(kDeepLimitOn));
    EnableItem(kDistStart, m && !checked(kDefaultRange));
    EnableItem(kDistEnd, m && !checked(kDefaultRange));
    const bool twist = e && e->kind == StackedPartKind::TwistRot;
    const bool stl = e && e->kind == StackedPartKind::Stl;
    for (int id : {kRotationsLabel, kRotations, kApplyRounding})
        Item(id)->setVisible(twist);
    // The two label numbers exist only if the form had labels for those fields, hence the test for
    // null.
    for (int id : {kRoundingLabel, kRounding, kYAxis, kTestStl, kStlManagementLabel, kStlManagement})
        if (QWidget* w = Item(id))
            w->setVisible(stl);
}

// Before any Qt header: the path library has a member that Qt's "slots" keyword would replace.
#include "cam/hotwire/CCuttingPath.h"

#include "ui/cam/CuttingPathSettingsDialog.h"

#include "cam/hotwire/CMachineSettings.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
// Id 1643 gives the object name "ctl1643".
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

}  // namespace

// Builds the controls and fills them from the path's current options. The path is held by
// reference and must outlive the dialog; its options are written only in accept().
CuttingPathSettingsDialog::CuttingPathSettingsDialog(CCuttingPath& path, QWidget* parent)
    : CContextDialog(615, parent), m_path(path)
{
    setWindowTitle(tr("Settings"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    // Makes a length field inside a row widget and returns both: the field for reading the value
    // later, the row for the form. A unitId of 0 leaves out the unit label, as for the left and
    // upper distances, whose unit stands beside the right one.
    const auto length = [&](int id, int unitId, double value) {
        auto* edit = Named(new CEditLengthPositive(this), id);
        edit->SetValue(value);
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit);
        if (unitId > 0)
            row->addWidget(Named(new QLabel(unit, this), unitId));
        return std::pair{edit, box};
    };
    // Options hold flags as integers. Any nonzero value shows as checked, and accept() writes back
    // exactly 0 or 1, so a stored 2 would return as 1.
    const auto check = [&](int id, const QString& text, int value) {
        auto* box = Named(new QCheckBox(text, this), id);
        box->setChecked(value != 0);
        return box;
    };

    m_processingTime = Named(new QComboBox(this), 2471);
    // The position in the list is the stored value: Short is 0, Medium 1, Long 2. Reordering the
    // entries would change the meaning of options already set.
    m_processingTime->addItems({tr("Short"), tr("Medium"), tr("Long")});
    m_processingTime->setCurrentIndex(path.Options().processingTime);
    m_connectionsType = Named(new QComboBox(this), 2472);
    // Here too the index is what the option stores, so new entries belong at the end.
    m_connectionsType->addItems({tr("Starting Point"), tr("Upper Corners"), tr("Upper Points")});
    m_connectionsType->setCurrentIndex(path.Options().connectionsType);
    form->addRow(tr("Processing Time: (*)"), m_processingTime);
    form->addRow(tr("Connections type: (*)"), m_connectionsType);
    auto [safe, safeBox] = length(2473, 1643, path.Options().safeDistance);
    m_safe = safe;
    form->addRow(tr("Connections Safe distance: (*)"), safeBox);
    // Shows the engine's working distance, which is kept apart from the typed safeDistance option.
    // The field is read-only and accept() never reads it.
    auto [actual, actualBox] = length(2475, 1300, path.GetWorkingSafeDistance());
    m_safeActual = actual;
    m_safeActual->setReadOnly(true);
    form->addRow(tr("Connections Safe distance (actual):"), actualBox);
    auto [left, leftBox] = length(2474, 0, path.Options().safeLeft);
    auto [up, upBox] = length(2255, 0, path.Options().safeUp);
    auto [right, rightBox] = length(2256, 1299, path.Options().safeRight);
    m_safeLeft = left;
    m_safeUp = up;
    m_safeRight = right;
    form->addRow(tr("Foam Block Safe distance: (*)  Left:"), leftBox);
    form->addRow(tr("Upper:"), upBox);
    form->addRow(tr("Right:"), rightBox);
    // These three flags belong to the same sides as the distances above but are stored separately,
    // so a side can have a distance without the fast move.
    m_fastLeft = check(1144, tr("Left"), path.Options().fastSafeLeft);
    m_fastUp = check(1146, tr("Upper"), path.Options().fastSafeUp);
    m_fastRight = check(1147, tr("Right"), path.Options().fastSafeRight);
    auto* fast = new QWidget(this);
    auto* fastRow = new QHBoxLayout(fast);
    fastRow->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : {m_fastLeft, m_fastUp, m_fastRight})
        fastRow->addWidget(box);
    form->addRow(tr("Fast move around the Foam Block:"), fast);
    m_shorten = check(1141, tr("Shorten connection lines (*)"), path.Options().shortenRoutes);
    m_group = check(1142, tr("Group connection lines"), path.Options().groupRoutes);
    m_connect =
        check(1143, tr("Apply connection lines among parts (less moves to Up side), when saved distance is less than:"),
              path.Options().connectBubbles);
    // The check box takes the label's place in this row, because its text ends where the distance
    // begins. The field stays editable while the box is clear, and its value is saved either way.
    auto [minConnect, minBox] = length(2476, 1301, path.Options().minConnectDistance);
    m_minConnect = minConnect;
    form->addRow(m_shorten);
    form->addRow(m_group);
    form->addRow(m_connect, minBox);
    m_bottomSlice = check(1145, tr("Cut also Bottom Slice"), path.Options().cutBottomSlice);
    m_rightSlice = check(1148, tr("Cut also Right Side Slice"), path.Options().cutRightSlice);
    m_homeIn = check(1730, tr("Apply Starting Path from Home"), path.Options().applyHomeIn);
    m_homeOut = check(1731, tr("Apply Ending Path to Home"), path.Options().applyHomeOut);
    for (QCheckBox* box : {m_bottomSlice, m_rightSlice, m_homeIn, m_homeOut})
        form->addRow(box);
    // Explains the (*) marks in the labels above. The mark is only text; no code reads it.
    form->addRow(new QLabel(tr("(*) - Requires Path recomputing"), this));

    auto* buttons = new QDialogButtonBox(this);
    // The roles matter: AcceptRole makes the button box emit accepted() and RejectRole rejected(),
    // which the connections below turn into accept() and reject().
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName("ctl1");
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("ctl2");
    buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole)->setObjectName("ctl9");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

// Collects the controls into one set of options, gives it to the engine and then closes the
// dialog. Cancel goes to reject() and never gets here.
void CuttingPathSettingsDialog::accept()
{
    // Starts from a copy of the current options, so a member without a control here keeps its
    // value, and the engine receives the whole set in one call.
    CuttingPathOptions o = m_path.Options();
    o.processingTime = m_processingTime->currentIndex();
    o.connectionsType = m_connectionsType->currentIndex();
    o.shortenRoutes = m_shorten->isChecked() ? 1 : 0;
    o.groupRoutes = m_group->isChecked() ? 1 : 0;
    o.connectBubbles = m_connect->isChecked() ? 1 : 0;
    o.fastSafeUp = m_fastUp->isChecked() ? 1 : 0;
    o.fastSafeLeft = m_fastLeft->isChecked() ? 1 : 0;
    o.fastSafeRight = m_fastRight->isChecked() ? 1 : 0;
    o.cutBottomSlice = m_bottomSlice->isChecked() ? 1 : 0;
    o.cutRightSlice = m_rightSlice->isChecked() ? 1 : 0;
    o.applyHomeIn = m_homeIn->isChecked() ? 1 : 0;
    o.applyHomeOut = m_homeOut->isChecked() ? 1 : 0;
    // The five typed lengths go through the same conversion before they are stored. A new length
    // field needs it as well.
    o.safeDistance = PathSettingsLengthFromTyped(m_safe->GetValue());
    o.safeUp = PathSettingsLengthFromTyped(m_safeUp->GetValue());
    o.safeLeft = PathSettingsLengthFromTyped(m_safeLeft->GetValue());
    o.safeRight = PathSettingsLengthFromTyped(m_safeRight->GetValue());
    o.minConnectDistance = PathSettingsLengthFromTyped(m_minConnect->GetValue());
    // Must come before the reset below, which has to find the newly typed safe distance already in
    // the engine.
    m_path.SetOptions(o);
    // The working distance follows the typed one, whatever the read-only field shows.
    m_path.ResetWorkingSafeDistance();
    // Closes with the Accepted result only after the engine holds the new values, so a caller can
    // use them as soon as exec() returns.
    QDialog::accept();
}

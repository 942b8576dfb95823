// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/SimpleCutLogic.h"

#include "ui/cam/CutDialogParts.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

QPushButton* NewCutButton(QWidget* parent, int id, const QString& text)
{
    auto* b = NamedCutControl(new QPushButton(text, parent), id);
    b->setAutoDefault(false);
    return b;
}

CChildCadViewer2* NewCutPreview(QWidget* parent)
{
    auto* preview = new CChildCadViewer2(parent);
    preview->setObjectName("ctl1018");
    preview->showHelpLine = 0;
    preview->showCoordinates = 1;
    preview->setMinimumSize(200, 150);
    return preview;
}

CutWindowColumns LayOutBesidePreview(QWidget* owner, QWidget* preview)
{
    CutWindowColumns columns;
    auto* outer = new QHBoxLayout(owner);
    columns.side = new QVBoxLayout;
    outer->addLayout(columns.side, 0);
    outer->addWidget(preview, 1);
    columns.grid = new QGridLayout;
    columns.side->addLayout(columns.grid);
    return columns;
}

void HiddenVertexNumbers::Hide()
{
    if (m_hidden)
        return;
    COpzioni& options = GetOptions();
    m_saved = options.MOSTRA_INDICE_VERTICI;
    options.MOSTRA_INDICE_VERTICI = 0;
    m_hidden = true;
}

void HiddenVertexNumbers::Show()
{
    if (!m_hidden)
        return;
    GetOptions().MOSTRA_INDICE_VERTICI = m_saved;
    m_hidden = false;
}

void AddCutPathButtons(QWidget* owner, const CutButtonMaker& make, const std::function<QComboBox*()>& newApplicationBox,
                       const std::function<void(QWidget*)>& place, const CutPathMenus& menus,
                       const CutPathCommands& commands, const CutPathButtonLabels& labels)
{
    QObject::connect(make(2258, labels.preview3D), &QPushButton::clicked, owner, commands.preview3D);
    QObject::connect(make(labels.customize3DId, labels.customize3D), &QPushButton::clicked, owner, [owner] {
        PreviewSettingDialog d(owner);
        d.exec();
    });
    // The owner's menus may be made after the buttons.
    const CutPathMenus* m = &menus;
    QObject::connect(make(1920, QObject::tr("Customize GCode or other Cutting Properties...")), &QPushButton::clicked,
                     owner, [m] { m->customizeMenu->popup(QCursor::pos()); });
    place(newApplicationBox());
    QObject::connect(make(1917, QObject::tr("Create the right Gcode and run the sel. application ->")),
                     &QPushButton::clicked, owner, commands.run);
    QObject::connect(make(1918, QObject::tr("Create the right Gcode for the selected application ->")),
                     &QPushButton::clicked, owner, commands.write);
    QObject::connect(make(1919, QObject::tr("Create GCode or other Cutting file formats...")), &QPushButton::clicked,
                     owner, [m] { m->exportMenu->popup(QCursor::pos()); });
}

void AddHelpAndClose(CContextDialog* dialog, QBoxLayout* side)
{
    auto* bottom = new QHBoxLayout;
    side->addLayout(bottom);
    QPushButton* help = NewCutButton(dialog, 9, QObject::tr("&Help"));
    QPushButton* close = NewCutButton(dialog, 2, QObject::tr("&Close"));
    bottom->addWidget(help);
    bottom->addWidget(close);
    side->addStretch(1);
    QObject::connect(help, &QPushButton::clicked, dialog, &CContextDialog::OnHelp);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}

bool TakeCutWindowKey(QKeyEvent* event, CChildCadViewer2* preview, const std::function<void()>& onEscape)
{
    if (event->key() == Qt::Key_Escape) {
        preview->ResetPick();
        if (onEscape)
            onEscape();
        event->accept();
        return true;
    }
    if (event->modifiers() & Qt::AltModifier) {
        event->accept();
        return true;
    }
    return false;
}

CutControlRows::CutControlRows(QWidget* owner, QGridLayout* grid, int titleColumns)
    : m_owner(owner), m_grid(grid), m_titleColumns(titleColumns)
{
}

QLabel* CutControlRows::NewLabel(const QString& text) const
{
    return new QLabel(text, m_owner);
}

void CutControlRows::AddXY(QWidget* title, QWidget* x, QWidget* y, QWidget* suffix)
{
    m_grid->addWidget(title, m_row++, 0, 1, m_titleColumns);
    m_grid->addWidget(NewLabel(QObject::tr("X = ")), m_row, 0);
    m_grid->addWidget(x, m_row, 1);
    m_grid->addWidget(NewLabel(QObject::tr("Y = ")), m_row, 2);
    m_grid->addWidget(y, m_row, 3);
    m_grid->addWidget(suffix, m_row++, 4);
}

void CutControlRows::AddPair(QWidget* left, QWidget* edit, QWidget* unit, int editColumns)
{
    m_grid->addWidget(left, m_row, 0, 1, 2);
    m_grid->addWidget(edit, m_row, 2, 1, editColumns);
    if (unit != nullptr)
        m_grid->addWidget(unit, m_row, 4);
    ++m_row;
}

void CutControlRows::AddWhole(QWidget* widget)
{
    m_grid->addWidget(widget, m_row++, 0, 1, 5);
}

void CutPlacementEdits::AddKerf(CutControlRows& rows, QWidget* owner, const QString& unit)
{
    applyKerf = NamedCutControl(new QCheckBox(QObject::tr("Apply Kerf = "), owner), 1141);
    kerf = NamedCutControl(new CEditLength(owner), 2245);
    rows.AddPair(applyKerf, kerf, NamedCutControl(rows.NewLabel(unit), 1643));
}

void CutPlacementEdits::AddOffset(CutControlRows& rows, QWidget* owner, const QString& unit, int unitId)
{
    offsetX = NamedCutControl(new CEditLength(owner), 2246);
    offsetY = NamedCutControl(new CEditLength(owner), 2247);
    rows.AddXY(rows.NewLabel(QObject::tr("Offset of parts to cut :")), offsetX, offsetY,
               NamedCutControl(rows.NewLabel(unit), unitId));
}

void CutPlacementEdits::AddHome(CutControlRows& rows, QWidget* owner, QWidget* title, const QString& unit, int unitId)
{
    homeX = NamedCutControl(new CEditLength(owner), 2248);
    homeY = NamedCutControl(new CEditLength(owner), 2249);
    rows.AddXY(title, homeX, homeY, NamedCutControl(rows.NewLabel(unit), unitId));
}

void CutPlacementEdits::AddScale(CutControlRows& rows, QWidget* owner)
{
    scale = NamedCutControl(new CEditRealPositive(owner), 2260);
    rows.AddPair(rows.NewLabel(QObject::tr("Scaling Factor = ")), scale);
}

int CutPlacementEdits::KerfApplied() const
{
    return applyKerf->isChecked() ? 1 : 0;
}

double CutPlacementEdits::Kerf() const
{
    return kerf->GetValue();
}

double CutPlacementEdits::Length(const CEditLength* edit)
{
    return edit->GetValue();
}

double CutPlacementEdits::ReadScale() const
{
    const double value = foam_cut::ClampScale(scale->GetValue());
    scale->SetValue(value, 2);
    return value;
}

void CutPlacementEdits::Fill(bool kerfApplied, double kerfValue, double x, double y, double hx, double hy,
                             double scaleValue)
{
    applyKerf->setChecked(kerfApplied);
    kerf->SetValue(kerfValue, -1);
    offsetX->SetValue(x, -1);
    offsetY->SetValue(y, -1);
    ShowHome(hx, hy);
    scale->SetValue(scaleValue, 2);
}

void CutPlacementEdits::ShowHome(double x, double y)
{
    homeX->SetValue(x, -1);
    homeY->SetValue(y, -1);
}

void CutPlacementEdits::EnableKerf()
{
    kerf->setEnabled(applyKerf->isChecked());
}

void SimpleCutControls::Build(QWidget* owner, CutControlRows& rows, QVBoxLayout* side, const CutButtonMaker& button,
                              bool displacements, int homeUnitId)
{
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    placement.AddKerf(rows, owner, unit);
    placement.AddOffset(rows, owner, unit, 1299);
    placement.AddHome(rows, owner, rows.NewLabel(QObject::tr("Home position :")), unit, homeUnitId);
    if (displacements) {
        displacementX = NamedCutControl(new CEditRealPositive(owner), 2265);
        displacementY = NamedCutControl(new CEditRealPositive(owner), 2266);
        rows.AddXY(rows.NewLabel(QObject::tr("Parts displacement factors :")), displacementX, displacementY,
                   rows.NewLabel(QStringLiteral("%")));
    }
    placement.AddScale(rows, owner);
    outerClockwise = NamedCutControl(new QCheckBox(QObject::tr("Externals clockwise"), owner), 1144);
    islandsClockwise = NamedCutControl(new QCheckBox(QObject::tr("Islands clockwise"), owner), 1145);
    optimised = NamedCutControl(new QCheckBox(QObject::tr("Optimized when required"), owner), 1146);
    for (QCheckBox* w : {outerClockwise, islandsClockwise, optimised})
        rows.AddWhole(w);
    blockSize = NamedCutControl(new QLabel(owner), 1196);
    rows.AddWhole(blockSize);
    pathType = NamedCutControl(new QComboBox(owner), 2215);
    rows.AddPair(rows.NewLabel(QObject::tr("Path type:")), pathType, nullptr, 3);
    settings = NamedCutControl(new QPushButton(QObject::tr("<- Settings"), owner), 1009);
    rows.AddWhole(settings);

    create = button(2250, QObject::tr("Create cut Path"));
    editMode = NamedCutControl(new QCheckBox(QObject::tr("Edit Mode"), owner), 1142);
    side->addWidget(editMode);
    applyTo = NamedCutControl(new QComboBox(owner), 2475);
    side->addWidget(applyTo);
    auto* undoRow = new QHBoxLayout;
    side->addLayout(undoRow);
    undo = NewCutButton(owner, 1449, QObject::tr("Undo"));
    redo = NewCutButton(owner, 1026, QObject::tr("Redo"));
    undoRow->addWidget(undo);
    undoRow->addWidget(redo);

    pathType->addItems({QObject::tr("Shorter Path (inline cutting)"),
                        QObject::tr("From Top to Bottom (1 part at a time)"),
                        QObject::tr("Smart Grid. from Top to Bottom")});
    applyTo->addItems({QObject::tr("Apply only to selected part"),
                       QObject::tr("Apply to identical parts with same Blue Point"),
                       QObject::tr("Apply to identical parts")});
}

void SimpleCutControls::Read(SimpleCutValues& v) const
{
    placement.Read(v);
    v.outerClockwise = outerClockwise->isChecked() ? 1 : 0;
    v.islandsClockwise = islandsClockwise->isChecked() ? 1 : 0;
    v.optimisedDirection = optimised->isChecked() ? 1 : 0;
    v.editMode = editMode->isChecked() ? 1 : 0;
    v.pathType = std::max(0, pathType->currentIndex());
    v.applyTo = std::max(0, applyTo->currentIndex());
}

void SimpleCutControls::Fill(const SimpleCutValues& v, int pathTypeShown)
{
    placement.Fill(v);
    outerClockwise->setChecked(v.outerClockwise != 0);
    islandsClockwise->setChecked(v.islandsClockwise != 0);
    optimised->setChecked(v.optimisedDirection != 0);
    editMode->setChecked(v.editMode != 0);
    const QSignalBlocker block(pathType);
    pathType->setCurrentIndex(pathTypeShown);
    applyTo->setCurrentIndex(v.applyTo);
}

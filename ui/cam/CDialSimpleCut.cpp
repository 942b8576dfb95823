// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"

#include "ui/cam/CDialSimpleCut.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CDialGridCut.h"
#include "ui/cam/CuttingPathSettingsDialog.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

CDialSimpleCut::CDialSimpleCut(QWidget* parent)
    : CCutDialogBase(kTemplateId, tr("Simple cut"), parent), m_logic(std::make_unique<CSimpleCutLogic>())
{
    m_logic->ReadSettings(IniFilePath());
    BuildControls();
    BuildCutMenus();
    m_preview->drawing = &m_logic->Preview();
    m_preview->onPicked = [this] { OnMarkerDragged(); };
}

CDialSimpleCut::~CDialSimpleCut() = default;

CCuttingPath* CDialSimpleCut::OutputEngine()
{
    return &m_logic->Engine();
}

std::pair<double, double> CDialSimpleCut::MaterialOrigin() const
{
    return {m_logic->values.offsetX, m_logic->values.offsetY};
}

void CDialSimpleCut::SetSourceDrawing(CCadDrawing* source)
{
    m_logic->SetSource(source);
}

void CDialSimpleCut::BuildControls()
{
    const QString unit = Q(GetUnitOfMeasure().GetUnitAbbrev());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side, 0);
    outer->addWidget(m_preview, 1);
    auto* grid = new QGridLayout;
    side->addLayout(grid);
    int row = 0;
    const auto pair = [&](const QString& title, QWidget* a, QWidget* b, const QString& suffix, int unitId) {
        grid->addWidget(new QLabel(title, this), row++, 0, 1, 4);
        grid->addWidget(new QLabel(tr("X = "), this), row, 0);
        grid->addWidget(a, row, 1);
        grid->addWidget(new QLabel(tr("Y = "), this), row, 2);
        grid->addWidget(b, row, 3);
        grid->addWidget(unitId > 0 ? Named(new QLabel(suffix, this), unitId) : new QLabel(suffix, this), row++, 4);
    };
    m_applyKerf = Named(new QCheckBox(tr("Apply Kerf = "), this), 1141);
    m_kerf = Named(new CEditLength(this), 2245);
    grid->addWidget(m_applyKerf, row, 0, 1, 2);
    grid->addWidget(m_kerf, row, 2, 1, 2);
    grid->addWidget(Named(new QLabel(unit, this), 1643), row++, 4);
    m_offsetX = Named(new CEditLength(this), 2246);
    m_offsetY = Named(new CEditLength(this), 2247);
    pair(tr("Offset of parts to cut :"), m_offsetX, m_offsetY, unit, 1299);
    m_homeX = Named(new CEditLength(this), 2248);
    m_homeY = Named(new CEditLength(this), 2249);
    pair(tr("Home position :"), m_homeX, m_homeY, unit, 1300);
    m_displacementX = Named(new CEditRealPositive(this), 2265);
    m_displacementY = Named(new CEditRealPositive(this), 2266);
    pair(tr("Parts displacement factors :"), m_displacementX, m_displacementY, QStringLiteral("%"), 0);
    m_scale = Named(new CEditRealPositive(this), 2260);
    grid->addWidget(new QLabel(tr("Scaling Factor = "), this), row, 0, 1, 2);
    grid->addWidget(m_scale, row++, 2, 1, 2);
    m_outerClockwise = Named(new QCheckBox(tr("Externals clockwise"), this), 1144);
    m_islandsClockwise = Named(new QCheckBox(tr("Islands clockwise"), this), 1145);
    m_optimised = Named(new QCheckBox(tr("Optimized when required"), this), 1146);
    for (QWidget* w : {static_cast<QWidget*>(m_outerClockwise), static_cast<QWidget*>(m_islandsClockwise),
                       static_cast<QWidget*>(m_optimised)})
        grid->addWidget(w, row++, 0, 1, 5);
    m_blockSize = Named(new QLabel(this), 1196);
    grid->addWidget(m_blockSize, row++, 0, 1, 5);
    grid->addWidget(new QLabel(tr("Path type:"), this), row, 0, 1, 2);
    m_pathType = Named(new QComboBox(this), 2215);
    grid->addWidget(m_pathType, row++, 2, 1, 3);
    auto* settings = Named(new QPushButton(tr("<- Settings"), this), 1009);
    grid->addWidget(settings, row++, 0, 1, 5);

    const auto button = [&](int id, const QString& text) {
        QPushButton* b = NewButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    connect(button(2250, tr("Create cut Path")), &QPushButton::clicked, this, &CDialSimpleCut::OnCreatePath);
    m_editMode = Named(new QCheckBox(tr("Edit Mode"), this), 1142);
    side->addWidget(m_editMode);
    m_applyTo = Named(new QComboBox(this), 2475);
    side->addWidget(m_applyTo);
    auto* undoRow = new QHBoxLayout;
    side->addLayout(undoRow);
    auto* undo = Named(new QPushButton(tr("Undo"), this), 1449);
    auto* redo = Named(new QPushButton(tr("Redo"), this), 1026);
    for (QPushButton* b : {undo, redo}) {
        b->setAutoDefault(false);
        undoRow->addWidget(b);
    }
    connect(undo, &QPushButton::clicked, this, &CDialSimpleCut::OnUndo);
    connect(redo, &QPushButton::clicked, this, &CDialSimpleCut::OnRedo);
    AddPathButtons(button, [side](QWidget* box) { side->addWidget(box); });
    auto* gridCut = button(2264, tr("Create a Grid cut of multiple instances of this"));
    auto* picture = button(2476, tr("Export Picture to .VK1"));
    auto* fit = button(2263, tr("Fit To Screen Picture"));
    auto* bottom = new QHBoxLayout;
    side->addLayout(bottom);
    auto* help = Named(new QPushButton(tr("&Help"), this), 9);
    auto* close = Named(new QPushButton(tr("&Close"), this), 2);
    for (QPushButton* b : {help, close}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    side->addStretch(1);

    m_pathType->addItems({tr("Shorter Path (inline cutting)"), tr("From Top to Bottom (1 part at a time)"),
                          tr("Smart Grid. from Top to Bottom")});
    m_applyTo->addItems({tr("Apply only to selected part"), tr("Apply to identical parts with same Blue Point"),
                         tr("Apply to identical parts")});

    connect(m_applyKerf, &QCheckBox::clicked, this, &CDialSimpleCut::UpdateControls);
    connect(m_pathType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(m_editMode, &QCheckBox::clicked, this, &CDialSimpleCut::OnEditMode);
    connect(settings, &QPushButton::clicked, this, &CDialSimpleCut::OnSettings);
    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(gridCut, &QPushButton::clicked, this, &CDialSimpleCut::OnGridCut);
    // The picture export of the engine arrives with its own work.
    connect(picture, &QPushButton::clicked, this, [] {
        GetReporter().ShowMessage(0, "Export Picture to .VK1 is not available yet", MessageType::Information);
    });
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    connect(close, &QPushButton::clicked, this, &CDialSimpleCut::reject);
}

void CDialSimpleCut::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    PlaceOnWorkArea();
    FillControls();
    m_logic->Engine().ReadSettings(IniFilePath(), CCuttingPath::kSimpleCutSection);
    m_logic->RebuildPreview();
    m_blockSize->setText(Q(m_logic->BlockSizeText()));
    m_preview->Redraw();
    m_preview->ZoomExtents();
    FillControls();
    UpdateControls();
}

void CDialSimpleCut::ReadControls()
{
    SimpleCutValues& v = m_logic->values;
    v.applyKerf = m_applyKerf->isChecked() ? 1 : 0;
    v.kerf = m_kerf->GetValue();
    v.offsetX = m_offsetX->GetValue();
    v.offsetY = m_offsetY->GetValue();
    v.homeX = m_homeX->GetValue();
    v.homeY = m_homeY->GetValue();
    v.displacementX = m_displacementX->GetValue() * 0.01;
    v.displacementY = m_displacementY->GetValue() * 0.01;
    v.scale = CSimpleCutLogic::ClampScale(m_scale->GetValue());
    m_scale->SetValue(v.scale, 2);
    v.outerClockwise = m_outerClockwise->isChecked() ? 1 : 0;
    v.islandsClockwise = m_islandsClockwise->isChecked() ? 1 : 0;
    v.optimisedDirection = m_optimised->isChecked() ? 1 : 0;
    v.editMode = m_editMode->isChecked() ? 1 : 0;
    v.pathType = std::max(0, m_pathType->currentIndex());
    v.applyTo = std::max(0, m_applyTo->currentIndex());
    v.application = ApplicationBox()->currentIndex();
    m_logic->SetPathType(v.pathType);
    m_logic->WriteSettings(IniFilePath());
}

void CDialSimpleCut::FillControls()
{
    const SimpleCutValues& v = m_logic->values;
    m_applyKerf->setChecked(v.applyKerf != 0);
    m_kerf->SetValue(v.kerf, -1);
    m_offsetX->SetValue(v.offsetX, -1);
    m_offsetY->SetValue(v.offsetY, -1);
    m_homeX->SetValue(v.homeX, -1);
    m_homeY->SetValue(v.homeY, -1);
    m_displacementX->SetValue(v.displacementX * 100.0, 2);
    m_displacementY->SetValue(v.displacementY * 100.0, 2);
    m_scale->SetValue(v.scale, 2);
    m_outerClockwise->setChecked(v.outerClockwise != 0);
    m_islandsClockwise->setChecked(v.islandsClockwise != 0);
    m_optimised->setChecked(v.optimisedDirection != 0);
    m_editMode->setChecked(v.editMode != 0);
    const QSignalBlocker block(m_pathType);
    m_pathType->setCurrentIndex(m_logic->Engine().GetMode());
    m_applyTo->setCurrentIndex(v.applyTo);
    ApplicationBox()->setCurrentIndex(v.application);
}

void CDialSimpleCut::UpdateControls()
{
    const bool pathType = m_pathType->currentIndex() > 0;
    EnableItem(1009, true);
    ShowItem(1009, pathType);
    ShowItem(2475, m_editMode->isChecked() && m_logic->Engine().HasDuplicates());
    m_kerf->setEnabled(m_applyKerf->isChecked());
    const bool hasPath = m_logic->HasPath();
    for (int id : {2258, 1917, 1918, 2264, 1919, 1142})
        EnableItem(id, hasPath);
    EnableItem(1449, m_logic->Engine().CanUndo());
    EnableItem(1026, m_logic->Engine().CanRedo());
}

void CDialSimpleCut::ShowPreview(bool fit)
{
    m_blockSize->setText(Q(m_logic->BlockSizeText()));
    m_preview->Redraw();
    if (fit)
        m_preview->ZoomExtents();
}

void CDialSimpleCut::RefreshHome()
{
    m_homeX->SetValue(m_logic->values.homeX, -1);
    m_homeY->SetValue(m_logic->values.homeY, -1);
}

void CDialSimpleCut::OnCreatePath()
{
    WaitCursor wait;
    ReadControls();
    m_logic->CreateCutPath(IniFilePath());
    ShowPreview(true);
    if (m_pathType->currentIndex() != m_logic->values.pathType)
        FillControls();
    UpdateControls();
}

void CDialSimpleCut::OnEditMode()
{
    ReadControls();
    m_preview->pointMoveMode = m_logic->values.editMode;
    m_logic->RefreshPreview();
    ShowPreview(false);
    UpdateControls();
}

void CDialSimpleCut::OnMarkerDragged()
{
    ReadControls();
    {
        WaitCursor wait;
        m_logic->MoveMarker(m_preview->pickedId, m_preview->pickedFrom, m_preview->pickedTo);
    }
    RefreshHome();
    m_preview->ResetPick();
    ShowPreview(false);
    UpdateControls();
}

void CDialSimpleCut::OnUndo()
{
    if (m_logic->Undo()) {
        RefreshHome();
        ShowPreview(false);
    }
    UpdateControls();
}

void CDialSimpleCut::OnRedo()
{
    if (m_logic->Redo()) {
        RefreshHome();
        ShowPreview(false);
    }
    UpdateControls();
}

void CDialSimpleCut::OnSettings()
{
    ReadControls();
    CCuttingPath& e = m_logic->Engine();
    e.SetEditSettingsHost([this](CCuttingPath& path) {
        CuttingPathSettingsDialog d(path, this);
        return d.exec() == QDialog::Accepted;
    });
    if (!e.EditSettings())
        return;
    if (m_logic->StoreSettingsAndRebuild(IniFilePath()))
        ShowPreview(false);
    UpdateControls();
}

void CDialSimpleCut::OnGridCut()
{
    ReadControls();
    const SimpleCutValues& v = m_logic->values;
    CDialGridCut grid(this);
    grid.Logic().FillFromCut(m_logic->Parts(), m_logic->Engine(), v.applyKerf ? v.kerf : 0.0);
    grid.exec();
}

void CDialSimpleCut::reject()
{
    if (m_logic->Engine().IsEdited() &&
        !GetReporter().AskYesNo(cut_dialog_msg::kCloseEdited, cut_dialog_msg::kCloseEditedText))
        return;
    CCutDialogBase::reject();
}

void CDialSimpleCut::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape ends a drag in the preview, never the dialog.
        m_preview->ResetPick();
        OnEditMode();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        event->accept();
        return;
    }
    CCutDialogBase::keyPressEvent(event);
}

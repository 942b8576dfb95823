// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/FoamWizard.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/OutsidePrograms.h"

#include "ui/cam/CutDialogCommands.h"
#include "ui/cam/CWizardFoamCuttingPage3.h"
#include "ui/cam/CDialGridCut.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutPathMenus.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/cam/CuttingPathSettingsDialog.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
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

namespace {

// Shows and enables a control of the page by its number.
void Enable(QWidget& page, int id, bool on)
{
    if (auto* w = page.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)))
        w->setEnabled(on);
}

void Show(QWidget& page, int id, bool on)
{
    if (auto* w = page.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)))
        w->setVisible(on);
}

}  // namespace

CWizardFoamCuttingPage3::CWizardFoamCuttingPage3(CFoamWizard& data, const IniFilePath& store, WizardButtons setButtons)
    : CContextPropertyPage(kTemplateId, tr("Advanced Cutting Wizard: cutting path creation")), m_data(data),
      m_store(store), m_setButtons(std::move(setButtons))
{
    Paths().ReadSettings(m_store);
    m_preview = NewCutPreview(this);
    m_preview->drawing = &Paths().Preview();
    m_preview->onPicked = [this] { OnMarkerMoved(); };
    BuildControls();

    CutPathMenuHooks hooks;
    hooks.engine = [this] { return Paths().Engine(); };
    hooks.beforeGCode4 = [this] {
        ReadControls();
        if (CCuttingPath* e = Paths().Engine()) {
            e->SetMaterialOrigin(Paths().values.offsetX, Paths().values.offsetY);
        }
    };
    hooks.exported = [this] { Paths().MarkExported(); };
    hooks.advancedSettings = [this] {
        CDialAdvancedPathSettings d(this);
        d.m_settings = Paths().advanced;
        d.m_defaultsMode = false;
        if (d.exec() == QDialog::Accepted) {
            Paths().advanced = d.m_settings;
            Paths().ApplyAdvancedSettings();
        }
    };
    m_menus = NewCutPathMenus(this, std::move(hooks));
}

CWizardFoamCuttingPage3::~CWizardFoamCuttingPage3()
{
    m_preview->drawing = nullptr;
}

CFoamWizardPaths& CWizardFoamCuttingPage3::Paths()
{
    return m_data.paths;
}

void CWizardFoamCuttingPage3::BuildControls()
{
    const CutWindowColumns columns = LayOutBesidePreview(this, m_preview);
    QVBoxLayout* side = columns.side;
    CutControlRows rows(this, columns.grid, 4);
    m_block = NamedCutControl(new QComboBox(this), 1161);
    rows.AddPair(rows.NewLabel(tr("Foam Block #")), m_block);
    const auto button = [this, side](int id, const QString& text) {
        QPushButton* b = NewCutButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    SimpleCutControls& c = m_controls;
    c.Build(this, rows, side, button, false, 1301);
    CutPathCommands commands;
    commands.preview3D = [this] {
        ReadControls();
        if (CCuttingPath* e = Paths().Engine())
            e->RunCutPreview(Paths().values.offsetX, Paths().values.offsetY, m_data.blockWidth, m_data.blockHeight);
    };
    commands.run = [this] { OnRunApplication(); };
    commands.write = [this] { OnWriteApplicationFile(); };
    const auto applicationBox = [this] {
        m_application = NamedCutControl(new QComboBox(this), 1916);
        FillApplicationBox(*m_application);
        return m_application;
    };
    AddCutPathButtons(
        this, button, applicationBox, [side](QWidget* box) { side->addWidget(box); }, m_menus, commands);
    auto* gridCut = button(2264, tr("Create a Grid cut of multiple instances of this"));
    auto* fit = button(2263, tr("Fit To Screen Picture"));
    auto* picture = button(2476, tr("Export Picture to .VK1"));
    side->addStretch(1);

    connect(c.create, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnCreateCutPath);
    connect(m_block, &QComboBox::currentIndexChanged, this, [this] { OnSelectBlock(); });
    connect(c.placement.applyKerf, &QCheckBox::clicked, this, &CWizardFoamCuttingPage3::UpdateControls);
    connect(c.pathType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(c.editMode, &QCheckBox::clicked, this, &CWizardFoamCuttingPage3::OnEditMode);
    connect(c.undo, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnUndo);
    connect(c.redo, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnRedo);
    connect(c.settings, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnSettings);
    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(gridCut, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnGridCut);
    connect(picture, &QPushButton::clicked, this, [this] {
        CCuttingPath* e = Paths().Engine();
        CCadDrawing* block = Paths().Block();
        if (e != nullptr && block != nullptr && block->GetCurves() != nullptr)
            e->ExportPicture(*block->GetCurves());
    });
}

void CWizardFoamCuttingPage3::OnGridCut()
{
    // The regions of the block on show, where the page shows them, with its path.
    ReadControls();
    CCuttingPath* e = Paths().Engine();
    CCadDrawing* block = Paths().Block();
    if (e == nullptr || block == nullptr || block->GetCurves() == nullptr)
        return;
    const SimpleCutValues& v = Paths().values;
    CDialGridCut grid(this);
    grid.Logic().FillFromBlock(*block->GetCurves(), v.offsetX, v.offsetY, *e, v.applyKerf ? v.kerf : 0.0);
    grid.exec();
}

void CWizardFoamCuttingPage3::OnInitDialog()
{
    CContextPropertyPage::OnInitDialog();
    Paths().BuildPreview();
    m_preview->Redraw();
    m_preview->ZoomExtents();
    ShowValues();
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnSetActive()
{
    m_setButtons(true, false, true);
    const CFoamWizard& data = m_data;
    // Engines are made anew only for a new nesting: the paths of the blocks
    // shown before stay while the user goes back and forth.
    if (data.nested && Paths().CreateEngines(data.blocks, data.nestingSerial, m_store)) {
        const QSignalBlocker block(m_block);
        m_block->clear();
        for (int i = 0; i < Paths().EngineCount(); ++i)
            m_block->addItem(QString::number(i + 1));
        m_block->setCurrentIndex(Paths().Current());
        ShowPreview(true);
    }
    m_vertexNumbers.Hide();
    Paths().ApplyAdvancedSettings();
    ShowValues();
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnKillActive()
{
    m_vertexNumbers.Show();
    m_preview->InvalidateCache();
}

void CWizardFoamCuttingPage3::OnSelectBlock()
{
    ReadControls();
    Paths().Select(m_block->currentIndex());
    ShowValues();
    ShowPreview(true);
    UpdateControls();
}

void CWizardFoamCuttingPage3::ReadControls()
{
    SimpleCutValues& v = Paths().values;
    m_controls.Read(v);
    v.application = m_application->currentIndex();
    Paths().SetPathType(v.pathType);
}

void CWizardFoamCuttingPage3::ShowValues()
{
    SimpleCutValues& v = Paths().values;
    if (const CCuttingPath* e = Paths().Engine())
        v.pathType = e->GetMode();
    m_controls.Fill(v, v.pathType);
    m_application->setCurrentIndex(v.application);
}

void CWizardFoamCuttingPage3::UpdateControls()
{
    CCuttingPath* e = Paths().Engine();
    const bool pathType = m_controls.pathType->currentIndex() > 0;
    Show(*this, 1009, pathType);
    Show(*this, 2475, m_controls.editMode->isChecked() && e != nullptr && e->HasDuplicates());
    m_controls.placement.EnableKerf();
    const bool hasPath = Paths().HasPath();
    for (int id : {2258, 1917, 1918, 2264, 1919})
        Enable(*this, id, hasPath);
    Enable(*this, 1449, e != nullptr && e->CanUndo());
    Enable(*this, 1026, e != nullptr && e->CanRedo());
}

void CWizardFoamCuttingPage3::ShowPreview(bool fit)
{
    m_controls.blockSize->setText(QString::fromStdString(Paths().BlockSizeText()));
    m_preview->Redraw();
    if (fit)
        m_preview->ZoomExtents();
}

void CWizardFoamCuttingPage3::ShowHomePoint()
{
    m_controls.placement.ShowHome(Paths().values.homeX, Paths().values.homeY);
}

void CWizardFoamCuttingPage3::OnCreateCutPath()
{
    if (Paths().Engine() == nullptr)
        return;
    WaitCursorScope wait;
    ReadControls();
    const CFoamWizard& data = m_data;
    Paths().CreateCutPath(data.blockWidth, data.blockHeight, m_store);
    ShowPreview(true);
    if (m_controls.pathType->currentIndex() != Paths().values.pathType)
        ShowValues();
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnEditMode()
{
    ReadControls();
    m_preview->pointMoveMode = Paths().values.editMode;
    Paths().RefreshPreview();
    ShowPreview(false);
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnMarkerMoved()
{
    if (Paths().Engine() == nullptr)
        return;
    ReadControls();
    {
        WaitCursorScope wait;
        Paths().MoveMarker(m_preview->pickedId, m_preview->pickedFrom, m_preview->pickedTo);
    }
    ShowHomePoint();
    m_preview->ResetPick();
    ShowPreview(false);
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnUndo()
{
    if (Paths().Undo()) {
        ShowHomePoint();
        ShowPreview(false);
    }
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnRedo()
{
    if (Paths().Redo()) {
        ShowHomePoint();
        ShowPreview(false);
    }
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnSettings()
{
    CCuttingPath* e = Paths().Engine();
    if (e == nullptr)
        return;
    ReadControls();
    Paths().WriteSettings(m_store);
    e->SetEditSettingsHost([this](CCuttingPath& path) {
        CuttingPathSettingsDialog d(path, this);
        return d.exec() == QDialog::Accepted;
    });
    if (!e->EditSettings())
        return;
    if (Paths().StoreSettingsAndRebuild(m_store))
        ShowPreview(false);
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnWriteApplicationFile()
{
    if (Paths().Engine() == nullptr)
        return;
    ReadControls();
    if (Paths().values.application < 0) {
        Paths().WriteApplicationFile({}, m_store);
        return;
    }
    const std::filesystem::path file = ChooseControllerFile(chooseSaveFile);
    if (file.empty())
        return;
    WaitCursorScope wait;
    Paths().WriteApplicationFile(file, m_store);
}

void CWizardFoamCuttingPage3::OnRunApplication()
{
    CCuttingPath* e = Paths().Engine();
    if (e == nullptr)
        return;
    ReadControls();
    e->SetMaterialSize(-1.0, -1.0);
    const int application = Paths().values.application;
    const std::filesystem::path file = application >= 0 ? Paths().ApplicationTempFile() : std::filesystem::path();
    if (!Paths().WriteApplicationFile(file, m_store))
        return;
    if (runApplication)
        runApplication(file, application);
    else
        foam_cut::RunApplicationController(file, application);
}

void CWizardFoamCuttingPage3::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a drag in the preview, never the wizard.
    if (!TakeCutWindowKey(event, m_preview, [this] { OnEditMode(); }))
        CContextPropertyPage::keyPressEvent(event);
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/FoamWizard.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/OutsidePrograms.h"

#include "ui/cam/CWizardFoamCuttingPage3.h"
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

template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    CContextDialog::SetControlId(widget, id);
    return widget;
}

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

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
    m_preview = new CChildCadViewer2(this);
    m_preview->setObjectName("ctl1018");
    m_preview->showHelpLine = 0;
    m_preview->showCoordinates = 1;
    m_preview->setMinimumSize(200, 150);
    m_preview->drawing = &Paths().Preview();
    m_preview->onPicked = [this] { OnMarkerMoved(); };
    BuildControls();

    m_exportMenu = new QMenu(tr("Export"), this);
    m_exportMenu->setObjectName("menu562Export");
    m_customizeMenu = new QMenu(tr("Customize"), this);
    m_customizeMenu->setObjectName("menu562Customize");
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
    BuildCutPathMenus(this, m_exportMenu, m_customizeMenu, std::move(hooks));
}

CWizardFoamCuttingPage3::~CWizardFoamCuttingPage3()
{
    m_preview->drawing = nullptr;
    if (m_active)
        GetOptions().MOSTRA_INDICE_VERTICI = m_savedVertexIndexes;
}

CFoamWizardPaths& CWizardFoamCuttingPage3::Paths()
{
    return m_data.paths;
}

void CWizardFoamCuttingPage3::BuildControls()
{
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side, 0);
    outer->addWidget(m_preview, 1);
    auto* grid = new QGridLayout;
    side->addLayout(grid);
    int row = 0;
    grid->addWidget(new QLabel(tr("Foam Block #"), this), row, 0, 1, 2);
    m_block = Named(new QComboBox(this), 1161);
    grid->addWidget(m_block, row++, 2, 1, 2);
    const auto pair = [&](const QString& title, QWidget* a, QWidget* b, int unitId) {
        grid->addWidget(new QLabel(title, this), row++, 0, 1, 4);
        grid->addWidget(new QLabel(tr("X = "), this), row, 0);
        grid->addWidget(a, row, 1);
        grid->addWidget(new QLabel(tr("Y = "), this), row, 2);
        grid->addWidget(b, row, 3);
        grid->addWidget(Named(new QLabel(unit, this), unitId), row++, 4);
    };
    m_applyKerf = Named(new QCheckBox(tr("Apply Kerf = "), this), 1141);
    m_kerf = Named(new CEditLength(this), 2245);
    grid->addWidget(m_applyKerf, row, 0, 1, 2);
    grid->addWidget(m_kerf, row, 2, 1, 2);
    grid->addWidget(Named(new QLabel(unit, this), 1643), row++, 4);
    m_offsetX = Named(new CEditLength(this), 2246);
    m_offsetY = Named(new CEditLength(this), 2247);
    pair(tr("Offset of parts to cut :"), m_offsetX, m_offsetY, 1299);
    m_homeX = Named(new CEditLength(this), 2248);
    m_homeY = Named(new CEditLength(this), 2249);
    pair(tr("Home position :"), m_homeX, m_homeY, 1301);
    m_scale = Named(new CEditRealPositive(this), 2260);
    grid->addWidget(new QLabel(tr("Scaling Factor = "), this), row, 0, 1, 2);
    grid->addWidget(m_scale, row++, 2, 1, 2);
    m_outerClockwise = Named(new QCheckBox(tr("Externals clockwise"), this), 1144);
    m_islandsClockwise = Named(new QCheckBox(tr("Islands clockwise"), this), 1145);
    m_optimised = Named(new QCheckBox(tr("Optimized when required"), this), 1146);
    for (QCheckBox* w : {m_outerClockwise, m_islandsClockwise, m_optimised})
        grid->addWidget(w, row++, 0, 1, 5);
    m_blockSize = Named(new QLabel(this), 1196);
    grid->addWidget(m_blockSize, row++, 0, 1, 5);
    grid->addWidget(new QLabel(tr("Path type:"), this), row, 0, 1, 2);
    m_pathType = Named(new QComboBox(this), 2215);
    grid->addWidget(m_pathType, row++, 2, 1, 3);
    auto* settings = Named(new QPushButton(tr("<- Settings"), this), 1009);
    grid->addWidget(settings, row++, 0, 1, 5);

    const auto button = [&](int id, const QString& text) {
        auto* b = Named(new QPushButton(text, this), id);
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    connect(button(2250, tr("Create cut Path")), &QPushButton::clicked, this,
            &CWizardFoamCuttingPage3::OnCreateCutPath);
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
    auto* preview3d = button(2258, tr("3D Preview of the cutting"));
    auto* customize3d = button(2259, tr("<- Customize 3D Preview"));
    auto* customize = button(1920, tr("Customize GCode or other Cutting Properties..."));
    m_application = Named(new QComboBox(this), 1916);
    side->addWidget(m_application);
    auto* run = button(1917, tr("Create the right Gcode and run the sel. application ->"));
    auto* write = button(1918, tr("Create the right Gcode for the selected application ->"));
    auto* exports = button(1919, tr("Create GCode or other Cutting file formats..."));
    auto* gridCut = button(2264, tr("Create a Grid cut of multiple instances of this"));
    auto* fit = button(2263, tr("Fit To Screen Picture"));
    auto* picture = button(2476, tr("Export Picture to .VK1"));
    side->addStretch(1);

    m_pathType->addItems({tr("Shorter Path (inline cutting)"), tr("From Top to Bottom (1 part at a time)"),
                          tr("Smart Grid. from Top to Bottom")});
    m_application->addItems({tr("kestrune Foam"), tr("kestrune Foam LE"), tr("PlanetCNC")});
    m_applyTo->addItems({tr("Apply only to selected part"), tr("Apply to identical parts with same Blue Point"),
                         tr("Apply to identical parts")});

    connect(m_block, &QComboBox::currentIndexChanged, this, [this] { OnSelectBlock(); });
    connect(m_applyKerf, &QCheckBox::clicked, this, &CWizardFoamCuttingPage3::UpdateControls);
    connect(m_pathType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(m_editMode, &QCheckBox::clicked, this, &CWizardFoamCuttingPage3::OnEditMode);
    connect(undo, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnUndo);
    connect(redo, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnRedo);
    connect(settings, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnSettings);
    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(preview3d, &QPushButton::clicked, this, [this] {
        ReadControls();
        if (CCuttingPath* e = Paths().Engine())
            e->RunCutPreview(Paths().values.offsetX, Paths().values.offsetY, m_data.blockWidth, m_data.blockHeight);
    });
    connect(customize3d, &QPushButton::clicked, this, [this] {
        PreviewSettingDialog d(this);
        d.exec();
    });
    connect(customize, &QPushButton::clicked, this, [this] { m_customizeMenu->popup(QCursor::pos()); });
    connect(exports, &QPushButton::clicked, this, [this] { m_exportMenu->popup(QCursor::pos()); });
    connect(run, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnRunApplication);
    connect(write, &QPushButton::clicked, this, &CWizardFoamCuttingPage3::OnWriteApplicationFile);
    // The grid cut dialog arrives with its own work.
    connect(gridCut, &QPushButton::clicked, this,
            [] { GetReporter().ShowMessage(0, "The grid cut is not available yet", MessageType::Information); });
    connect(picture, &QPushButton::clicked, this, [this] {
        CCuttingPath* e = Paths().Engine();
        CCadDrawing* block = Paths().Block();
        if (e != nullptr && block != nullptr && block->GetCurves() != nullptr)
            e->ExportPicture(*block->GetCurves());
    });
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
    if (!m_active) {
        COpzioni& options = GetOptions();
        m_savedVertexIndexes = options.MOSTRA_INDICE_VERTICI;
        options.MOSTRA_INDICE_VERTICI = 0;
        m_active = true;
    }
    Paths().ApplyAdvancedSettings();
    ShowValues();
    UpdateControls();
}

void CWizardFoamCuttingPage3::OnKillActive()
{
    if (m_active)
        GetOptions().MOSTRA_INDICE_VERTICI = m_savedVertexIndexes;
    m_active = false;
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
    v.applyKerf = m_applyKerf->isChecked() ? 1 : 0;
    v.kerf = m_kerf->GetValue();
    v.offsetX = m_offsetX->GetValue();
    v.offsetY = m_offsetY->GetValue();
    v.homeX = m_homeX->GetValue();
    v.homeY = m_homeY->GetValue();
    v.scale = CSimpleCutLogic::ClampScale(m_scale->GetValue());
    m_scale->SetValue(v.scale, 2);
    v.outerClockwise = m_outerClockwise->isChecked() ? 1 : 0;
    v.islandsClockwise = m_islandsClockwise->isChecked() ? 1 : 0;
    v.optimisedDirection = m_optimised->isChecked() ? 1 : 0;
    v.editMode = m_editMode->isChecked() ? 1 : 0;
    v.pathType = std::max(0, m_pathType->currentIndex());
    v.applyTo = std::max(0, m_applyTo->currentIndex());
    v.application = m_application->currentIndex();
    Paths().SetPathType(v.pathType);
}

void CWizardFoamCuttingPage3::ShowValues()
{
    SimpleCutValues& v = Paths().values;
    if (const CCuttingPath* e = Paths().Engine())
        v.pathType = e->GetMode();
    m_applyKerf->setChecked(v.applyKerf != 0);
    m_kerf->SetValue(v.kerf, -1);
    m_offsetX->SetValue(v.offsetX, -1);
    m_offsetY->SetValue(v.offsetY, -1);
    m_homeX->SetValue(v.homeX, -1);
    m_homeY->SetValue(v.homeY, -1);
    m_scale->SetValue(v.scale, 2);
    m_outerClockwise->setChecked(v.outerClockwise != 0);
    m_islandsClockwise->setChecked(v.islandsClockwise != 0);
    m_optimised->setChecked(v.optimisedDirection != 0);
    m_editMode->setChecked(v.editMode != 0);
    const QSignalBlocker block(m_pathType);
    m_pathType->setCurrentIndex(v.pathType);
    m_applyTo->setCurrentIndex(v.applyTo);
    m_application->setCurrentIndex(v.application);
}

void CWizardFoamCuttingPage3::UpdateControls()
{
    CCuttingPath* e = Paths().Engine();
    const bool pathType = m_pathType->currentIndex() > 0;
    Show(*this, 1009, pathType);
    Show(*this, 2475, m_editMode->isChecked() && e != nullptr && e->HasDuplicates());
    m_kerf->setEnabled(m_applyKerf->isChecked());
    const bool hasPath = Paths().HasPath();
    for (int id : {2258, 1917, 1918, 2264, 1919})
        Enable(*this, id, hasPath);
    Enable(*this, 1449, e != nullptr && e->CanUndo());
    Enable(*this, 1026, e != nullptr && e->CanRedo());
}

void CWizardFoamCuttingPage3::ShowPreview(bool fit)
{
    m_blockSize->setText(QString::fromStdString(Paths().BlockSizeText()));
    m_preview->Redraw();
    if (fit)
        m_preview->ZoomExtents();
}

void CWizardFoamCuttingPage3::ShowHomePoint()
{
    m_homeX->SetValue(Paths().values.homeX, -1);
    m_homeY->SetValue(Paths().values.homeY, -1);
}

void CWizardFoamCuttingPage3::OnCreateCutPath()
{
    if (Paths().Engine() == nullptr)
        return;
    WaitCursor wait;
    ReadControls();
    const CFoamWizard& data = m_data;
    Paths().CreateCutPath(data.blockWidth, data.blockHeight, m_store);
    ShowPreview(true);
    if (m_pathType->currentIndex() != Paths().values.pathType)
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
        WaitCursor wait;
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
    WaitCursor wait;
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
    else if (application == CSimpleCutLogic::kPlanetCnc)
        RunPlanetCncController(file);
    else
        RunFoamCuttingController(file, application);
}

void CWizardFoamCuttingPage3::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape ends a drag in the preview, never the wizard.
        m_preview->ResetPick();
        OnEditMode();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        event->accept();
        return;
    }
    CContextPropertyPage::keyPressEvent(event);
}

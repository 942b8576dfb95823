// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CCuttingPath.h"

#include "ui/cam/CBlockCutDialog.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutPathMenus.h"
#include "ui/cam/CutSettingsDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CBlockCutDialog::CBlockCutDialog(int templateId, QWidget* parent) : CContextDialog(templateId, parent)
{
    setSizeGripEnabled(true);
    COpzioni& options = GetOptions();
    m_savedVertexIndexes = options.MOSTRA_INDICE_VERTICI;
    options.MOSTRA_INDICE_VERTICI = 0;
    m_preview = new CChildCadViewer2(this);
    m_preview->setObjectName("ctl1018");
    m_preview->showHelpLine = 0;
    m_preview->showCoordinates = 1;
    m_preview->setMinimumSize(200, 150);
}

CBlockCutDialog::~CBlockCutDialog()
{
    GetOptions().MOSTRA_INDICE_VERTICI = m_savedVertexIndexes;
}

void CBlockCutDialog::NameControl(QWidget* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    SetControlId(widget, id);
}

QLabel* CBlockCutDialog::UnitLabel(int id)
{
    return Named(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev()), this), id);
}

void CBlockCutDialog::BuildFrame(QBoxLayout* side, const QString& preview3DText, const QString& customize3DText)
{
    m_side = side;
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(side, 0);
    outer->addWidget(m_preview, 1);
    CCuttingPath& e = Engine();
    m_exportMenu = new QMenu(tr("Export"), this);
    m_exportMenu->setObjectName("menu562Export");
    m_customizeMenu = new QMenu(tr("Customize"), this);
    m_customizeMenu->setObjectName("menu562Customize");
    CutPathMenuHooks hooks;
    hooks.engine = [this] { return &Engine(); };
    hooks.beforeGCode4 = [this, &e] {
        ReadControls();
        double x = 0, y = 0, w = 0, h = 0;
        BlockPlacement(x, y, w, h);
        e.SetMaterialOrigin(x, y);
    };
    hooks.advancedSettings = [this, &e] {
        CDialAdvancedPathSettings d(this);
        d.m_settings = e.GetAdvancedSettings();
        d.m_defaultsMode = false;
        if (d.exec() != QDialog::Accepted)
            return;
        e.SetAdvancedSettings(d.m_settings);
        AfterAdvancedSettings();
    };
    BuildCutPathMenus(this, m_exportMenu, m_customizeMenu, std::move(hooks));

    const auto button = [&](int id, const QString& text) {
        auto* b = Named(new QPushButton(text, this), id);
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    auto* preview3d = button(2258, preview3DText);
    auto* customize3d = button(2260, customize3DText);
    auto* customize = button(1920, tr("Customize GCode or other Cutting Properties..."));
    m_application = Named(new QComboBox(this), 1916);
    m_application->addItems({tr("kestrune Foam"), tr("kestrune Foam LE"), tr("PlanetCNC")});
    side->addWidget(m_application);
    auto* run = button(1917, tr("Create the right Gcode and run the sel. application ->"));
    auto* write = button(1918, tr("Create the right Gcode for the selected application ->"));
    auto* exports = button(1919, tr("Create GCode or other Cutting file formats..."));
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

    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    connect(preview3d, &QPushButton::clicked, this, &CBlockCutDialog::OnPreview3D);
    connect(customize3d, &QPushButton::clicked, this, [this] {
        PreviewSettingDialog d(this);
        d.exec();
    });
    connect(customize, &QPushButton::clicked, this, [this] { m_customizeMenu->popup(QCursor::pos()); });
    connect(exports, &QPushButton::clicked, this, [this] { m_exportMenu->popup(QCursor::pos()); });
    connect(run, &QPushButton::clicked, this, &CBlockCutDialog::OnRunApplication);
    connect(write, &QPushButton::clicked, this, &CBlockCutDialog::OnWriteApplicationFile);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    connect(close, &QPushButton::clicked, this, &CBlockCutDialog::reject);
}

void CBlockCutDialog::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
}

void CBlockCutDialog::ShowPreview(bool fit)
{
    m_preview->Redraw();
    if (fit)
        m_preview->ZoomExtents();
}

void CBlockCutDialog::EnablePathCommands(bool hasPath)
{
    for (int id : {2258, 1917, 1918, 1919})
        EnableItem(id, hasPath);
}

void CBlockCutDialog::OnPreview3D()
{
    ReadControls();
    double left = 0, bottom = 0, width = 0, height = 0;
    BlockPlacement(left, bottom, width, height);
    Engine().RunCutPreview(left, bottom, width, height);
}

void CBlockCutDialog::OnWriteApplicationFile()
{
    ReadControls();
    double left = 0, bottom = 0, width = 0, height = 0;
    BlockPlacement(left, bottom, width, height);
    WriteControllerFileCommand(Engine(), Application(), left, bottom, chooseSaveFile);
}

void CBlockCutDialog::OnRunApplication()
{
    ReadControls();
    double left = 0, bottom = 0, width = 0, height = 0;
    BlockPlacement(left, bottom, width, height);
    RunControllerCommand(Engine(), Application(), left, bottom, runApplication);
}

void CBlockCutDialog::reject()
{
    GetOptions().MOSTRA_INDICE_VERTICI = m_savedVertexIndexes;
    CContextDialog::reject();
}

void CBlockCutDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape ends a pick in the preview, never the dialog.
        m_preview->ResetPick();
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

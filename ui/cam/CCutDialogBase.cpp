// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/OutsidePrograms.h"

#include "ui/cam/CCutDialogBase.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutDialogCommands.h"
#include "ui/cam/CutPathMenus.h"
#include "ui/cam/CutSettingsDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <tuple>

CCutDialogBase::CCutDialogBase(int templateId, const QString& title, QWidget* parent)
    : CContextDialog(templateId, parent)
{
    setWindowTitle(title);
    setSizeGripEnabled(true);
    // The preview shows no vertex numbers while the dialog is open.
    COpzioni& options = GetOptions();
    m_savedVertexIndexes = options.MOSTRA_INDICE_VERTICI;
    options.MOSTRA_INDICE_VERTICI = 0;
    m_preview = new CChildCadViewer2(this);
    m_preview->setObjectName("ctl1018");
    m_preview->showHelpLine = 0;
    m_preview->showCoordinates = 1;
    m_preview->setMinimumSize(200, 150);
}

CCutDialogBase::~CCutDialogBase()
{
    RestoreVertexIndexes();
}

void CCutDialogBase::RestoreVertexIndexes()
{
    if (m_restored)
        return;
    GetOptions().MOSTRA_INDICE_VERTICI = m_savedVertexIndexes;
    m_restored = true;
}

void CCutDialogBase::reject()
{
    RestoreVertexIndexes();
    CContextDialog::reject();
}

void CCutDialogBase::PlaceOnWorkArea()
{
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
}

void CCutDialogBase::NameControl(QWidget* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    SetControlId(widget, id);
}

QPushButton* CCutDialogBase::NewButton(QWidget* parent, int id, const QString& text)
{
    auto* b = Named(new QPushButton(text, parent), id);
    b->setAutoDefault(false);
    return b;
}

CCutDialogBase::WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CCutDialogBase::WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QComboBox* CCutDialogBase::NewApplicationBox()
{
    m_application = Named(new QComboBox(this), 1916);
    for (int i = 0; i < GCodeApplicationCount(); ++i)
        m_application->addItem(tr(GCodeApplication(i)->name));
    return m_application;
}

void CCutDialogBase::BuildCutMenus()
{
    m_exportMenu = new QMenu(tr("Export"), this);
    m_exportMenu->setObjectName("menu562Export");
    m_customizeMenu = new QMenu(tr("Customize"), this);
    m_customizeMenu->setObjectName("menu562Customize");
    CutPathMenuHooks hooks;
    hooks.engine = [this] { return OutputEngine(); };
    hooks.beforeGCode4 = [this] {
        ReadControls();
        if (CCuttingPath* e = OutputEngine()) {
            const auto [x, y] = MaterialOrigin();
            e->SetMaterialOrigin(x, y);
        }
    };
    hooks.advancedSettings = [this] {
        CCuttingPath* e = OutputEngine();
        if (e == nullptr)
            return;
        CDialAdvancedPathSettings d(this);
        d.m_settings = e->GetAdvancedSettings();
        d.m_defaultsMode = false;
        if (d.exec() == QDialog::Accepted)
            e->SetAdvancedSettings(d.m_settings);
    };
    BuildCutPathMenus(this, m_exportMenu, m_customizeMenu, std::move(hooks));
}

void CCutDialogBase::AddPathButtons(const std::function<QPushButton*(int id, const QString& text)>& make,
                                    const std::function<void(QWidget*)>& place)
{
    connect(make(2258, tr("3D Preview of the cutting")), &QPushButton::clicked, this, [this] {
        ReadControls();
        if (CCuttingPath* e = OutputEngine()) {
            const auto [x, y] = MaterialOrigin();
            e->RunCutPreview(x, y, -1.0, -1.0);
        }
    });
    connect(make(2259, tr("<- Customize 3D Preview")), &QPushButton::clicked, this, [this] {
        PreviewSettingDialog d(this);
        d.exec();
    });
    connect(make(1920, tr("Customize GCode or other Cutting Properties...")), &QPushButton::clicked, this,
            [this] { m_customizeMenu->popup(QCursor::pos()); });
    place(NewApplicationBox());
    connect(make(1917, tr("Create the right Gcode and run the sel. application ->")), &QPushButton::clicked, this,
            &CCutDialogBase::OnRunApplication);
    connect(make(1918, tr("Create the right Gcode for the selected application ->")), &QPushButton::clicked, this,
            &CCutDialogBase::OnWriteApplicationFile);
    connect(make(1919, tr("Create GCode or other Cutting file formats...")), &QPushButton::clicked, this,
            [this] { m_exportMenu->popup(QCursor::pos()); });
}

void CCutDialogBase::OnWriteApplicationFile()
{
    ReadControls();
    CCuttingPath* engine = OutputEngine();
    if (engine == nullptr)
        return;
    const auto [x, y] = MaterialOrigin();
    WriteControllerFileCommand(*engine, m_application != nullptr ? m_application->currentIndex() : -1, x, y,
                               chooseSaveFile);
}

void CCutDialogBase::OnRunApplication()
{
    ReadControls();
    CCuttingPath* engine = OutputEngine();
    if (engine == nullptr)
        return;
    engine->SetMaterialSize(-1.0, -1.0);
    const auto [x, y] = MaterialOrigin();
    RunControllerCommand(*engine, m_application != nullptr ? m_application->currentIndex() : -1, x, y, runApplication);
}

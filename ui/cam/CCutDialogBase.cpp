// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/OutsidePrograms.h"

#include "ui/cam/CCutDialogBase.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutDialogCommands.h"
#include "ui/cam/CutPathMenus.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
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
    m_vertexNumbers.Hide();
    m_preview = NewCutPreview(this);
}

CCutDialogBase::~CCutDialogBase() = default;

// The vertex numbers come back before the base class closes the dialog, undoing the Hide of the
// constructor.
void CCutDialogBase::reject()
{
    m_vertexNumbers.Show();
    CContextDialog::reject();
}

void CCutDialogBase::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    PlaceOnWorkArea();
}

void CCutDialogBase::PlaceOnWorkArea()
{
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Ten pixels stay free on each side: a work area of 1920 by 1040 at (0, 0) gives a dialog
        // of 1900 by 1020 at (10, 10).
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
}

QPushButton* CCutDialogBase::NewButton(QWidget* parent, int id, const QString& text)
{
    return NewCutButton(parent, id, text);
}

QComboBox* CCutDialogBase::NewApplicationBox()
{
    m_application = Named(new QComboBox(this), 1916);
    FillApplicationBox(*m_application);
    return m_application;
}

void CCutDialogBase::BuildCutMenus()
{
    CutPathMenuHooks hooks;
    // The engine is asked for at each use instead of being kept as a pointer, so a menu command
    // meets the engine of that moment, or null.
    hooks.engine = [this] { return OutputEngine(); };
    // The controls are read before the origin is taken, so the 4 axes G-code starts from the
    // values now on screen and not from those of an earlier command.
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
        // The dialog works on a copy of the record. Only an accepted dialog writes it back, so
        // Cancel leaves the engine as it was.
        d.m_settings = e->GetAdvancedSettings();
        d.m_defaultsMode = false;
        if (d.exec() != QDialog::Accepted)
            return;
        e->SetAdvancedSettings(d.m_settings);
        AfterAdvancedSettings();
    };
    m_menus = NewCutPathMenus(this, std::move(hooks));
}

void CCutDialogBase::AddPathButtons(const CutButtonMaker& make, const std::function<void(QWidget*)>& place,
                                    const CutPathButtonLabels& labels)
{
    CutPathCommands commands;
    commands.preview3D = [this] { OnPreview3D(); };
    commands.run = [this] { OnRunApplication(); };
    commands.write = [this] { OnWriteApplicationFile(); };
    // The application box is passed as a maker and not as a widget, so it comes into being only
    // when the shared layout reaches its place. Until then m_application is null, and the two
    // application commands pass -1 as the selection.
    AddCutPathButtons(
        this, make, [this] { return NewApplicationBox(); }, place, m_menus, commands, labels);
}

void CCutDialogBase::EnablePathCommands(bool hasPath)
{
    for (int id : {2258, 1917, 1918, 1919})
        EnableItem(id, hasPath);
}

void CCutDialogBase::RedrawPreview(bool fit)
{
    // The drawing is refreshed before the zoom, which has to measure the new content.
    m_preview->Redraw();
    if (fit)
        m_preview->ZoomExtents();
}

void CCutDialogBase::KeepKeysFromClosing(QKeyEvent* event, const std::function<void()>& onEscape)
{
    // Only keys that the shared handler does not take reach the base dialog.
    if (!TakeCutWindowKey(event, m_preview, onEscape))
        CContextDialog::keyPressEvent(event);
}

void CCutDialogBase::OnPreview3D()
{
    // Reading the controls first makes the preview follow what is typed, even when no command has
    // stored it yet.
    ReadControls();
    if (CCuttingPath* e = OutputEngine()) {
        const auto [x, y] = MaterialOrigin();
        const auto [width, height] = MaterialSize();
        e->RunCutPreview(x, y, width, height);
    }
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
    // The engine may still hold the size that OnPreview3D gave it. The negative pair clears that
    // size, so that the file measures the path, except in dialogs whose block is the known
    // material.
    if (!KeepsMaterialSize())
        engine->SetMaterialSize(-1.0, -1.0);
    const auto [x, y] = MaterialOrigin();
    RunControllerCommand(*engine, m_application != nullptr ? m_application->currentIndex() : -1, x, y, runApplication);
}

#include "ui/views/CChildFrameCad.h"

#include "cad/commands/CommandDialogs.h"

#include "ui/views/CPageScrollView.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"

#include "core/settings/COpzioni.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>

#include <algorithm>

CChildFrameCad::CChildFrameCad(std::unique_ptr<CDocCad> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document))
{
    setObjectName("CChildFrameCad");
    setAttribute(Qt::WA_DeleteOnClose);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("CadSplitter");
    m_view = new CViewCad(m_document.get(), m_splitter);
    m_pane = new CViewCad_EditPanel(m_splitter);
    m_view->SetEditPanel(m_pane);
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_pane);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);
    m_pane->setMinimumHeight(0);
    m_view->setMinimumHeight(kMinViewHeight);
    setWidget(m_splitter);
    // The main frame's File menu owns Close and its keys: the same keys on
    // every drawing window's own menu made them ambiguous, and one of the
    // windows behind could take them.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    UpdateTitle();
    QObject::connect(this, &QMdiSubWindow::aboutToActivate, [this] { OnActivated(); });
    QObject::connect(this, &QMdiSubWindow::windowStateChanged, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const bool was = (before & Qt::WindowActive) != 0, is = (now & Qt::WindowActive) != 0;
        if (was != is)
            SetActive(is);
    });
}

CChildFrameCad::~CChildFrameCad()
{
    // The view leaves its document before the document goes.
    if (m_view)
        m_view->OnDestroy();
}

void CChildFrameCad::UpdateTitle()
{
    setWindowTitle(QString::fromStdString(m_document->GetTitle()));
}

void CChildFrameCad::ActivateFrame()
{
    ActivateFrameMaximised(*this);
    resize(size());
    m_splitter->setSizes({std::max(kMinViewHeight, height() - kPaneHeight), kPaneHeight});
    m_view->OnInitialUpdate();
    UpdateTitle();
}

void CChildFrameCad::OnActivated()
{
    CCadDrawing* drawing = m_document->GetDrawing();
    CadProgramState& program = GetCadProgramState();
    GetOptions().TollUnits = CDocCad::UnitToleranceOf(*drawing);
    drawing->ApplyLengthTolerance();
    // The path tolerances are the active drawing's, whatever was opened or
    // read since this window was last active.
    drawing->ResizeTolerances();
    program.currentFileName = m_document->GetPathName();
    if (drawing->GetCurves())
        program.currentUnitFactor = drawing->GetUnitFactor();
    if (m_pane)
        m_pane->setFocus();
    UpdateTitle();
}

void CChildFrameCad::SetActive(bool active)
{
    if (!m_view)
        return;
    // Only the active view draws its cross-hair; the others show the arrow.
    m_view->m_activeView = active;
    m_view->viewport()->setCursor(active ? Qt::BlankCursor : Qt::ArrowCursor);
    m_view->viewport()->update();
}

void CChildFrameCad::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    if (m_splitter)
        m_splitter->setSizes({std::max(kMinViewHeight, height() - kPaneHeight), kPaneHeight});
}

void CChildFrameCad::closeEvent(QCloseEvent* event)
{
    // A clean screen is left first, so that the bars are back whatever the answer.
    if (const CommandDialogs& ports = GetCommandDialogs(); ports.cleanScreen)
        ports.cleanScreen(false);
    if (!m_document->SaveModified() || !m_document->OnCloseDocument()) {
        event->ignore();
        return;
    }
    m_view->OnDestroy();
    QMdiSubWindow::closeEvent(event);
}

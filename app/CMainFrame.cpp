#include "app/CMainFrame.h"

#include <QMdiArea>

CMainFrame::CMainFrame(const QString& title, QWidget* parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setWindowTitle(title);
    setObjectName("CMainFrame");
    m_mdiArea->setObjectName("MdiArea");
    setCentralWidget(m_mdiArea);
    resize(1280, 800);
}

#pragma once
// The program's MDI main window.

#include <QMainWindow>

class QMdiArea;

class CMainFrame : public QMainWindow {
public:
    explicit CMainFrame(const QString& title, QWidget* parent = nullptr);
    QMdiArea* MdiArea() const { return m_mdiArea; }

private:
    QMdiArea* m_mdiArea;
};

#pragma once
// The MDI child window of a CAD document: the view above the command-line
// pane, always shown maximised. The frame owns its document.

#include "ui/views/CDocCad.h"

#include <QMdiSubWindow>

#include <memory>

class QSplitter;
class CViewCad;
class CViewCad_EditPanel;

class CChildFrameCad : public QMdiSubWindow {
public:
    // Height of the command-line pane in pixels.
    static constexpr int kPaneHeight = 60;
    static constexpr int kMinViewHeight = 10;

    explicit CChildFrameCad(std::unique_ptr<CDocCad> document, QWidget* parent = nullptr);
    ~CChildFrameCad() override;

    CDocCad* GetDocument() const { return m_document.get(); }
    CViewCad* GetView() const { return m_view; }
    CViewCad_EditPanel* GetEditPanel() const { return m_pane; }
    bool SplitterCreated() const { return m_splitter != nullptr; }
    // Shows the frame maximised and gives the view its first update.
    void ActivateFrame();
    // Makes the drawing's values the program's current ones.
    void OnActivated();
    // The view draws its cross-hair only while its frame is the active one.
    void SetActive(bool active);
    // The window's title from its document's name (it changes with Save as).
    void UpdateTitle();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CDocCad> m_document;
    QSplitter* m_splitter = nullptr;
    CViewCad* m_view = nullptr;
    CViewCad_EditPanel* m_pane = nullptr;
};

#pragma once
// "RTF Editor": the rich text of a formatted-text picture edited in a
// rich-text control with a menu and a bar of zoom, font and size boxes. The
// caller hands its text block over before the run and takes a block back.

#include <QDialog>

#include <cstdint>
#include <utility>
#include <vector>

class CTer;
class QComboBox;
class QFontComboBox;
class QMenuBar;
class QAction;

class CDialRtfEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 488;
    static constexpr int kMenuOk = 34069;
    static constexpr int kMenuCancel = 34070;

    explicit CDialRtfEditor(QWidget* parent = nullptr);
    ~CDialRtfEditor() override;

    // Takes the caller's block (the caller's own is left empty).
    void SetTextHandle(std::vector<uint8_t> block);
    // The text to store: the edited text when it was taken, else the block
    // handed over.
    std::vector<uint8_t> GetTextHandle();
    // The same hand-over for callers that keep the block in a variable of
    // their own: AttachText empties it, DetachText replaces it.
    void AttachText(std::vector<uint8_t>& block) { SetTextHandle(std::exchange(block, {})); }
    void DetachText(std::vector<uint8_t>& block) { block = GetTextHandle(); }
    bool IsAccepted() const { return m_accepted; }

    CTer* Control() const { return m_ter; }
    QMenuBar* MenuBar() const { return m_menu; }
    // The menu item of a command id; null when the menu has none.
    QAction* MenuAction(int id) const;
    QComboBox* ZoomCombo() const { return m_zoom; }
    QFontComboBox* FontCombo() const { return m_font; }
    QComboBox* SizeCombo() const { return m_size; }

    // Enter acts as Cancel: the text is taken only when confirmed.
    void accept() override;
    void reject() override;

private:
    void BuildMenu();
    void OnMenuOk();
    void OnMenuCancel();
    void TakeText();
    void UpdateMenu(QMenu* menu);
    void ShowCaretFormat();

    CTer* m_ter = nullptr;
    QMenuBar* m_menu = nullptr;
    QComboBox* m_zoom = nullptr;
    QFontComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    std::vector<uint8_t> m_block;
    bool m_accepted = false;
};

#pragma once
// The frame's status bar: panes by id that can be inserted and deleted at run
// time and can carry child windows (the drawing windows put their own there).

#include <QStatusBar>

#include <vector>

class QLabel;

// Pane styles as the drawing windows give them.
enum class StatusPaneStyle { Normal = 0, NoBorders = 1, Stretch = 2, Disabled = 4 };

struct StatusPaneRecord {
    int id = 0;
    int style = 0;  // StatusPaneStyle bits
    int width = 0;  // pixels; 0 lets the text decide
    QString text;
};

class CPaneControlStatusBar : public QStatusBar {
public:
    static constexpr int kStatusBarId = 59393;
    static constexpr int kMessagePaneId = 0;  // the first pane, for messages

    explicit CPaneControlStatusBar(QWidget* parent = nullptr);

    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    int PaneIndex(int id) const;
    // False for an index outside 0..count or an id a pane has already.
    bool InsertPane(int id, int index);
    // False for an unknown id or the only pane. A control attached with the
    // destroy flag goes with its pane.
    bool DeletePane(int id);
    // False when no pane has the id.
    bool AttachPaneControl(QWidget* control, int id, bool destroyWithPane);
    bool GetPaneRecord(int index, StatusPaneRecord& record) const;
    bool SetPaneRecord(int index, const StatusPaneRecord& record);
    // The text of a pane (the first pane shows messages and fault notes).
    void SetPaneText(int id, const QString& text);
    QString PaneText(int id) const;
    QWidget* PaneWidget(int id) const;

private:
    struct Pane {
        StatusPaneRecord record;
        QWidget* holder = nullptr;  // the pane's place on the bar
        QLabel* label = nullptr;
        QWidget* control = nullptr;
        bool destroyControl = false;
    };
    void ApplyRecord(Pane& pane);

    std::vector<Pane> m_panes;
};

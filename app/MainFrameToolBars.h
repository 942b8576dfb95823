#pragma once
// The main frame's tool bars: each a CToolBarEx whose buttons come from the CAD
// command table (and the frame's own file commands), customisable by the user,
// with its buttons and label and image modes kept in the registry file.

#include <QDialog>
#include <QToolBar>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;

// Label modes of a bar (the customise dialog's texts).
enum class ToolBarLabelMode { TextUnder = 0, TextRight = 1, NoText = 2 };
enum class ToolBarImageSize { Small = 0, Large = 1 };

// A button the bar can show: the buttons it had when built are the ones Reset gives back.
struct ToolBarButton {
    int id = 0;
    QString text;
    bool present = true;
};

class CToolBarEx : public QToolBar {
public:
    // index: the creation order from 1, which names its registry value "ToolBarEx%d".
    CToolBarEx(int id, const QString& name, int index, QWidget* parent);

    int Id() const { return m_id; }
    const QString& RegistryValueName() const { return m_valueName; }

    // Builds the button table from ids (texts from the CAD command table, else
    // the frame's own commands) and shows them: no text labels, small images.
    void BuildButtonTable(const std::vector<int>& ids);
    const std::vector<ToolBarButton>& ButtonTable() const { return m_table; }
    // The ids of the buttons on the bar now, in order (controls count with their id).
    std::vector<int> ShownButtons() const;
    // Shows exactly these buttons of the table, in this order.
    void SetShownButtons(const std::vector<int>& ids);
    // The buttons and modes the bar was built with.
    void Reset();

    void ApplyLabelMode(ToolBarLabelMode mode);
    void ApplyImageSize(ToolBarImageSize size);
    ToolBarLabelMode LabelMode() const { return m_labelMode; }
    ToolBarImageSize ImageSize() const { return m_imageSize; }

    // The registry file's value "Settings"/"ToolBarEx%d": "label;image;id,id,...".
    void RestoreState();
    void SaveState() const;

    // Puts a child control where the button of commandId stands (or at the end when
    // the table has no such button). Controls are hidden while the bar is docked on
    // the left or right side.
    void InsertControl(QWidget* control, int commandId);
    QWidget* Control(int commandId) const;

    // Names of the related bars offered by the context menu for showing and hiding.
    void SetRelatedNames(const QStringList& names) { m_related = names; }
    const QStringList& RelatedNames() const { return m_related; }

    // Runs a button's command; set by the frame.
    std::function<void(int id)> runCommand;
    // Context menu entries: toggle a related bar by name, customise this one.
    std::function<void(const QString& name)> toggleBar;
    std::function<void()> customize;

    // The button of a command (for tests and for the frame's checks).
    QAction* ButtonAction(int id) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Rebuild(const std::vector<int>& ids);
    QAction* MakeAction(const ToolBarButton& button);
    void UpdateControlsForOrientation();
    QIcon ButtonIcon(int id) const;

    int m_id;
    QString m_valueName;
    std::vector<ToolBarButton> m_table;
    std::map<int, QAction*> m_actions;         // buttons on the bar now
    std::map<int, QWidget*> m_controls;        // child controls by command id
    std::map<int, QAction*> m_controlActions;  // their places on the bar
    ToolBarLabelMode m_labelMode = ToolBarLabelMode::NoText;
    ToolBarImageSize m_imageSize = ToolBarImageSize::Small;
    QStringList m_related;
};

// The text of a button: the command table's menu text, or the frame's own command.
QString ToolBarButtonText(int id);
// The picture of a bar command at side pixels; a null icon for a command without one.
QIcon ToolBarButtonPicture(int id, int side);

// Choosing the buttons, the label mode and the image size of one bar.
class CCustomizeDialog : public QDialog {
public:
    explicit CCustomizeDialog(CToolBarEx& bar, QWidget* parent = nullptr);
    // Applies the choice to the bar and keeps it in the registry file.
    void accept() override;

private:
    void Fill(const std::vector<int>& shown, ToolBarLabelMode label, ToolBarImageSize size);

    CToolBarEx& m_bar;
    QListWidget* m_buttons;
    QComboBox* m_labels;
    QComboBox* m_sizes;
};

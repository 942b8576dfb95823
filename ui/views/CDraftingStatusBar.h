#pragma once
// The row of drafting toggles in the main window's status bar: grid snap, grid,
// smart polar, ortho, polar, radial, object snap, lineweights and hatches of
// the active drawing window. It keeps no state of its own: a button runs the
// view's command of its switch, and every button shows the view's switch.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <string_view>

class CViewCad;
class QToolButton;

class CDraftingStatusBar : public QWidget {
public:
    struct Toggle {
        const char* text;
        int command;
        int widthDlu;  // in dialog units, as the bar's row was laid out
    };
    // Left to right.
    static constexpr int kHeightDlu = 15;
    static constexpr std::array<Toggle, 9> kToggles{{{"SNAP", 33210, 45},
                                                     {"GRID", 33156, 45},
                                                     {"SMART", 33882, 50},
                                                     {"ORTHO", 33756, 50},
                                                     {"POLAR", 33211, 50},
                                                     {"RADIAL", 33780, 50},
                                                     {"OSNAP", 33757, 50},
                                                     {"LWT", 33810, 40},
                                                     {"HATCH", 33819, 50}}};

    // Binds itself to the view, which then refreshes it whenever a switch
    // changes; a bar that outlives its view shows nothing more.
    explicit CDraftingStatusBar(CViewCad& view, QWidget* parent = nullptr);
    ~CDraftingStatusBar() override;

    // Each button pressed while its switch is on, its text blue then and black otherwise.
    void RefreshFromView();
    QToolButton* Button(int command) const;
    // A button's tip: its command's prompt up to the first line break.
    static QString ToolTipText(int command);
    static QString FirstLine(std::string_view text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnButton(int command);
    // The pressed states follow the view's switches, whatever changed them;
    // the text colours wait for the next refresh.
    void SyncPressed();

    QPointer<CViewCad> m_view;
    std::array<QToolButton*, kToggles.size()> m_buttons{};
};

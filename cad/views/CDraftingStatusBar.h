#pragma once
// The row of drafting toggles in the main window's status bar: grid snap, grid,
// smart polar, ortho, polar, radial, object snap, lineweights and hatches of
// the active drawing window. It keeps no state of its own: a button runs the
// view's command of its switch, and every button shows the view's switch.

#include <QPointer>
#include <QWidget>

#include <array>

class CViewCad;
class QToolButton;

class CDraftingStatusBar : public QWidget {
public:
    struct Toggle {
        const char* text;
        int command;
    };
    // Left to right.
    static constexpr std::array<Toggle, 9> kToggles{{{"SNAP", 33210},
                                                     {"GRID", 33156},
                                                     {"SMART", 33882},
                                                     {"ORTHO", 33756},
                                                     {"POLAR", 33211},
                                                     {"RADIAL", 33780},
                                                     {"OSNAP", 33757},
                                                     {"LWT", 33810},
                                                     {"HATCH", 33819}}};

    // Binds itself to the view, which then refreshes it whenever a switch
    // changes; a bar that outlives its view shows nothing more.
    explicit CDraftingStatusBar(CViewCad& view, QWidget* parent = nullptr);
    ~CDraftingStatusBar() override;

    // Each button pressed while its switch is on, its text blue then and black otherwise.
    void RefreshFromView();
    QToolButton* Button(int command) const;

private:
    void OnButton(int command);

    QPointer<CViewCad> m_view;
    std::array<QToolButton*, kToggles.size()> m_buttons{};
};

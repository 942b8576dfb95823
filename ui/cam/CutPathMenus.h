#pragma once
// The two command menus of the cut dialogs and of the wizard's path page:
// "Export" (the path's machine and exchange files) and "Customize" (their
// settings dialogs). Every item's object name is "ctl" + its command number.

#include <functional>

class CCuttingPath;
class QMenu;
class QWidget;

struct CutPathMenuHooks {
    // The path the exports write; null: they do nothing.
    std::function<CCuttingPath*()> engine;
    // Before the 4-axis G-code: the controls read and the material origin set.
    std::function<void()> beforeGCode4;
    // After an export that wrote a file.
    std::function<void()> exported;
    // "Advanced Path settings": the owner's record in its dialog.
    std::function<void()> advancedSettings;
};

// Fills the two menus (owned by owner).
void BuildCutPathMenus(QWidget* owner, QMenu* exportMenu, QMenu* customizeMenu, CutPathMenuHooks hooks);

// The two menus of a cut window, owned by it.
struct CutPathMenus {
    QMenu* exportMenu = nullptr;
    QMenu* customizeMenu = nullptr;
};
// Makes the two menus ("menu562Export", "menu562Customize") of owner and fills them.
CutPathMenus NewCutPathMenus(QWidget* owner, CutPathMenuHooks hooks);

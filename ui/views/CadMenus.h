#pragma once
// The menus of the drawing window, their layout here and their entries from
// the commands' menu rows (CadMenuCommands.h), built into a menu bar: each item sends its command id to the view that is active when it is
// chosen, and shows that view's enabling and check marks when its menu opens.

#include <functional>
#include <vector>

class CViewCad;
class QMenu;
class QMenuBar;

// The menus added to bar (in the table's order); activeView gives the view
// the commands go to (null: every item disabled).
std::vector<QMenu*> BuildCadMenus(QMenuBar* bar, std::function<CViewCad*()> activeView);
// Refreshes the texts, enabling and check marks of menu's items from view.
void UpdateCadMenu(QMenu* menu, CViewCad* view);

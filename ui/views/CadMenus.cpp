#include "ui/views/CadMenus.h"

#include "ui/views/CViewCad.h"
#include "ui/views/CadCommandTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <string>

namespace {

QMenu* MenuAt(QMenuBar* bar, std::map<std::string, QMenu*>& menus, std::vector<QMenu*>& top, const std::string& path)
{
    if (auto it = menus.find(path); it != menus.end())
        return it->second;
    const size_t slash = path.rfind('/');
    QMenu* menu = nullptr;
    if (slash == std::string::npos) {
        // A menu the window has already (File) takes the entries; it stays when no drawing is open.
        for (QAction* a : bar->actions())
            if (a->menu() && a->text() == QString::fromStdString(path)) {
                menus[path] = a->menu();
                return a->menu();
            }
        menu = bar->addMenu(QString::fromStdString(path));
        top.push_back(menu);
    } else {
        menu = MenuAt(bar, menus, top, path.substr(0, slash))->addMenu(QString::fromStdString(path.substr(slash + 1)));
    }
    QString name = QString::fromStdString(path);
    name.remove('&').replace('/', '_').replace(' ', '_');
    menu->setObjectName("CadMenu_" + name);
    menus[path] = menu;
    return menu;
}

}  // namespace

std::vector<QMenu*> BuildCadMenus(QMenuBar* bar, std::function<CViewCad*()> activeView)
{
    std::map<std::string, QMenu*> menus;
    std::vector<QMenu*> top;
    for (const CadMenuItem& item : CadMenuLayout()) {
        QMenu* menu = MenuAt(bar, menus, top, std::string(item.menu));
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        const CadCommandEntry* e = FindCadCommand(item.id);
        if (!e)
            continue;
        QAction* action = menu->addAction(QString::fromStdString(std::string(e->text)));
        action->setObjectName(QString("Cmd%1").arg(item.id));
        action->setData(item.id);
        action->setCheckable(e->rule == CadCommandRule::Check);
        QObject::connect(action, &QAction::triggered, action, [activeView, id = item.id] {
            if (CViewCad* view = activeView())
                view->OnCommand(id);
        });
    }
    for (auto& [path, menu] : menus)
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, activeView] { UpdateCadMenu(menu, activeView()); });
    return top;
}

void UpdateCadMenu(QMenu* menu, CViewCad* view)
{
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        const CadCommandEntry* e = id ? FindCadCommand(id) : nullptr;
        if (!e)
            continue;
        if (!view) {
            action->setEnabled(false);
            continue;
        }
        const CViewCad::CommandUi ui = view->GetCommandUi(id);
        action->setEnabled(ui.enabled);
        if (action->isCheckable())
            action->setChecked(ui.checked);
        QString text = QString::fromStdString(ui.text.empty() ? std::string(e->text) : ui.text);
        // A hot key's text after the tab stays, unless the rule gives its own.
        if (const int tab = action->text().indexOf('\t'); tab >= 0 && !text.contains('\t'))
            text += action->text().mid(tab);
        action->setText(text);
    }
    if (view)
        CViewCad::AddHotKeyTextsToMenu(menu);
}

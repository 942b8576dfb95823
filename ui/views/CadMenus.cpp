/*
 * Turns a flat list of menu paths and command ids into the drawing window's menus and keeps their
 * entries in step with the active view. BuildCadMenus walks the list once, lets MenuAt find or
 * create the menu for each path, and gives each action its command id as data. A triggered action
 * asks for the active view at that moment and sends it the id. States and texts are not tracked in
 * between: UpdateCadMenu reads the id back from each action and asks the view for them whenever a
 * menu is about to open.
 */
#include "ui/views/CadMenus.h"

#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <string>
#include <string_view>

namespace {

// Where the commands stand in the drawing window's menus: a menu path
// ("View/Zoom": the submenu Zoom of the menu View) and the command id, 0 for a
// separator.
struct CadMenuItem {
    // The path serves as the lookup key exactly as written, ampersand included, so all rows of one
    // menu must spell it the same way. "&Edit" and "Edit" would become two menus.
    std::string_view menu;
    int id = 0;
};

// The menus of the drawing window, top to bottom; 0 is a separator.
constexpr CadMenuItem kMenuLayout[] = {
    {"&Edit", 33152},
    {"&Edit", 33227},
    {"&Edit", 0},
    // Printing also stands in the main window's File menu.
    {"&File", 0},
    {"&File", 57609},
    {"&File", 57607},
    {"&Edit", 33235},
    {"&Edit", 33233},
    {"&Edit", 33234},
    {"&Edit", 33571},
    {"&Edit", 33236},
    {"&Edit", 0},
    {"&Edit", 33150},
    {"&Edit", 0},
    {"&Edit", 33148},
    {"&Edit", 33147},
    {"&Edit", 33149},
    {"&Edit", 33823},
    {"&Edit", 33260},
    {"&Edit", 33586},
    {"&Edit", 33811},
    {"&Edit", 33587},
    {"&Edit", 33588},
    {"&Edit", 0},
    {"&Edit", 33153},
    {"&Edit", 33154},
    {"&Edit", 33584},
    {"&Edit", 33582},
    {"&Edit", 33583},
    {"&Edit", 33574},

    {"&View/Zoom", 32807},
    {"&View/Zoom", 32808},
    {"&View/Zoom", 33142},
    {"&View/Zoom", 33794},
    {"&View/Zoom", 33682},
    {"&View/Zoom", 32817},
    {"&View/Zoom", 33198},
    {"&View/Zoom", 33202},
    {"&View", 32810},
    {"&View", 33688},
    {"&View", 0},
    {"&View", 33143},
    {"&View", 33156},
    {"&View", 33185},
    {"&View", 33206},
    {"&View", 33810},
    {"&View", 33819},
    {"&View", 33847},
    {"&View", 33820},
    {"&View", 33816},
    {"&View", 33818},
    {"&View", 34042},
    {"&View", 34045},
    {"&View", 33683},
    {"&View", 0},
    {"&View", 33755},

    {"&Draw/Line", 33171},
    {"&Draw/Line", 34076},
    {"&Draw/Line", 34077},
    {"&Draw/Line", 34078},
    {"&Draw/Line", 34079},
    {"&Draw", 33172},
    {"&Draw", 33173},
    {"&Draw/Arc", 33177},
    {"&Draw/Arc", 33182},
    {"&Draw/Arc", 33183},
    {"&Draw/Arc", 33184},
    {"&Draw/Arc", 33186},
    {"&Draw/Arc", 33187},
    {"&Draw/Arc", 33188},
    {"&Draw/Arc", 33189},
    {"&Draw/Arc", 33190},
    {"&Draw/Arc", 33191},
    {"&Draw/Arc", 33990},
    {"&Draw/Circle", 33212},
    {"&Draw/Circle", 33213},
    {"&Draw/Circle", 33214},
    {"&Draw/Circle", 33215},
    {"&Draw/Circle", 33216},
    {"&Draw/Circle", 33217},
    {"&Draw", 33219},
    {"&Draw/Ellipse", 33220},
    {"&Draw/Ellipse", 33221},
    {"&Draw/Ellipse", 33222},
    {"&Draw/Point", 33223},
    {"&Draw/Point", 33224},
    {"&Draw/Point", 33225},
    {"&Draw/Point", 33226},
    {"&Draw", 33228},
    {"&Draw", 33229},
    {"&Draw", 33230},
    {"&Draw", 33231},
    {"&Draw", 33232},
    {"&Draw/Mathematical curve", 34178},
    {"&Draw/Mathematical curve", 34180},
    {"&Draw/Mathematical curve", 34182},
    {"&Draw/Mathematical curve", 34183},
    {"&Draw/Region", 33797},
    {"&Draw/Region", 33806},
    {"&Draw/Region", 33807},
    {"&Draw/Region", 33808},
    {"&Draw/Region", 33813},
    {"&Draw/Region", 33814},
    {"&Draw/Region", 33829},
    {"&Draw/Region", 33830},
    {"&Draw/Region", 33831},
    {"&Draw/Region", 33832},
    {"&Draw/Region", 34238},
    {"&Draw/Region", 34239},
    {"&Draw/Region", 34241},
    {"&Draw/Region", 34242},
    {"&Draw/Region", 34240},
    {"&Draw/Region", 34171},
    {"&Draw/Region", 34172},
    {"&Draw/Text", 33839},
    {"&Draw/Text", 33841},
    {"&Draw/Text", 33844},
    {"&Draw/Text", 33840},

    {"&Modify", 33238},
    {"&Modify", 33239},
    {"&Modify", 33240},
    {"&Modify", 33848},
    {"&Modify", 33857},
    {"&Modify", 33862},
    {"&Modify", 33996},
    {"&Modify", 33866},
    {"&Modify", 33864},
    {"&Modify", 33869},
    {"&Modify", 33871},
    {"&Modify", 33873},
    {"&Modify", 33877},
    {"&Modify", 33151},
    {"&Modify", 33878},
    {"&Modify", 33881},
    {"&Modify/Array", 33884},
    {"&Modify/Array", 33885},
    {"&Modify", 33888},
    {"&Modify", 33890},
    {"&Modify", 33892},
    {"&Modify/Shear", 34001},
    {"&Modify/Shear", 33998},
    {"&Modify/Shear", 34003},
    {"&Modify/Shear", 34004},
    {"&Modify/Shear", 34009},
    {"&Modify/Shear", 34010},
    {"&Modify/Polyline", 33241},
    {"&Modify/Polyline", 34160},
    {"&Modify/Polyline", 34161},
    {"&Modify/Polyline", 34173},
    {"&Modify/Polyline", 34080},
    {"&Modify/Polyline", 34081},
    {"&Modify/Polyline", 34093},
    {"&Modify/Polyline", 34092},
    {"&Modify", 33243},
    {"&Modify", 33585},
    {"&Modify", 34170},
    {"&Modify", 0},
    {"&Modify", 34071},

    {"&Insert", 33994},
    {"&Insert", 34007},
    {"&Insert", 34013},
    {"&Insert", 34058},
    {"&Insert", 34014},
    {"&Insert", 0},
    {"&Insert", 34072},
    {"&Insert", 34074},
    {"&Insert", 34073},
    {"&Insert", 33208},
    {"&Insert", 0},
    {"&Insert/Import", 34051},
    {"&Insert/Import", 34154},
    {"&Insert/Import", 34167},
    {"&Insert/Import", 34201},
    {"&Insert/Import", 34203},
    {"&Insert/Import", 34057},
    {"&Insert/Import", 34268},
    {"&Insert/Import", 34269},
    {"&Insert/Export", 33155},
    {"&Insert/Export", 34155},
    {"&Insert/Export", 34165},
    {"&Insert/Export", 34205},
    {"&Insert/Export", 34207},
    {"&Insert/Export", 34209},
    {"&Insert/Export", 34202},

    {"F&ormat", 33749},
    {"F&ormat", 33742},
    {"F&ormat", 33570},
    {"F&ormat", 33745},
    {"F&ormat", 33833},
    {"F&ormat", 34063},
    {"F&ormat", 0},
    {"F&ormat", 33744},
    {"F&ormat", 34017},
    {"F&ormat", 34054},
    {"F&ormat", 34055},

    {"&Tools", 33757},
    {"&Tools", 33210},
    {"&Tools", 33211},
    {"&Tools", 33882},
    {"&Tools", 33756},
    {"&Tools", 33780},
    {"&Tools", 33209},
    {"&Tools/Object snap", 33158},
    {"&Tools/Object snap", 33788},
    {"&Tools/Object snap", 33159},
    {"&Tools/Object snap", 33160},
    {"&Tools/Object snap", 33161},
    {"&Tools/Object snap", 33162},
    {"&Tools/Object snap", 33167},
    {"&Tools/Object snap", 33799},
    {"&Tools/Object snap", 33218},
    {"&Tools/Object snap", 33163},
    {"&Tools/Object snap", 33164},
    {"&Tools/Object snap", 33165},
    {"&Tools/Object snap", 33758},
    {"&Tools/Object snap", 33759},
    {"&Tools/Object snap", 33801},
    {"&Tools/Object snap", 33166},
    {"&Tools", 33782},
    {"&Tools", 33815},
    {"&Tools", 33791},
    {"&Tools", 33804},
    {"&Tools", 0},
    {"&Tools/Inquiry", 33894},
    {"&Tools/Inquiry", 33896},
    {"&Tools/Inquiry", 33895},
    {"&Tools", 33976},
    {"&Tools", 0},
    {"&Tools/Printing", 34040},
    {"&Tools/Printing", 34043},
    {"&Tools/Printing", 34046},
    {"&Tools/Printing", 57606},
    {"&Tools/Printing", 57607},
    {"&Tools/Printing", 57609},
    {"&Tools", 0},
    {"&Tools", 33559},
    {"&Tools", 33793},
    {"&Tools", 33828},
    {"&Tools", 34153},
    {"&Tools", 34061},

    {"Fo&am cutting", 34192},
    {"Fo&am cutting", 34193},
    {"Fo&am cutting", 34219},
    {"Fo&am cutting", 0},
    {"Fo&am cutting", 34216},
    {"Fo&am cutting", 34217},
    {"Fo&am cutting", 0},
    {"Fo&am cutting", 34206},
    {"Fo&am cutting", 34208},
    {"Fo&am cutting", 34194},
    {"Fo&am cutting", 0},
    {"Fo&am cutting", 34214},
    {"Fo&am cutting", 34243},
    {"Fo&am cutting", 34244},

    {"&?", 57670},
};

// Finds the menu for a path or creates it, calling itself for the parent, so a submenu's row may
// come before any row of its parent. The first "&View/Zoom" row creates "&View" and then "Zoom"
// inside it, and the later "&View" rows find the menu in the map. Menus therefore appear in the
// order in which the layout first mentions them.
QMenu* MenuAt(QMenuBar* bar, std::map<std::string, QMenu*>& menus, std::vector<QMenu*>& top, const std::string& path)
{
    if (auto it = menus.find(path); it != menus.end())
        return it->second;
    // Splitting at the last slash leaves the whole parent path on the left, so deeper nesting
    // works too. In "&View/Zoom" the slash is at index 5, which gives the parent "&View" and the
    // title "Zoom".
    const size_t slash = path.rfind('/');
    QMenu* menu = nullptr;
    if (slash == std::string::npos) {
        // A menu the window has already (File) takes the entries; it stays when no drawing is open.
        for (QAction* a : bar->actions())
            if (a->menu() && a->text() == QString::fromStdString(path)) {
                // A menu taken over from the window goes into the map, so it is refreshed like the
                // others, but not into top, so the caller does not get it back as one of the menus
                // built here. It also keeps its object name.
                menus[path] = a->menu();
                return a->menu();
            }
        menu = bar->addMenu(QString::fromStdString(path));
        top.push_back(menu);
    } else {
        menu = MenuAt(bar, menus, top, path.substr(0, slash))->addMenu(QString::fromStdString(path.substr(slash + 1)));
    }
    // The object name is made from the path without ampersands, with slashes and spaces as
    // underscores: "&View/Zoom" gives "CadMenu_View_Zoom" and "Fo&am cutting" gives
    // "CadMenu_Foam_cutting".
    QString name = QString::fromStdString(path);
    name.remove('&').replace('/', '_').replace(' ', '_');
    menu->setObjectName("CadMenu_" + name);
    menus[path] = menu;
    return menu;
}

}  // namespace

// activeView is copied into the connections and called each time a command is triggered or a menu
// opens, so the menus follow a change of the active view without being rebuilt. It may return
// null, but the function itself must not be empty, since calling an empty std::function throws.
std::vector<QMenu*> BuildCadMenus(QMenuBar* bar, std::function<CViewCad*()> activeView)
{
    std::map<std::string, QMenu*> menus;
    std::vector<QMenu*> top;
    for (const CadMenuItem& item : kMenuLayout) {
        QMenu* menu = MenuAt(bar, menus, top, std::string(item.menu));
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        const CadCommandEntry* e = FindCadCommand(item.id);
        // An id without a table entry is left out of the menu with no message, so a new row in the
        // layout also needs its row in the command table or the registry.
        if (!e)
            continue;
        QAction* action = menu->addAction(QString::fromStdString(std::string(e->text)));
        // An id that stands in two menus, such as 57607 under File and under Printing, gets two
        // separate actions with the same object name. A search by name has to start from the right
        // menu to tell them apart.
        action->setObjectName(QString("Cmd%1").arg(item.id));
        // UpdateCadMenu recognises the action by this number.
        action->setData(item.id);
        // Qt flips the check mark of a checkable action by itself on a click. The view's real
        // state is set again when the menu next opens.
        action->setCheckable(e->rule == CadCommandRule::Check);
        // The action is also the context object, so the connection ends when the action is
        // destroyed.
        QObject::connect(action, &QAction::triggered, action, [activeView, id = item.id] {
            if (CViewCad* view = activeView())
                view->OnCommand(id);
        });
    }
    for (auto& [path, menu] : menus)
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, activeView] { UpdateCadMenu(menu, activeView()); });
    // Only the top-level menus created here are returned, in order of creation. The menu bar owns
    // them, so the pointers are valid only as long as the menus are.
    return top;
}

// Refreshes a single menu and does not descend into submenus, because each submenu has its own
// aboutToShow connection.
void UpdateCadMenu(QMenu* menu, CViewCad* view)
{
    for (QAction* action : menu->actions()) {
        // An action without data gives 0. That skips separators, submenu titles and entries the
        // window put into a shared menu such as File without a command id.
        const int id = action->data().toInt();
        const CadCommandEntry* e = id ? FindCadCommand(id) : nullptr;
        if (!e)
            continue;
        // With no drawing open the entry is only greyed; its text and check mark stay as they
        // were.
        if (!view) {
            action->setEnabled(false);
            continue;
        }
        const CViewCad::CommandUi ui = view->GetCommandUi(id);
        action->setEnabled(ui.enabled);
        // setChecked emits toggled but not triggered, so showing the state does not run the
        // command again.
        if (action->isCheckable())
            action->setChecked(ui.checked);
        // The text starts afresh from the view's or the table's wording on every update, so the
        // hot key part is not added twice. If the action reads "Redraw", a tab and "R", the tab is
        // at index 6, and the part from there on is put back behind the new "Redraw".
        QString text = QString::fromStdString(ui.text.empty() ? std::string(e->text) : ui.text);
        // A hot key's text after the tab stays, unless the rule gives its own.
        if (const int tab = action->text().indexOf('\t'); tab >= 0 && !text.contains('\t'))
            text += action->text().mid(tab);
        action->setText(text);
    }
    // This comes after the loop because the loop sets the text of each command's action again.
    if (view)
        CViewCad::AddHotKeyTextsToMenu(menu);
}

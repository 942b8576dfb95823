// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"

#include "app/MainFrameToolBars.h"

#include "app/CMainFrame.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/RegistryFile.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

// The pictures are built into this static library: the linker keeps their
// registration only when something calls it.
static void RegisterToolBarPictures()
{
    // The static runs the registration once, at the first call. Q_INIT_RESOURCE declares a
    // function at global scope, so this function has to stay outside the namespace below.
    static const bool registered = [] {
        Q_INIT_RESOURCE(ToolBarIcons);
        return true;
    }();
    (void)registered;
}

namespace {

// The frame's own commands that bars carry beside the CAD commands, and the
// places of the format bars' lists (buttons until a drawing gives them their lists).
struct FrameCommand {
    int id;
    const char* text;
};
// ToolBarButtonText looks here only when the CAD command table has no entry, so a text here takes
// effect only for an id which that table lacks.
constexpr FrameCommand kFrameCommands[] = {
    {CMainFrame::kCmdFileNew, "New"},
    {CMainFrame::kCmdFileOpen, "Open"},
    {CMainFrame::kCmdFileSave, "Save"},
    {33750, "Layer"},
    {33743, "Line color"},
    {33690, "Line type"},
    {33746, "Line weight"},
    {33821, "Hatch fill color"},
    {33822, "Hatch fill transparency"},
    {33827, "Hatch style"},
    {33834, "Text style"},
    {33905, "Dimension style"},
};

// Each bar command's picture: a drawing of the program's own (":/toolbar/<name>.svg"),
// or the desktop theme's icon of that meaning when the theme has one.
struct ButtonPicture {
    int id;
    // Base name only: "line" becomes ":/toolbar/line.svg" in ToolBarButtonPicture.
    const char* file;
    // Null means no theme icon is tried and the program's own drawing is used.
    const char* theme;
};
constexpr ButtonPicture kButtonPictures[] = {
    {CMainFrame::kCmdFileNew, "new", "document-new"},
    {CMainFrame::kCmdFileOpen, "open", "document-open"},
    {CMainFrame::kCmdFileSave, "save", "document-save"},
    {33235, "cut", "edit-cut"},
    {33233, "copyclip", "edit-copy"},
    {33234, "paste", "edit-paste"},
    {33152, "undo", "edit-undo"},
    {33227, "redo", "edit-redo"},
    {33150, "erase", nullptr},
    {33688, "regen", nullptr},
    {34071, "properties", nullptr},
    {34061, "options", nullptr},
    {cad_cmd::kZoomWindow, "zoom_window", nullptr},
    {cad_cmd::kZoomIn, "zoom_in", "zoom-in"},
    {cad_cmd::kZoomOut, "zoom_out", "zoom-out"},
    {cad_cmd::kExtents, "extents", "zoom-fit-best"},
    {33171, "line", nullptr},
    {33172, "xline", nullptr},
    {33173, "ray", nullptr},
    {33228, "pline", nullptr},
    {33229, "dline", nullptr},
    {33230, "polygon", nullptr},
    {33231, "rectangle", nullptr},
    {33177, "arc", nullptr},
    {33212, "circle", nullptr},
    {33219, "spline", nullptr},
    {33221, "ellipse", nullptr},
    {33223, "point", nullptr},
    {33839, "text", nullptr},
    {33841, "textm", nullptr},
    {33797, "region", nullptr},
    {34007, "insert", nullptr},
    {33238, "copy", nullptr},
    {33239, "mirror", nullptr},
    {33240, "offset", nullptr},
    {33848, "move", nullptr},
    {33857, "rotate", nullptr},
    {33862, "scale", nullptr},
    {33864, "stretch", nullptr},
    {33866, "lengthen", nullptr},
    {33869, "trim", nullptr},
    {33871, "extend", nullptr},
    {33873, "break_p", nullptr},
    {33877, "break", nullptr},
    {33878, "chamfer", nullptr},
    {33881, "fillet", nullptr},
    {33884, "array", nullptr},
    {33885, "polar_array", nullptr},
    {33892, "explode", nullptr},
    {33815, "tt", nullptr},
    {33791, "from", nullptr},
    {33804, "m2p", nullptr},
    {33751, "molc", nullptr},
    {33829, "union", nullptr},
    {33830, "subtract", nullptr},
    {33831, "intersect", nullptr},
    {34063, "cstyle", nullptr},
    {33840, "regen_text", nullptr},
    {34238, "f_region", nullptr},
    {34239, "f_region_ai", nullptr},
    {34241, "f_union", nullptr},
    {34242, "f_subtract", nullptr},
    {34240, "f_intersect", nullptr},
    {33750, "layers", nullptr},
    {33743, "line_colour", nullptr},
    {33690, "line_type", nullptr},
    {33746, "line_weight", nullptr},
    {33821, "hatch_colour", nullptr},
    {33822, "hatch_transparency", nullptr},
    {33827, "hatch_style", nullptr},
    {33834, "text_style", nullptr},
    {33905, "dim_style", nullptr},
};

// The first row with the id wins. Without a row the command gets a null icon, but MakeAction still
// builds its button.
const ButtonPicture* FindButtonPicture(int id)
{
    for (const ButtonPicture& p : kButtonPictures)
        if (p.id == id)
            return &p;
    return nullptr;
}

// A button's tip: its menu text, with the keyword the command line knows it by
// ("3 Points" alone would not say that it draws an arc).
QString ButtonToolTip(int id, const QString& text)
{
    // Closing dots go first so that the keyword follows the words: a text "Insert..." with the
    // keyword "INSERT" would give "Insert (INSERT)". A command outside the CAD table keeps the
    // bare text.
    QString tip = text;
    while (tip.endsWith('.'))
        tip.chop(1);
    if (const CadCommandEntry* entry = FindCadCommand(id); entry && !entry->keyword.empty())
        tip += QString(" (%1)").arg(QString::fromUtf8(entry->keyword.data(), static_cast<int>(entry->keyword.size())));
    return tip;
}

// The drawing at the bar's size and at twice it for dense screens.
QIcon RenderPicture(const QString& file, int side)
{
    // Must come before the renderer opens the file: a ":/" path cannot be found until the resource
    // is registered.
    RegisterToolBarPictures();
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    // A side of 20 gives pixmaps of 20 and 40 pixels. The second is marked with ratio 2, so it
    // also counts as 20 units wide and QIcon can pick it for a dense screen.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(side * scale, side * scale);
        // A new pixmap has undefined contents, so it is cleared before the drawing goes on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The painter has to let go of the pixmap before the pixmap is changed and copied into the
        // icon. Setting the ratio only afterwards keeps the drawing in plain pixels over the whole
        // pixmap.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

const FrameCommand* FindFrameCommand(int id)
{
    for (const FrameCommand& c : kFrameCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

constexpr const char* kLabelTexts[] = {"Show Text Labels", "Selective Text on Right", "No Text Labels"};
constexpr const char* kSizeTexts[] = {"Small Icons", "Large Icons"};

int ImagePixels(ToolBarImageSize size)
{
    return size == ToolBarImageSize::Large ? 24 : 20;
}

// Reads the id list of a saved value. Empty parts and parts that are not numbers are dropped:
// "33171, x,,33172" gives 33171 and 33172. An empty text gives an empty list.
std::vector<int> ParseIds(const QString& text)
{
    std::vector<int> ids;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

}  // namespace

// The CAD table wins over the frame's own commands when both know an id. An id that neither knows
// gives an empty text, not an error.
QString ToolBarButtonText(int id)
{
    if (const CadCommandEntry* entry = FindCadCommand(id))
        return QString::fromUtf8(entry->text.data(), static_cast<int>(entry->text.size()));
    if (const FrameCommand* command = FindFrameCommand(id))
        return QString::fromLatin1(command->text);
    return {};
}

// The index names the saved value, so index 3 reads and writes "ToolBarEx3". Bars have to be
// created with the same index in each run, or one would load the buttons saved for another.
CToolBarEx::CToolBarEx(int id, const QString& name, int index, QWidget* parent)
    : QToolBar(name, parent), m_id(id), m_valueName(QString("ToolBarEx%1").arg(index))
{
    setObjectName(QString("ToolBar%1").arg(id));
    setWindowTitle(name);
    connect(this, &QToolBar::orientationChanged, this, [this] { UpdateControlsForOrientation(); });
}

// A theme icon comes first and brings its own sizes; side matters only for the program's own
// drawings. A command without a row in the picture table gives a null icon.
QIcon ToolBarButtonPicture(int id, int side)
{
    const ButtonPicture* picture = FindButtonPicture(id);
    if (!picture)
        return {};
    if (picture->theme && QIcon::hasThemeIcon(QString::fromLatin1(picture->theme)))
        return QIcon::fromTheme(QString::fromLatin1(picture->theme));
    return RenderPicture(QString(":/toolbar/%1.svg").arg(QString::fromLatin1(picture->file)), side);
}

QIcon CToolBarEx::ButtonIcon(int id) const
{
    return ToolBarButtonPicture(id, ImagePixels(m_imageSize));
}

// The bar owns the action. The callback is looked up at the click, not here, so the frame may set
// runCommand after the buttons are built; until then a click does nothing.
QAction* CToolBarEx::MakeAction(const ToolBarButton& button)
{
    auto* action = new QAction(ButtonIcon(button.id), button.text, this);
    action->setObjectName(QString("Button%1").arg(button.id));
    action->setToolTip(ButtonToolTip(button.id, button.text));
    action->setData(button.id);
    const int id = button.id;
    connect(action, &QAction::triggered, this, [this, id] {
        if (runCommand)
            runCommand(id);
    });
    return action;
}

// Call this before RestoreState, SetShownButtons or Reset: Rebuild takes buttons only from the
// table filled here. The modes are set ahead of Rebuild because MakeAction draws its icons at
// m_imageSize, and the two Apply calls then pass the modes on to the tool bar itself.
void CToolBarEx::BuildButtonTable(const std::vector<int>& ids)
{
    m_table.clear();
    for (int id : ids)
        m_table.push_back({id, ToolBarButtonText(id), true});
    m_labelMode = ToolBarLabelMode::NoText;
    m_imageSize = ToolBarImageSize::Small;
    Rebuild(ids);
    ApplyImageSize(ToolBarImageSize::Small);
    ApplyLabelMode(ToolBarLabelMode::NoText);
}

// Lays the bar out afresh from ids, in their order. All changes to the set of buttons come through
// here, so m_actions and m_controlActions match the bar afterwards; action pointers taken earlier
// from ButtonAction are no longer valid.
void CToolBarEx::Rebuild(const std::vector<int>& ids)
{
    // Controls keep their widgets: only their places on the bar are made again.
    clear();
    // clear() only takes actions off the bar. The bar still owns them, so without the delete old
    // buttons would pile up at each rebuild.
    for (auto& [id, action] : m_actions)
        delete action;
    m_actions.clear();
    m_controlActions.clear();
    for (int id : ids) {
        // Ids the table does not list get no button, so a saved list may name commands this bar no
        // longer offers.
        const auto entry = std::find_if(m_table.begin(), m_table.end(), [id](const auto& b) { return b.id == id; });
        if (entry == m_table.end())
            continue;
        // A control stands in for the button of its command. If the table lists the command but
        // ids does not, the control gets no place, which is how the user can take it off the bar.
        if (auto control = m_controls.find(id); control != m_controls.end()) {
            m_controlActions[id] = addWidget(control->second);
            continue;
        }
        QAction* action = MakeAction(*entry);
        addAction(action);
        m_actions[id] = action;
    }
    // Controls of commands the table does not list go at the end.
    for (auto& [id, control] : m_controls)
        if (!m_controlActions.count(id) &&
            std::none_of(m_table.begin(), m_table.end(), [id](const auto& b) { return b.id == id; }))
            m_controlActions[id] = addWidget(control);
    UpdateControlsForOrientation();
}

// Walks the bar's own actions, since the maps are sorted by id and do not know the order on the
// bar. Separators or other actions in neither map are passed over.
std::vector<int> CToolBarEx::ShownButtons() const
{
    std::vector<int> ids;
    for (QAction* action : actions()) {
        for (const auto& [id, a] : m_actions)
            if (a == action)
                ids.push_back(id);
        for (const auto& [id, a] : m_controlActions)
            if (a == action)
                ids.push_back(id);
    }
    return ids;
}

void CToolBarEx::SetShownButtons(const std::vector<int>& ids)
{
    Rebuild(ids);
    ApplyLabelMode(m_labelMode);
}

// Goes back to the buttons marked present in the table, with small images and no labels. Nothing
// is saved here, so the registry value stays as it is until SaveState runs.
void CToolBarEx::Reset()
{
    std::vector<int> ids;
    for (const ToolBarButton& button : m_table)
        if (button.present)
            ids.push_back(button.id);
    Rebuild(ids);
    ApplyImageSize(ToolBarImageSize::Small);
    ApplyLabelMode(ToolBarLabelMode::NoText);
}

// Null for a button that is not on the bar now and for a command whose place a control has taken,
// since controls are kept in m_controlActions.
QAction* CToolBarEx::ButtonAction(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void CToolBarEx::ApplyLabelMode(ToolBarLabelMode mode)
{
    m_labelMode = mode;
    switch (mode) {
    case ToolBarLabelMode::TextUnder: setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    case ToolBarLabelMode::TextRight: setToolButtonStyle(Qt::ToolButtonTextBesideIcon); break;
    case ToolBarLabelMode::NoText: setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    }
}

// The size is stored before the icons are made because ButtonIcon reads m_imageSize. Existing
// actions stay and only get new icons, so this needs no Rebuild.
void CToolBarEx::ApplyImageSize(ToolBarImageSize size)
{
    m_imageSize = size;
    const int side = ImagePixels(size);
    setIconSize(QSize(side, side));
    for (auto& [id, action] : m_actions)
        action->setIcon(ButtonIcon(id));
}

// Reads a value such as "2;0;33171,33172": no labels, small images, two buttons. A missing value
// splits into one part and leaves the bar as built, and so does a mode outside its enum's range.
void CToolBarEx::RestoreState()
{
    const IniFilePath registry(GetRegistryFile());
    const QString value = QString::fromStdString(registry.IniReadString("Settings", m_valueName.toStdString(), ""));
    const QStringList parts = value.split(';');
    if (parts.size() != 3)
        return;
    const int label = parts[0].toInt();
    const int size = parts[1].toInt();
    if (label < 0 || label > 2 || size < 0 || size > 1)
        return;
    // An empty third part is valid and leaves the bar without table buttons.
    Rebuild(ParseIds(parts[2]));
    ApplyImageSize(static_cast<ToolBarImageSize>(size));
    ApplyLabelMode(static_cast<ToolBarLabelMode>(label));
}

// Writes the form RestoreState reads. The enum numbers go into the file as they are, so
// renumbering ToolBarLabelMode or ToolBarImageSize would change the meaning of values already
// saved.
void CToolBarEx::SaveState() const
{
    QStringList ids;
    for (int id : ShownButtons())
        ids << QString::number(id);
    const QString value =
        QString("%1;%2;%3").arg(static_cast<int>(m_labelMode)).arg(static_cast<int>(m_imageSize)).arg(ids.join(','));
    IniFilePath(GetRegistryFile()).IniWriteString("Settings", m_valueName.toStdString(), value.toStdString());
}

// A null control is ignored. A second control for the same command replaces the first, which is
// deleted later from the event loop; giving the same control again must not delete it, hence the
// comparison.
void CToolBarEx::InsertControl(QWidget* control, int commandId)
{
    if (!control)
        return;
    if (auto old = m_controls.find(commandId); old != m_controls.end() && old->second != control)
        old->second->deleteLater();
    // Taken while the command still counts as a button, so its position is in the list. With
    // 33688, 33750, 33743 shown, a control for 33750 lands between the other two when Rebuild
    // meets its id.
    const std::vector<int> shown = ShownButtons();
    m_controls[commandId] = control;
    control->setToolTip(ToolBarButtonText(commandId));
    // The control takes its button's place; one without a button goes at the end.
    Rebuild(shown);
    ApplyLabelMode(m_labelMode);
}

QWidget* CToolBarEx::Control(int commandId) const
{
    const auto found = m_controls.find(commandId);
    return found == m_controls.end() ? nullptr : found->second;
}

void CToolBarEx::UpdateControlsForOrientation()
{
    // A combo box does not fit a bar docked on a side.
    const bool vertical = orientation() == Qt::Vertical;
    // Visibility is set on the action that addWidget returned, because a tool bar shows and hides
    // its widgets through their actions. Rebuild calls this too, as new actions start out visible.
    for (auto& [id, action] : m_controlActions)
        action->setVisible(!vertical);
}

// Builds the menu anew each time, so the check marks show which bars are hidden now. A name
// without a matching bar in the frame stays unchecked. The bar changes nothing itself and leaves
// the work to toggleBar and customize, if set.
void CToolBarEx::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName("ToolBarMenu");
    for (const QString& name : m_related) {
        QAction* entry = menu.addAction(name);
        entry->setCheckable(true);
        if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()))
            for (auto* bar : frame->findChildren<QToolBar*>())
                if (bar->windowTitle() == name)
                    entry->setChecked(!bar->isHidden());
        connect(entry, &QAction::triggered, this, [this, name] {
            if (toggleBar)
                toggleBar(name);
        });
    }
    if (!m_related.isEmpty())
        menu.addSeparator();
    connect(menu.addAction("&Customize....."), &QAction::triggered, this, [this] {
        if (customize)
            customize();
    });
    menu.exec(event->globalPos());
    event->accept();
}

CCustomizeDialog::CCustomizeDialog(CToolBarEx& bar, QWidget* parent)
    : QDialog(parent), m_bar(bar), m_buttons(new QListWidget(this)), m_labels(new QComboBox(this)),
      m_sizes(new QComboBox(this))
{
    setObjectName("CustomizeToolBar");
    setWindowTitle(QString("Customize Toolbar - %1").arg(bar.windowTitle()));
    m_buttons->setObjectName("Buttons");
    m_labels->setObjectName("TextOptions");
    m_sizes->setObjectName("IconOptions");
    // The items stand in the order of the enum values, because Fill and accept convert between
    // index and enum by a plain cast.
    for (const char* text : kLabelTexts)
        m_labels->addItem(text);
    for (const char* text : kSizeTexts)
        m_sizes->addItem(text);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Toolbar buttons:", this));
    layout->addWidget(m_buttons);
    auto* form = new QFormLayout;
    form->addRow("Text options:", m_labels);
    form->addRow("Icon options:", m_sizes);
    layout->addLayout(form);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* reset = box->addButton("&Reset", QDialogButtonBox::ResetRole);
    reset->setObjectName("Reset");
    box->button(QDialogButtonBox::Ok)->setObjectName("Ok");
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Reset refills only the dialog. The bar changes on Ok, so Cancel after Reset still leaves it
    // as it was.
    connect(reset, &QPushButton::clicked, this, [this] {
        std::vector<int> built;
        for (const ToolBarButton& b : m_bar.ButtonTable())
            if (b.present)
                built.push_back(b.id);
        Fill(built, ToolBarLabelMode::NoText, ToolBarImageSize::Small);
    });
    Fill(bar.ShownButtons(), bar.LabelMode(), bar.ImageSize());
}

// Used for both the opening state and Reset. If the table holds 33171, 33172, 33173 and the bar
// shows 33173, 33171, the rows are 33173, 33171, 33172 with the last one unchecked.
void CCustomizeDialog::Fill(const std::vector<int>& shown, ToolBarLabelMode label, ToolBarImageSize size)
{
    m_buttons->clear();
    // The shown buttons in their order, then the others the bar can take.
    std::vector<int> order = shown;
    for (const ToolBarButton& b : m_bar.ButtonTable())
        if (std::find(order.begin(), order.end(), b.id) == order.end())
            order.push_back(b.id);
    for (int id : order) {
        auto* item = new QListWidgetItem(ToolBarButtonPicture(id, ImagePixels(ToolBarImageSize::Small)),
                                         ToolBarButtonText(id), m_buttons);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(std::find(shown.begin(), shown.end(), id) != shown.end() ? Qt::Checked : Qt::Unchecked);
    }
    m_labels->setCurrentIndex(static_cast<int>(label));
    m_sizes->setCurrentIndex(static_cast<int>(size));
}

// Row order becomes button order. SaveState reads the bar and not the dialog, so it has to follow
// the three calls that change the bar.
void CCustomizeDialog::accept()
{
    std::vector<int> ids;
    for (int row = 0; row < m_buttons->count(); ++row)
        if (m_buttons->item(row)->checkState() == Qt::Checked)
            ids.push_back(m_buttons->item(row)->data(Qt::UserRole).toInt());
    m_bar.SetShownButtons(ids);
    m_bar.ApplyImageSize(static_cast<ToolBarImageSize>(m_sizes->currentIndex()));
    m_bar.ApplyLabelMode(static_cast<ToolBarLabelMode>(m_labels->currentIndex()));
    m_bar.SaveState();
    QDialog::accept();
}

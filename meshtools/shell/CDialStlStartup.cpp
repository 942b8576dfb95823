/*
 * Builds the start-up panel from a static table of tools. The constructor makes one group box per
 * title, puts each table row's button into the box its group index names, and then adds the units
 * button and the bottom row. Clicks do no work here: they call the functions passed in as
 * Commands, except Close and Help, which go to the dialog itself.
 */
#include "meshtools/shell/CDialStlStartup.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The constants below index this array, and the button table uses them unchecked. A new group
// needs its title and its constant at the same position.
const char* const kGroupTitles[] = {
    "Stl editing features: ", "New Solids creation:  ", "Mold features: ", "Settings: "};
constexpr int kEditing = 0;
constexpr int kNewSolids = 1;
constexpr int kMold = 2;
constexpr int kSettings = 3;

// Adding the button to a group box's layout makes it a child of that box, whatever parent was
// passed. Auto-default is off so that Enter does not start a tool or command by accident.
QPushButton* AddButton(QWidget* parent, QLayout* layout, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString("Button%1").arg(id));
    button->setAutoDefault(false);
    CContextDialog::SetControlId(button, id);
    layout->addWidget(button);
    return button;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Row order sets the order within a group and is independent of the tool number: the
// first row, control 2360, runs tool 9.
const std::vector<CDialStlStartup::ToolButton>& CDialStlStartup::ToolButtons()
{
    static const std::vector<ToolButton> buttons = {
        {2360, "Stl Doctor - Preview, check and (try to) fix a Stl file", kEditing, 9},
        {2421, "Apply Simple Offset and Mirror to a Stl file", kEditing, 5},
        {2420, "Move, Rotate and Scale a Stl file", kEditing, 4},
        {2422, "Move, Rotate and Scale a Stl file - Multiple files", kEditing, 6},
        {2423, "Split a Stl file in more parts", kEditing, 7},
        {2424, "Automatically divide a Stl file in more smaller parts", kEditing, 8},
        {2357, "Stl Boolean operations", kEditing, 2},
        {2361, "Create a new regular solid", kNewSolids, 10},
        {2362, "Create a new solid from a .p3d file of a ombrix Pro 3D part ", kNewSolids, 11},
        {2363, "Create a new custom Rotation solid from a specified section", kNewSolids, 12},
        {2358, "Create positive or negative molds from a STL file", kMold, 3},
        {2359, "Stl settings", kSettings, 1},
    };
    return buttons;
}

CDialStlStartup::CDialStlStartup(Commands commands, QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setObjectName("StlStartupPanel");
    setWindowTitle("tessaro Tools Startup");
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    auto* layout = new QVBoxLayout(this);
    QVBoxLayout* groups[std::size(kGroupTitles)] = {};
    for (std::size_t i = 0; i < std::size(kGroupTitles); ++i) {
        auto* box = new QGroupBox(kGroupTitles[i], this);
        box->setObjectName(QString("Group%1").arg(i));
        groups[i] = new QVBoxLayout(box);
        layout->addWidget(box);
    }
    for (const ToolButton& tool : ToolButtons()) {
        QPushButton* button = AddButton(this, groups[tool.group], tool.controlId, tool.text);
        // The function and number are copied into the handler because commands is gone once the
        // constructor returns. A click on control 2421 calls run(5); an empty function makes the
        // click do nothing.
        connect(button, &QPushButton::clicked, this, [run = commands.runTool, number = tool.toolNumber] {
            if (run)
                run(number);
        });
    }
    // Added after the loop, so it stands below "Stl settings" in the last group.
    QPushButton* units = AddButton(this, groups[kSettings], kMeasurementUnits, "Measurement units");
    connect(units, &QPushButton::clicked, this, [run = commands.units] {
        if (run)
            run();
    });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    QPushButton* close = AddButton(this, bottom, kClose, "Close ");
    // Close ends the panel the same way as Escape, through reject().
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The stretch keeps Close at the left and pushes About and Help to the right.
    bottom->addStretch();
    QPushButton* about = AddButton(this, bottom, kAbout, "About...");
    connect(about, &QPushButton::clicked, this, [run = commands.about] {
        if (run)
            run();
    });
    QPushButton* help = AddButton(this, bottom, kHelp, "&Help");
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

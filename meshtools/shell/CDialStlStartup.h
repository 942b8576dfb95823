#pragma once
// TessaroTools' start-up panel: a button for every tool of the program, grouped
// by what it does, the unit of measure, and Close, About and Help. A tool runs
// modally over the panel, which takes over again when it closes.

#include "ui/framework/CContextDialog.h"

#include <functional>
#include <vector>

class CDialStlStartup : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 547;
    static constexpr int kMeasurementUnits = 2171;
    static constexpr int kClose = 2;
    static constexpr int kAbout = 2411;
    static constexpr int kHelp = 9;

    struct ToolButton {
        int controlId;
        const char* text;
        int group;  // index into the group titles
        int toolNumber;
    };

    // runTool runs the tool of a number; units, about the panel's other commands.
    struct Commands {
        std::function<void(int toolNumber)> runTool;
        std::function<void()> units;
        std::function<void()> about;
    };
    explicit CDialStlStartup(Commands commands, QWidget* parent = nullptr);

    // The tool buttons in the panel's order.
    static const std::vector<ToolButton>& ToolButtons();
};

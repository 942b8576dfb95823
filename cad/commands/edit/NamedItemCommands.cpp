// The commands that take a saved item of the drawing by its name: RESTORESEL
// selects a named selection again, PASTECLIPNAMED pastes a named clipboard
// where its entities were, RESTOREVIEW shows a named view. Each asks for the
// name; the answer "?" lists the names in a dialog (with a single name, that
// one is taken at once).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCommandRestoreSelection = 150;
constexpr int32_t kCommandPasteNamedClipboard = 151;
constexpr int32_t kCommandRestoreView = 152;
constexpr int32_t kStepSelectionName = 460;
constexpr int32_t kStepClipboardName = 461;
constexpr int32_t kStepViewName = 462;
// Unit factors closer than this need no rescaling of pasted entities.
constexpr double kUnitRatioTolerance = 1e-7;

bool SameName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The name among names that a typed answer means (typed names may come in
// another case: the command line can turn them to upper case).
std::optional<std::string> FindName(const std::vector<std::string>& names, const std::string& typed)
{
    for (const std::string& n : names)
        if (n == typed)
            return n;
    for (const std::string& n : names)
        if (SameName(n, typed))
            return n;
    return std::nullopt;
}

// A step that asks for a name of a list. "?" shows the list (a single name is
// taken with a message); a typed name of the list is taken as it is.
class NamedItemCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != Step())
            return false;
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing || text.empty())
            return false;
        const std::vector<std::string> names = Names(*drawing);
        std::optional<std::string> name;
        if (text == "?") {
            name = Choose(core, *drawing, names);
        } else {
            name = FindName(names, text);
            if (!name) {
                // A name that does not exist: nothing changes, the question stays.
                core.PrintString(IDS_ACTION_NOT_COMPLETED);
                core.ReprintPrompt();
                return true;
            }
        }
        if (name && !Act(core, *drawing, *name))
            core.PrintString(IDS_ACTION_NOT_COMPLETED);
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }

protected:
    virtual int32_t Step() const = 0;
    virtual int PromptId() const = 0;
    virtual int OnlyOneId() const = 0;
    virtual std::vector<std::string> Names(CCadDrawing& drawing) const = 0;
    // The list dialog over names; none when cancelled or when it cannot open.
    virtual std::optional<std::string> RunList(CadViewCore& core, CCadDrawing& drawing,
                                               const std::vector<std::string>& names) = 0;
    virtual bool Act(CadViewCore& core, CCadDrawing& drawing, const std::string& name) = 0;

    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter&) override
    {
        return {core.LoadString(PromptId()), CommandStepKind::Text};
    }

private:
    std::optional<std::string> Choose(CadViewCore& core, CCadDrawing& drawing, const std::vector<std::string>& names)
    {
        if (names.empty())
            return std::nullopt;
        if (names.size() == 1) {
            core.PrintString(OnlyOneId());
            return names.front();
        }
        return RunList(core, drawing, names);
    }
};

class RestoreSelectionCommand : public NamedItemCommand {
protected:
    int32_t Step() const override { return kStepSelectionName; }
    int PromptId() const override { return IDS_NAMED_SELECTION_PROMPT; }
    int OnlyOneId() const override { return IDS_ONLY_ONE_NAMED_SELECTION; }
    std::vector<std::string> Names(CCadDrawing& drawing) const override
    {
        std::vector<std::string> names;
        drawing.ListSelectionSets(names);
        return names;
    }
    std::optional<std::string> RunList(CadViewCore& core, CCadDrawing&, const std::vector<std::string>& names) override
    {
        const auto& port = GetCommandDialogs().selectObject;
        return port ? port(core, names) : std::nullopt;
    }
    bool Act(CadViewCore& core, CCadDrawing& drawing, const std::string& name) override
    {
        if (!drawing.RestoreSelectionSet(name))
            return false;
        core.Host().ShowSelectionFormat();
        core.RefreshView(false);
        return true;
    }
};

class PasteNamedClipboardCommand : public NamedItemCommand {
protected:
    int32_t Step() const override { return kStepClipboardName; }
    int PromptId() const override { return IDS_NAMED_CLIPBOARD_PROMPT; }
    int OnlyOneId() const override { return IDS_ONLY_ONE_CLIPBOARD; }
    std::vector<std::string> Names(CCadDrawing& drawing) const override
    {
        std::vector<std::string> names;
        drawing.ListClipboardFiles(names);
        return names;
    }
    std::optional<std::string> RunList(CadViewCore& core, CCadDrawing&, const std::vector<std::string>& names) override
    {
        const auto& port = GetCommandDialogs().selectClipboard;
        return port ? port(core, names) : std::nullopt;
    }
    // The entities go where they were copied from, in this drawing's units.
    bool Act(CadViewCore& core, CCadDrawing& drawing, const std::string& name) override
    {
        CQVKCurves* curves = drawing.GetCurves();
        CPoint2D base;
        if (!curves || !drawing.ReadClipboardFile(name, base, &core.pasteBuffer)) {
            core.pasteBuffer.RemoveAllCurves();
            return false;
        }
        if (core.pasteBuffer.unitFactor > 0.0 && curves->unitFactor > 0.0) {
            const double ratio = core.pasteBuffer.unitFactor / curves->unitFactor;
            if (std::fabs(ratio - 1.0) > kUnitRatioTolerance)
                core.pasteBuffer.ScaleAll(base, ratio);
        }
        const int count = core.pasteBuffer.GetSize();
        const std::string message = FormatText("Pasted %i objects", {MessageArg{static_cast<long long>(count)}});
        const std::string caption = FormatText("Pasting of %i objects", {MessageArg{static_cast<long long>(count)}});
        const bool pasted = core.InsertPasteBuffer(message, caption) != 0;
        core.pasteBuffer.RemoveAllCurves();
        if (pasted)
            core.Host().ShowSelectionFormat();  // pasted entities may bring new layers and styles
        return pasted;
    }
};

class RestoreViewCommand : public NamedItemCommand {
protected:
    int32_t Step() const override { return kStepViewName; }
    int PromptId() const override { return IDS_NAMED_VIEW_PROMPT; }
    int OnlyOneId() const override { return IDS_ONLY_ONE_NAMED_VIEW; }
    std::vector<std::string> Names(CCadDrawing& drawing) const override
    {
        std::vector<std::string> names;
        for (const auto& [name, view] : drawing.namedViews.Views())
            names.push_back(name);
        return names;
    }
    std::optional<std::string> RunList(CadViewCore& core, CCadDrawing& drawing,
                                       const std::vector<std::string>&) override
    {
        const auto& port = GetCommandDialogs().selectView;
        if (!port)
            return std::nullopt;
        int removed = 0;
        std::optional<std::string> name = port(core, removed);
        // Views removed in the list stay removed, whatever the answer.
        if (removed > 0)
            drawing.SetModified();
        return name;
    }
    bool Act(CadViewCore& core, CCadDrawing& drawing, const std::string& name) override
    {
        const CViewRect* view = drawing.namedViews.Lookup(name);
        if (!view)
            return false;
        core.Host().ZoomToRect(view->m_rect);
        return true;
    }
};

}  // namespace

void RegisterNamedItemCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "RESTORESEL", .commandId = kCommandRestoreSelection, .firstStep = kStepSelectionName},
                 &MakeCommand<RestoreSelectionCommand>);
    registry.Add({.keyword = "PASTECLIPNAMED",
                  .commandId = kCommandPasteNamedClipboard,
                  .firstStep = kStepClipboardName,
                  .checkLayersFirst = true},
                 &MakeCommand<PasteNamedClipboardCommand>);
    registry.Add({.keyword = "RESTOREVIEW", .commandId = kCommandRestoreView, .firstStep = kStepViewName},
                 &MakeCommand<RestoreViewCommand>);
}

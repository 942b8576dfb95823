// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "ui/dialogs/CDialSelectSingleObject.h"

#include "ui/dialogs/CDialSelectClipboard.h"
#include "ui/dialogs/CDialSelectObject.h"
#include "ui/dialogs/CDialSelectView.h"
#include "ui/dialogs/SelectionLists.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps the low 24 bits of the colour option and drops the top byte: 0xFF102030 becomes 0x102030.
ColorRef CadBackground()
{
    return static_cast<ColorRef>(GetOptions().CadBGColor & 0xFFFFFFu);
}

}  // namespace

// Each list port holds its own copy of afterDialog and the bare parent pointer, so parent must
// live as long as the ports can be called. afterDialog must not be empty, since calling an empty
// std::function throws.
void InstallSelectionLists(QWidget* parent, std::function<void()> afterDialog)
{
    // The chooser opens over the view it blinks on.
    GetCadViewDialogs().selectSingleObject = [](CViewCad& view, const std::vector<int32_t>& ids) {
        return ChooseSingleObjectDialog(view, ids);
    };
    CommandDialogs& ports = GetCommandDialogs();
    ports.selectObject = [parent, afterDialog](CadViewCore&,
                                               const std::vector<std::string>& names) -> std::optional<std::string> {
        CDialSelectObject dialog(parent);
        dialog.SetNames(names);
        // The answer is kept first, so that afterDialog runs after a cancel as well as after an
        // OK.
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        // A cancel gives nullopt, which the caller can tell apart from an accepted name, even an
        // empty one.
        return ok ? std::optional<std::string>(dialog.Result()) : std::nullopt;
    };
    ports.selectClipboard = [parent, afterDialog](CadViewCore&,
                                                  const std::vector<std::string>& names) -> std::optional<std::string> {
        CDialSelectClipboard dialog(parent);
        dialog.SetNames(names);
        dialog.SetClipboardFolder(GetTempFolder());
        dialog.SetBackground(CadBackground());
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        return ok ? std::optional<std::string>(dialog.Result()) : std::nullopt;
    };
    ports.selectView = [parent, afterDialog](CadViewCore& core, int& removed) -> std::optional<std::string> {
        // Without a drawing no dialog opens, and removed keeps the value the caller gave it.
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing)
            return std::nullopt;
        CDialSelectView dialog(drawing->namedViews, drawing->GetCurves(), parent);
        dialog.SetBackground(CadBackground());
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        // Set before the answer is looked at: views removed in the dialog are gone from the
        // drawing even when it is then cancelled.
        removed = dialog.Removed();
        return ok ? std::optional<std::string>(dialog.Result()) : std::nullopt;
    };
}

/*
 * Runs the two region dialogs modally on the caller's objects and turns the dialog result into a
 * bool. Both go through RunDialog, which also lets an installed hook act on the open dialog.
 */
#include "ui/views/previews/RegionEditDialogs.h"

#include "ui/views/previews/CDialSideAllegg.h"
#include "ui/views/previews/CDialSplitLines.h"
#include "core/settings/COpzioni.h"

#include <QTimer>

namespace {

std::function<void(QDialog&)>& ShownHook()
{
    static std::function<void(QDialog&)> hook;
    return hook;
}

int RunDialog(QDialog& dialog)
{
    // The zero timer fires once exec() runs the event loop, so the hook meets a running dialog. It
    // is tested again inside because it may have been removed meanwhile.
    if (ShownHook())
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (ShownHook())
                ShownHook()(dialog);
        });
    return dialog.exec();
}

}  // namespace

std::function<void(QDialog&)> SetRegionDialogShownHook(std::function<void(QDialog&)> hook)
{
    // After the swap, hook holds the previous one, which the caller can put back later.
    std::swap(ShownHook(), hook);
    return hook;
}

bool RunSplitLinesDialog(QWidget* parent, CCurve& region, CSplitLineArray& lines, const std::string& unit)
{
    CDialSplitLines dialog(unit, parent);
    dialog.sourceEntity = &region;
    dialog.lines = &lines;
    return RunDialog(dialog) == QDialog::Accepted;
}

bool RunLighteningHolesDialog(QWidget* parent, CCurve& region, CLighteningHoleArray& holes, const std::string& unit)
{
    COpzioni& options = GetOptions();
    // The option is shared by the whole program, so its value is kept and put back after the
    // dialog, whether confirmed or cancelled.
    const int32_t numbering = options.MOSTRA_INDICE_VERTICI;
    options.MOSTRA_INDICE_VERTICI = 0;
    CDialSideAllegg dialog(unit, parent);
    dialog.sourceEntity = &region;
    dialog.holes = &holes;
    const bool ok = RunDialog(dialog) == QDialog::Accepted;
    options.MOSTRA_INDICE_VERTICI = numbering;
    return ok;
}

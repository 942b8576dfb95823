#include "ui/cam/CutDialogIcons.h"

#include <QString>

#include <array>
#include <utility>

namespace {

// Resource number and picture.
constexpr std::array<std::pair<int, const char*>, 16> kIcons{{
    {198, "auto-synchro.svg"},
    {526, "modify-part.svg"},
    {527, "ok.svg"},
    {528, "clone-part.svg"},
    {532, "cut.svg"},
    {533, "preview-3d.svg"},
    {537, "redo.svg"},
    {538, "undo.svg"},
    {539, "delete.svg"},
    {562, "save.svg"},
    {563, "exit.svg"},
    {564, "help.svg"},
    {569, "open-project.svg"},
    {570, "move-down.svg"},
    {571, "move-up.svg"},
    {572, "swap-sides.svg"},
}};

}  // namespace

// The resources live in this static library: they are registered by hand.
static void RegisterCutDialogIcons()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(CutDialogIcons);
        return true;
    }();
    (void)registered;
}

QIcon CutDialogIcon(int resourceId)
{
    RegisterCutDialogIcons();
    for (const auto& [id, file] : kIcons)
        if (id == resourceId)
            return QIcon(QStringLiteral(":/cutdialogs/") + QString::fromLatin1(file));
    return {};
}

#include "ui/cam/CutDialogIcons.h"

#include <QString>

#include <array>
#include <utility>

namespace {

// Resource number and picture.
constexpr std::array<std::pair<int, const char*>, 7> kIcons{{
    {526, "modify-part.svg"},
    {528, "clone-part.svg"},
    {532, "cut.svg"},
    {539, "delete.svg"},
    {563, "exit.svg"},
    {564, "help.svg"},
    {569, "open-project.svg"},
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

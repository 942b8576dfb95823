// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolTexts.h"
#include "platform/base/Reporter.h"

#include "meshtools/tools/CDialStlBoolean.h"
#include "meshtools/tools/CDialStlDoctor.h"
#include "meshtools/tools/CDialStlMoveRotateScale.h"
#include "meshtools/tools/CDialStlMoveRotateScaleMulti.h"
#include "meshtools/tools/CDialStlNewSolid.h"
#include "meshtools/tools/CDialStlOffsetMirror.h"
#include "meshtools/tools/CDialStlRotationSolid.h"
#include "meshtools/tools/CDialStlSettings.h"
#include "meshtools/tools/CDialStlSolidFromP3d.h"
#include "meshtools/tools/CDialStlSplit.h"
#include "meshtools/tools/CDialStlSplitAuto.h"
#include "meshtools/tools/CWizardMold.h"
#include "meshtools/tools/StlToolCommands.h"

namespace {

// Installs the unit dialog as the unit question for the tool's run.
class UnitQuestionScope {
public:
    // The value handed back by the install call is kept, so the destructor can put the earlier
    // question back.
    UnitQuestionScope() : m_previous(SetStlUnitQuestion(&m_question)) {}
    // This body runs before m_question is destroyed, so the installed pointer is replaced while
    // its object still exists.
    ~UnitQuestionScope() { SetStlUnitQuestion(m_previous); }

private:
    // Must stay declared before m_previous: members are initialised in declaration order, and the
    // initialiser of m_previous installs the address of this one.
    CStlUnitDialogQuestion m_question;
    IStlUnitQuestion* m_previous;
};

std::string ChooseStl()
{
    return ChooseStlFileToOpen();
}

// Asks for the file, lets the dialog read it, and shows the dialog only when
// the file could be used.
template <class Dialog, class Load>
int RunOnChosenFile(Load load)
{
    const std::string path = ChooseStl();
    // No path ends the run with 0, the same value as QDialog::Rejected, so the caller sees it as a
    // cancelled dialog.
    if (path.empty())
        return 0;
    Dialog dialog;
    // Loading comes before exec(), so a file that fails to load destroys the dialog unshown and
    // also gives 0.
    if (!load(dialog, path))
        return 0;
    return dialog.exec();
}

}  // namespace

// An empty optional means the number belongs to no tool here; a value of 0 means the tool was
// known but ended without being accepted. Callers must test has_value(), not the number.
std::optional<int> RunStlTool(int toolNumber)
{
    // Lives for the whole function, so the unit dialog is already in place while a file is being
    // loaded, before the tool's own dialog appears.
    UnitQuestionScope question;
    switch (toolNumber) {
    case stl_tool::kSettings: {
        // The braces end the dialog's scope inside its case; without them the later case labels
        // would jump past its initialisation, which C++ rejects.
        CDialStlSettings dialog;
        return dialog.exec();
    }
    case stl_tool::kBoolean:
        // Only the dialog type is spelled out; the loader's type is deduced, and the lambda hides
        // that the loading methods have different names.
        return RunOnChosenFile<CDialStlBoolean>(
            [](CDialStlBoolean& dialog, const std::string& path) { return dialog.LoadBaseFile(path); });
    case stl_tool::kMold:
        return RunOnChosenFile<CWizardMold>(
            [](CWizardMold& wizard, const std::string& path) { return wizard.LoadStl(path); });
    case stl_tool::kMoveRotateScale:
        return RunOnChosenFile<CDialStlMoveRotateScale>(
            [](CDialStlMoveRotateScale& dialog, const std::string& path) { return dialog.LoadFile(path); });
    case stl_tool::kOffsetMirror:
        return RunOnChosenFile<CDialStlOffsetMirror>(
            [](CDialStlOffsetMirror& dialog, const std::string& path) { return dialog.LoadFile(path); });
    case stl_tool::kMoveRotateScaleMulti:
        return RunOnChosenFile<CDialStlMoveRotateScaleMulti>(
            [](CDialStlMoveRotateScaleMulti& dialog, const std::string& path) { return dialog.AddFile(path); });
    case stl_tool::kSplit:
        return RunOnChosenFile<CDialStlSplit>(
            [](CDialStlSplit& dialog, const std::string& path) { return dialog.LoadFile(path); });
    case stl_tool::kSplitAuto:
        return RunOnChosenFile<CDialStlSplitAuto>(
            [](CDialStlSplitAuto& dialog, const std::string& path) { return dialog.LoadFile(path); });
    case stl_tool::kDoctor:
        return RunOnChosenFile<CDialStlDoctor>(
            [](CDialStlDoctor& dialog, const std::string& path) { return dialog.LoadFile(path); });
    case stl_tool::kNewSolid: {
        CDialStlNewSolid dialog;
        return dialog.exec();
    }
    case stl_tool::kSolidFromP3d: {
        CDialStlSolidFromP3d dialog;
        return dialog.exec();
    }
    case stl_tool::kRotationSolid: {
        CDialStlRotationSolid dialog;
        return dialog.exec();
    }
    default: return std::nullopt;
    }
}

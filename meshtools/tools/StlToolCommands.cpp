// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolTexts.h"
#include "platform/base/Reporter.h"

#include "meshtools/tools/CDialStlDoctor.h"
#include "meshtools/tools/CDialStlSettings.h"
#include "meshtools/tools/CWizardMold.h"
#include "meshtools/tools/StlToolCommands.h"

namespace {

// Installs the unit dialog as the unit question for the tool's run.
class UnitQuestionScope {
public:
    UnitQuestionScope() : m_previous(SetStlUnitQuestion(&m_question)) {}
    ~UnitQuestionScope() { SetStlUnitQuestion(m_previous); }

private:
    CStlUnitDialogQuestion m_question;
    IStlUnitQuestion* m_previous;
};

std::string ChooseStl()
{
    return GetReporter().ChooseFileToOpen("*.stl", stl_tools::Text(stl_tools::IDS_STL_FILE_FILTER));
}

}  // namespace

std::optional<int> RunStlTool(int toolNumber)
{
    UnitQuestionScope question;
    switch (toolNumber) {
    case stl_tool::kSettings: {
        CDialStlSettings dialog;
        return dialog.exec();
    }
    case stl_tool::kMold: {
        const std::string path = ChooseStl();
        if (path.empty())
            return 0;
        CWizardMold wizard;
        if (!wizard.LoadStl(path))
            return 0;
        return wizard.exec();
    }
    case stl_tool::kDoctor: {
        const std::string path = ChooseStl();
        if (path.empty())
            return 0;
        CDialStlDoctor dialog;
        if (!dialog.LoadFile(path))
            return 0;
        return dialog.exec();
    }
    default: return std::nullopt;
    }
}

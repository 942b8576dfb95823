#pragma once
// The members of CCutDialogFor, for the files that make its dialogs (they
// know the logics' headers); everyone else sees its declaration only.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"

#include "core/settings/IniFilePath.h"
#include "ui/cam/CCutDialogBase.h"

template <class CutLogic, class Frame>
CCutDialogFor<CutLogic, Frame>::CCutDialogFor(int templateId, const QString& title, QWidget* parent)
    : Frame(templateId, title, parent), m_logic(std::make_unique<CutLogic>())
{
    m_logic->ReadSettings(IniFilePath());
    this->Preview()->drawing = &m_logic->Preview();
}

template <class CutLogic, class Frame>
CCutDialogFor<CutLogic, Frame>::~CCutDialogFor() = default;

template <class CutLogic, class Frame>
CCuttingPath* CCutDialogFor<CutLogic, Frame>::OutputEngine()
{
    return &m_logic->Engine();
}

template <class CutLogic, class Frame>
std::pair<double, double> CCutDialogFor<CutLogic, Frame>::MaterialOrigin() const
{
    return {m_logic->values.offsetX, m_logic->values.offsetY};
}

template <class CutLogic, class Frame>
std::pair<double, double> CCutDialogFor<CutLogic, Frame>::MaterialSize() const
{
    const auto& v = m_logic->values;
    if constexpr (requires { v.blockWidth; })
        return {v.blockWidth, v.blockHeight};
    else
        return Frame::MaterialSize();
}

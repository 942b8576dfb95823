/*
 * Keeps the variant and a set flag in one program-wide state. The first SetProgramVariant wins,
 * while a ProgramVariantScope overrides both values and restores them on destruction, so nested
 * scopes must close in reverse order.
 */
#include "core/model/base/ProgramVariant.h"

namespace {
struct VariantState {
    ProgramVariant variant = ProgramVariant::Ombrix;
    bool set = false;
};

VariantState& State()
{
    static VariantState state;
    return state;
}
}  // namespace

ProgramVariant CurrentProgramVariant()
{
    return State().variant;
}

bool SetProgramVariant(ProgramVariant variant)
{
    VariantState& s = State();
    if (s.set)
        return false;
    s.variant = variant;
    s.set = true;
    return true;
}

ProgramVariantScope::ProgramVariantScope(ProgramVariant variant)
    : m_previous(State().variant), m_previousSet(State().set)
{
    State().variant = variant;
    State().set = true;
}

ProgramVariantScope::~ProgramVariantScope()
{
    State().variant = m_previous;
    State().set = m_previousSet;
}

#pragma once
// Which program the drafting core runs in. Ombrix and TessaroTools share the
// entity code; in a few rules TessaroTools' section loading, mold outlines,
// rotation sections and viewers treat entities their own way. Each program's
// main() sets its variant once, before it makes its first entity; no setting,
// command or file reaches it.

#include <cstdint>

enum class ProgramVariant : std::uint8_t { Ombrix, TessaroTools };

// Ombrix until a program sets another.
ProgramVariant CurrentProgramVariant();
inline bool IsTessaroTools()
{
    return CurrentProgramVariant() == ProgramVariant::TessaroTools;
}

// The program's one setting of its variant: true the first time, false (and
// nothing changes) for every later call.
bool SetProgramVariant(ProgramVariant variant);

// Tests only: runs a scope under the given variant and puts back the one
// before it, whether it was set or not.
class ProgramVariantScope {
public:
    explicit ProgramVariantScope(ProgramVariant variant);
    ~ProgramVariantScope();
    ProgramVariantScope(const ProgramVariantScope&) = delete;
    ProgramVariantScope& operator=(const ProgramVariantScope&) = delete;

private:
    ProgramVariant m_previous;
    bool m_previousSet;
};

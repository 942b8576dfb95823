#pragma once
// The region commands' first step: the objects are picked (nothing selected at
// the start) and the prompt shows the region tolerance.

#include "cad/commands/StepCommand.h"

class RegionStartCommand : public StepCommand {
protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int selected) override;
};

class RegionToleranceCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override;
};

class RegionBoundaryCommand : public RegionToleranceCommand {
protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int selected) override;
};

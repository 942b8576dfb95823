#pragma once
// The program's title and version as the drawings it saves record them (their
// file information) and as messages name it: the program's name until a program
// sets its own text at its start, before any drawing is saved.

#include <string>

const std::string& GetProgramTitleText();
void SetProgramTitleText(const std::string& text);

// The texts of DXF entities as the program shows them: control codes,
// multi-line text formatting and justification. Shared by the import and the
// painting of a DXF drawing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text with its "%%" codes replaced: %%c, %%d, %%p become the Windows-1252
// diameter, degree and plus-minus signs (as UTF-8), %%o and %%u vanish,
// %%% is one "%", %% before any other character is that character.
std::string DxfTranslateControlCodes(std::string_view text);
// The lines of a multi-line text: split at each paragraph break, with its
// formatting codes and grouping braces taken out and its words kept.
std::vector<std::string> DxfSplitMText(std::string_view text);
// Pieces of a text between single spaces (two spaces give an empty piece).
std::vector<std::string> DxfSplitWords(std::string_view text);

// The program's text alignment code of a DXF justification word.
int32_t DxfTextAlignmentCode(uint16_t justification);
// True when the justification anchors a single-line text at its second point.
bool DxfTextUsesSecondPoint(uint16_t justification);

#pragma once
// The rules of the multi-line text sheet that need no window: the rows made
// from the typed text and the limits of the style it edits.

#include <string>
#include <vector>

class CTextStyle;

// Rows from the edit's text, split at "\r\n" (a lone "\n" counts too): tabs
// become five blanks, rows of blanks become empty, empty rows before the first
// and after the last written row are dropped.
std::vector<std::string> MultilineRowsFromText(const std::string& text);
// Width factor into 0.1 .. 20, oblique angle into -60 .. 60 degrees.
void ClampMultilineStyle(CTextStyle& style);

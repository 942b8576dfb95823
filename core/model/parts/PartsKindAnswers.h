#pragma once
// Pieces of the part builder that a kind's home builds its answers from.

class CCurve;
class CQVKCurves;

// Texts: their letters as parts, or the letters' pieces.
void ConvertTextCopy(CCurve& e, CQVKCurves& out, bool forParts);

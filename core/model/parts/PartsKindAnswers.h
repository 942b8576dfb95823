#pragma once
// Pieces of the part builder that a kind's home builds its answers from.

class CCurve;
class CQVKCurves;
class CEdgeGraph;

// Texts: their letters as parts, or the letters' pieces.
void ConvertTextCopy(CCurve& e, CQVKCurves& out, bool forParts);
// Curved kinds give the edges of the polyline they are drawn with.
bool AddDrawnPathEdges(CCurve& c, CEdgeGraph& graph, bool& approximated);
// Curved kinds become their drawn polyline with arcs fitted back in.
void ConvertCurvedCopy(CCurve& e, CQVKCurves& w2);

#pragma once
// Every entity kind of the model, registered when the program starts: each
// kind's operations object and, for the kinds whose records live with their
// own code, its record maker; with them the factories through which the lower
// layers make what a higher one implements (the symbols of line patterns and
// hatch styles, the island lists of regions). The registration sits above
// every layer of the model and is linked whole into each program, so that a
// program that reads entities dispatches them without a set-up call of its
// own. A second call changes nothing.

void RegisterModelKinds();

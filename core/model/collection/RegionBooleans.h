#pragma once
// The program's own pairwise union of path-library regions.

struct PathList;

// The union of the list's regions (the list is consumed) as disjoint
// regions appended to out (created when null).
PathList* UniteRegionList(PathList* list, PathList* out);

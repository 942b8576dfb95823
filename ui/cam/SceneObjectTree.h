#pragma once
// The object tree of a 3D scene shown in a check tree: the scene's groups as
// top-level items with their objects below, and the ticks read back.

#include "mesh/CDati3DView.h"

#include <vector>

class CCheckTreeCtrl;

// Empties the tree and fills it with the items, each group expanded.
void FillSceneObjectTree(CCheckTreeCtrl& tree, const std::vector<C3DObjectTreeItem>& items);
// The items as the tree shows them now, for the scene to apply.
std::vector<C3DObjectTreeItem> ReadSceneObjectTree(const CCheckTreeCtrl& tree);

#pragma once
// The two machines a stack of rotary parts is cut on: a lathe (the block turns
// on a horizontal axis) or a rotating table (a vertical one).

enum class StackedMachine { Lathe = 0, Table = 1 };

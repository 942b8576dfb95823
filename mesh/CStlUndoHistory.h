#pragma once
// The undo history of an STL file open in the placing tools: how many steps
// it keeps. The steps themselves come with the tools that record them.

#include <cstdint>

class CStlUndoHistory {
public:
    explicit CStlUndoHistory(int32_t depth) : m_depth(depth) {}
    int32_t Depth() const { return m_depth; }

private:
    int32_t m_depth;
};

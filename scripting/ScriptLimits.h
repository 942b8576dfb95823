#pragma once
// Sizes of the texts scripts read. A longer text is refused with a message
// before it is read: a stray file (a drawing renamed, a log) must not take
// the machine's memory or keep the program busy for minutes.

#include <cstddef>

// A script's own text: the file run, a text it executes or includes.
inline constexpr std::size_t kMaxScriptTextBytes = std::size_t{1} << 20;
// A file a script reads through its file reader (the largest text a script
// may hold).
inline constexpr std::size_t kMaxScriptReadBytes = std::size_t{64} << 20;

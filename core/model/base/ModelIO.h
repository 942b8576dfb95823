#pragma once
// Fixed-width values of model records. Reads are checked: a short read yields
// zero and marks the file failed, so a reader takes a run of fields and then
// asks the file once whether they were all there.

#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <string>
#include <type_traits>

template <class T>
T ReadValue(CMemFile& file)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T v{};
    if (!file.ReadExact(&v, sizeof v))
        v = T{};
    return v;
}

template <class T>
void WriteValue(CMemFile& file, T v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    file.Write(&v, sizeof v);
}

inline std::string ReadString(CMemFile& file)
{
    std::string s;
    ReadStringFromMemFile(file, s);
    return s;
}

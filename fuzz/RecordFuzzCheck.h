#pragma once
// The check of a kind record reader on arbitrary bytes: a record that reads
// must write back to bytes that read again and write the same; one that does
// not read leaves the record as it was.

#include "platform/base/CMioMemFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

template <class Record>
std::vector<uint8_t> RecordFuzzBytes(const Record& r)
{
    CMioMemFile out;
    r.Write(out);
    return out.Detach();
}

// The bytes the record writes once it has read them, for checks that go on
// with the record; nothing when the reader refused them.
template <class Record>
std::optional<std::vector<uint8_t>> CheckRecordReader(const uint8_t* data, size_t size)
{
    Record r;
    const std::vector<uint8_t> before = RecordFuzzBytes(r);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!r.Read(file)) {
        if (RecordFuzzBytes(r) != before)
            __builtin_trap();
        return std::nullopt;
    }
    std::vector<uint8_t> first = RecordFuzzBytes(r);
    Record again;
    CMioMemFile back(first, 0);
    if (!again.Read(back) || RecordFuzzBytes(again) != first)
        __builtin_trap();
    return first;
}

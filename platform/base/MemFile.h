#pragma once
// A growable file in memory: the object through which every record serialises
// itself. Values are little-endian with fixed widths. Readers of outside data use
// the checked Read helpers: a short read or a count larger than the bytes left
// marks the file failed, and the reader reports a format error.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "memory files are little-endian");

// Raised when a file that cannot grow (growth step 0) is written past its buffer.
class CMemoryException : public std::runtime_error {
public:
    CMemoryException() : std::runtime_error("memory file cannot grow") {}
};

class CMemFile {
public:
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    explicit CMemFile(uint32_t growBytes = 1024) : m_growBytes(growBytes) {}
    // Attached to a copy of an existing buffer. With growth step 0 the file
    // length is the buffer size and the file cannot grow; otherwise it starts empty.
    CMemFile(std::vector<uint8_t> buffer, uint32_t growBytes) { Attach(std::move(buffer), growBytes); }
    virtual ~CMemFile() = default;

    CMemFile(const CMemFile&) = delete;
    CMemFile& operator=(const CMemFile&) = delete;

    // Nothing for n = 0. Grows in whole growth steps; throws CMemoryException
    // when the file cannot grow.
    void Write(const void* src, std::size_t n);
    // Copies min(n, bytes left) bytes; 0 when the position is at or past the end.
    std::size_t Read(void* dst, std::size_t n);

    uint64_t Seek(int64_t offset, SeekPosition from);
    void SeekToBegin() { Seek(0, begin); }
    uint64_t GetPosition() const { return m_position; }
    uint64_t GetLength() const { return m_fileSize; }
    void SetLength(uint64_t length);
    uint64_t GetBufferSize() const { return m_buffer.size(); }
    uint32_t GetGrowBytes() const { return m_growBytes; }
    // Empties the file and frees its buffer.
    void Close();

    void Attach(std::vector<uint8_t> buffer, uint32_t growBytes);
    // Reads over bytes the file does not own (they must outlive its reading);
    // such a file cannot be written or grown.
    void AttachView(const uint8_t* data, uint64_t size);
    // No byte before the position will be read again: a file over bytes it
    // can hand back early may do so. A read below the handed-back part fails.
    // Nothing by default.
    virtual void ReleaseBefore(uint64_t position) { (void)position; }
    // Hands the buffer over, cut to the file length, and leaves the file empty.
    std::vector<uint8_t> Detach();

    // The file's bytes, [0, GetLength()).
    const uint8_t* Data() const { return m_view ? m_view : m_buffer.data(); }

    uint64_t BytesLeft() const { return m_position < m_fileSize ? m_fileSize - m_position : 0; }

    // Typed writers.
    void WriteInt32(int32_t v) { WriteValue(v); }
    void WriteUInt32(uint32_t v) { WriteValue(v); }
    void WriteInt16(int16_t v) { WriteValue(v); }
    void WriteUInt16(uint16_t v) { WriteValue(v); }
    void WriteUInt8(uint8_t v) { WriteValue(v); }
    void WriteDouble(double v) { WriteValue(v); }

    // Checked readers: false and the file marked failed when the bytes are not
    // all there (the value is then 0).
    bool ReadInt32(int32_t& v) { return ReadValue(v); }
    bool ReadUInt32(uint32_t& v) { return ReadValue(v); }
    bool ReadInt16(int16_t& v) { return ReadValue(v); }
    bool ReadUInt16(uint16_t& v) { return ReadValue(v); }
    bool ReadUInt8(uint8_t& v) { return ReadValue(v); }
    bool ReadDouble(double& v) { return ReadValue(v); }
    bool ReadExact(void* dst, std::size_t n);

    // A count of elements of elemSize bytes that are about to be read: false (and
    // failed) when it is negative or larger than what is left, so that no reader
    // ever allocates for data that cannot be there.
    bool CheckCount(int64_t count, std::size_t elemSize);

    // Whether records in this file carry their in-memory-only members (the erase
    // marks of undo and clipboard transfers). A file bound for disk does not.
    virtual bool CarriesMemoryFields() const { return false; }

    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }
    void ClearFailed() { m_failed = false; }

private:
    template <class T>
    void WriteValue(T v)
    {
        Write(&v, sizeof v);
    }
    template <class T>
    bool ReadValue(T& v)
    {
        if (!ReadExact(&v, sizeof v)) {
            v = T{};
            return false;
        }
        return true;
    }
    void GrowTo(uint64_t newEnd);

protected:
    // Bytes below this were handed back (ReleaseBefore).
    void SetReleasedBelow(uint64_t position) { m_releasedBelow = position; }

private:
    std::vector<uint8_t> m_buffer;
    uint64_t m_fileSize = 0;
    uint64_t m_position = 0;
    uint32_t m_growBytes = 1024;
    bool m_failed = false;
    const uint8_t* m_view = nullptr;
    uint64_t m_releasedBelow = 0;
};

/*
 * Keeps a byte buffer with a position and a separate file length, so the buffer may be larger than
 * the file. Writes pass through GrowTo, which either provides the room or throws before any byte
 * changes; reads go through Data() and so work alike on owned bytes and on a view. A failed
 * checked read sets m_failed, which stays set through later reads and seeks until the file is
 * cleared, closed or attached anew.
 */
#include "platform/base/MemFile.h"

#include <algorithm>

void CMemFile::GrowTo(uint64_t newEnd)
{
    // A view is never let through here, even when no growth is needed, because its bytes belong to
    // someone else.
    if (newEnd <= m_buffer.size() && !m_view)
        return;
    if (m_growBytes == 0 || m_view)
        throw CMemoryException();
    // Whole growth steps; the vector itself grows geometrically underneath, so
    // writing a large file stays linear.
    const uint64_t steps = (newEnd - m_buffer.size() + m_growBytes - 1) / m_growBytes;
    // With a step of 1024 and a buffer of 1024, an end of 1500 needs 476 more bytes: one step,
    // giving 2048.
    m_buffer.resize(m_buffer.size() + steps * m_growBytes);
}

void CMemFile::Write(const void* src, std::size_t n)
{
    if (n == 0)
        return;
    GrowTo(m_position + n);
    std::memcpy(m_buffer.data() + m_position, src, n);
    m_position += n;
    // Overwriting bytes in the middle must not shorten the file.
    m_fileSize = std::max(m_fileSize, m_position);
}

std::size_t CMemFile::Read(void* dst, std::size_t n)
{
    if (n == 0 || m_position >= m_fileSize)
        return 0;
    if (m_position < m_releasedBelow) {
        // Those bytes are gone: the reader is out of step.
        m_position = m_fileSize;
        m_failed = true;
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(n, m_fileSize - m_position));
    std::memcpy(dst, Data() + m_position, count);
    m_position += count;
    return count;
}

bool CMemFile::ReadExact(void* dst, std::size_t n)
{
    // Checked before copying, so dst is left untouched when the bytes run short.
    if (BytesLeft() < n) {
        // Consume what is there so that a reader never loops in place.
        m_position = std::max(m_position, m_fileSize);
        m_failed = true;
        return false;
    }
    return Read(dst, n) == n || n == 0;
}

bool CMemFile::CheckCount(int64_t count, std::size_t elemSize)
{
    // Dividing avoids the overflow that count * elemSize could have: with 10 bytes left and
    // elements of 4, a count of 2 passes and 3 fails.
    if (count < 0 || (elemSize != 0 && static_cast<uint64_t>(count) > BytesLeft() / elemSize)) {
        m_failed = true;
        return false;
    }
    return true;
}

uint64_t CMemFile::Seek(int64_t offset, SeekPosition from)
{
    int64_t base = 0;
    if (from == current)
        base = static_cast<int64_t>(m_position);
    else if (from == end)
        base = static_cast<int64_t>(m_fileSize);
    const int64_t pos = base + offset;
    // A target before the start becomes 0, but one past the end is kept: a read there gives 0
    // bytes and a write grows the file.
    m_position = pos < 0 ? 0 : static_cast<uint64_t>(pos);
    return m_position;
}

void CMemFile::SetLength(uint64_t length)
{
    GrowTo(length);
    m_fileSize = length;
    m_position = std::min(m_position, m_fileSize);
}

void CMemFile::Close()
{
    // The growth step is kept, so after a view it is still 0 and the file cannot grow until Attach
    // sets another.
    m_view = nullptr;
    m_releasedBelow = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_fileSize = 0;
    m_position = 0;
    m_failed = false;
}

void CMemFile::Attach(std::vector<uint8_t> buffer, uint32_t growBytes)
{
    m_view = nullptr;
    m_releasedBelow = 0;
    m_buffer = std::move(buffer);
    m_growBytes = growBytes;
    // With a growth step the buffer is only room to write into, so the length starts at 0.
    m_fileSize = growBytes == 0 ? m_buffer.size() : 0;
    m_position = 0;
    m_failed = false;
}

void CMemFile::AttachView(const uint8_t* data, uint64_t size)
{
    m_buffer = {};
    m_view = data;
    m_growBytes = 0;
    m_fileSize = data ? size : 0;
    m_position = 0;
    m_releasedBelow = 0;
    m_failed = false;
}

std::vector<uint8_t> CMemFile::Detach()
{
    if (m_view) {
        // A view owns no bytes: the caller gets a copy.
        std::vector<uint8_t> copy(m_view, m_view + m_fileSize);
        m_view = nullptr;
        m_releasedBelow = 0;
        m_fileSize = 0;
        m_position = 0;
        return copy;
    }
    std::vector<uint8_t> out = std::move(m_buffer);
    out.resize(static_cast<std::size_t>(m_fileSize));
    m_buffer = {};
    m_fileSize = 0;
    m_position = 0;
    return out;
}

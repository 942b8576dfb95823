#pragma once
// A named block of shared memory that another program opens by its name, read
// and written only by this user (mode 0600). Each Create makes the block anew
// at exactly the size asked for: a block of that name left by an earlier
// run, or still held by a reader, is unlinked first, so nothing is ever
// written past the end of a smaller block made elsewhere. The block stays
// under its name until the next Create or Remove, so that a program started
// later still finds it.

#include <cstddef>
#include <cstdint>
#include <string>

class SharedMemoryBlock {
public:
    SharedMemoryBlock() = default;
    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    // Unlinks the block this object made before, then makes name ("/" and a
    // word) holding the bytes. False (and error says why) when it cannot be
    // made; nothing of this object's is then left under the name.
    bool Create(const std::string& name, const void* data, std::size_t size, std::string* error = nullptr);
    // Unlinks the block this object made, if any.
    void Remove();
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

// The bytes of the block of that name as another program would see them;
// false when there is none.
bool ReadSharedMemoryBlock(const std::string& name, std::string& bytes, uint32_t* mode = nullptr);

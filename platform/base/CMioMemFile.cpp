/*
 * Creates memory files by class name and moves strings through them as records of a length and
 * Windows-1252 bytes, converting from and to UTF-8 on the way.
 */
#include "platform/base/CMioMemFile.h"

#include "platform/base/Encoding.h"

std::unique_ptr<CMemFile> CreateMemFileByClassName(const std::string& className)
{
    if (className == "CMioMemFile")
        return std::make_unique<CMioMemFile>();
    if (className == "CMioMemFile2")
        return std::make_unique<CMioMemFile2>();
    return nullptr;
}

void WriteStringToMemFile(CMemFile& file, const std::string& text)
{
    const std::string bytes = Utf8ToCp1252(text);
    // The length counts the converted bytes, not the UTF-8 ones: "é" is two bytes in memory but is
    // stored with length 1.
    file.WriteUInt32(static_cast<uint32_t>(bytes.size()));
    file.Write(bytes.data(), bytes.size());
}

bool ReadStringFromMemFile(CMemFile& file, std::string& text)
{
    text.clear();
    // Bytes of the length that are missing stay 0, as a short read leaves them.
    uint8_t lenBytes[4] = {0, 0, 0, 0};
    const std::size_t got = file.Read(lenBytes, 4);
    uint32_t length = 0;
    std::memcpy(&length, lenBytes, 4);
    bool ok = got == 4;
    // With a length of 1000 and 20 bytes left, 20 are read and the result is false.
    if (length > file.BytesLeft()) {
        length = static_cast<uint32_t>(file.BytesLeft());
        ok = false;
    }
    std::string raw(length, '\0');
    file.Read(raw.data(), length);
    // Cut only after the whole record is read, so the file stands at the next record.
    if (const auto zero = raw.find('\0'); zero != std::string::npos)
        raw.resize(zero);
    text = Cp1252ToUtf8(raw);
    if (!ok)
        file.SetFailed();
    return ok;
}

std::string ReadStringFromMemFile(CMemFile& file)
{
    std::string text;
    ReadStringFromMemFile(file, text);
    return text;
}

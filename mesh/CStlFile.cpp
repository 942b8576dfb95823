#include "mesh/CStlFile.h"

#include "core/settings/FileException.h"
#include "platform/base/FileIO.h"

#include <cerrno>
#include <cstring>
#include <vector>

bool CStlFile::Read(const std::filesystem::path& path)
{
    PtrArrayDeleteAll(solids);
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!ReadWholeFile(path, bytes)) {
        ReportFileException(path.string(), FileErrorCauseFromErrno(errno == 0 ? EIO : errno));
        return false;
    }
    return ReadBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path.stem().string(),
                     path.string());
}

bool CStlFile::ReadBytes(std::string_view bytes, const std::string& title, const std::string& fileName)
{
    PtrArrayDeleteAll(solids);
    // Compared as text: a zero byte among the first five ends the comparison.
    const std::string_view first = bytes.substr(0, 5);
    if (first == "solid") {
        CStlTextStream text(bytes);
        solids.ReadTextSolids(text);
        if (!solids.empty())
            return true;
    }
    CStlByteStream binary(bytes);
    if (binary.Remaining() >= stl_format::kHeaderBytes) {
        binary.Skip(stl_format::kHeaderBytes);
        if (solids.ReadBinarySolid(binary, title))
            return true;
    }
    // Too short for a header and a count, or a count beyond the bytes there.
    PtrArrayDeleteAll(solids);
    ReportFileException(fileName, FileErrorCause::endOfFile);
    return false;
}

std::string CStlFile::BinaryBytes() const
{
    std::string out(stl_format::kHeaderBytes, ' ');
    solids.WriteBinaryBodies(out);
    return out;
}

bool CStlFile::WriteBinary(const std::filesystem::path& path) const
{
    const std::string bytes = BinaryBytes();
    errno = 0;
    if (!WriteFileAtomic(path, bytes.data(), bytes.size())) {
        ReportFileException(path.string(), FileErrorCauseFromErrno(errno == 0 ? EIO : errno));
        return false;
    }
    return true;
}

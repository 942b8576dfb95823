/*
 * Turns the bytes of an STL file into solids and solids back into bytes, leaving the parsing and
 * the record layout to CStlSolid and its array. Read loads the whole file and passes it to
 * ReadBytes, which tries text first and then binary over the same bytes. Writing goes the other
 * way: the complete output is built in memory before WriteFileAtomic gets it. Failures go to the
 * file message, and a failed read also leaves its reason in m_readFailure. The list at the end
 * owns its files and hands out their numbers.
 */
#include "mesh/CStlFile.h"

#include "core/settings/FileException.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cerrno>
#include <cstring>
#include <vector>

// A default-constructed file has no history, so assigning from one shows no warning.
CStlFile::CStlFile(int32_t number) : fileNumber(number), undoHistory(std::make_unique<CStlUndoHistory>(kUndoDepth)) {}

CStlFile& CStlFile::operator=(const CStlFile& source)
{
    // Leaves before the history check, so assigning a file to itself shows no box.
    if (&source == this)
        return *this;
    // Only the source's history matters here, and the copy goes ahead after the box; this file
    // keeps its own name, placement, number and history.
    if (source.undoHistory)
        GetReporter().ShowMessage(0, kStlAssignHistoryText, MessageType::Warning);
    solids.CopyFrom(source.solids);
    return *this;
}

bool CStlFile::Read(const std::filesystem::path& path)
{
    // Cleared before the file is opened, so a path that cannot be read leaves no solids of the
    // previous file behind.
    PtrArrayDeleteAll(solids);
    m_readFailure.clear();
    // Memory placed in large pages before the read: a file of a million
    // triangles is read with a few faults, not thousands.
    CReleasableFileBytes bytes;
    // A failed read need not set errno. Zeroing it first keeps an older error out of the message,
    // and a value still 0 is reported as EIO.
    errno = 0;
    if (!bytes.Read(path, UINT64_MAX)) {
        m_readFailure = "the file cannot be opened";
        ReportFileException(path.string(), FileErrorCauseFromErrno(errno == 0 ? EIO : errno));
        return false;
    }
    return ReadBytes(
        std::string_view(reinterpret_cast<const char*>(bytes.Data()), static_cast<std::size_t>(bytes.Size())),
        path.stem().string(), path.string());
}

bool CStlFile::ReadBytes(std::string_view bytes, const std::string& title, const std::string& fileName)
{
    // Cleared again because callers may come here directly with bytes in memory.
    PtrArrayDeleteAll(solids);
    m_readFailure.clear();
    std::string textFailure;
    // Compared as text: a zero byte among the first five ends the comparison.
    const std::string_view first = bytes.substr(0, 5);
    // A binary header may also begin with "solid", so this only picks what is tried first. One
    // solid read as text settles it; with none, the same bytes are read again from the start as
    // binary.
    if (first == "solid") {
        CStlTextStream text(bytes);
        solids.ReadTextSolids(text, &textFailure);
        if (!solids.empty())
            return true;
        // ReadText gives no reason when it finds no opening "solid " line, so one is supplied
        // here.
        if (textFailure.empty())
            textFailure = "no solid";
    }
    CStlByteStream binary(bytes);
    // Stands as the reason only below 80 bytes; with 80 to 83 bytes the solid's reader replaces it
    // with its own.
    std::string binaryFailure = "shorter than the 84 bytes of a header and a count";
    if (binary.Remaining() >= stl_format::kHeaderBytes) {
        binary.Skip(stl_format::kHeaderBytes);
        if (solids.ReadBinarySolid(binary, title, firstPartOnly, &binaryFailure))
            return true;
    }
    // Too short for a header and a count, or a count beyond the bytes there.
    PtrArrayDeleteAll(solids);
    m_readFailure = textFailure.empty() ? binaryFailure : "as text, " + textFailure + "; as binary, " + binaryFailure;
    ReportFileException(fileName, FileErrorCause::endOfFile);
    return false;
}

std::string CStlFile::BinaryBytes() const
{
    // The blanks also keep the text route of ReadBytes away from the file, since it does not begin
    // with "solid".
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

std::filesystem::path CStlFile::NumberedPath(const std::filesystem::path& path, int32_t index)
{
    std::filesystem::path numbered = path;
    // Only the last extension is split off: index 0 of "part.v2.stl" gives "part.v2#1.stl" in the
    // same directory.
    numbered.replace_filename(path.stem().string() + "#" + std::to_string(index + 1) + path.extension().string());
    return numbered;
}

bool CStlFile::WriteBinaryPerSolid(const std::filesystem::path& path, int messageId)
{
    if (solids.size() < 2)
        return WriteBinary(path);
    if (messageId != 0) {
        std::string format = GetStringText(messageId);
        // The built-in text stands in for this one message only; another id with an empty string
        // keeps it empty.
        if (format.empty() && messageId == IDS_STL_NUMBERED_FILES)
            format = kStlNumberedFilesText;
        GetReporter().ShowMessage(messageId,
                                  FormatText(format, {static_cast<long long>(solids.GetSize()), path.string()}),
                                  MessageType::Information);
    }
    bool allWritten = true;
    for (int32_t i = 0; i < solids.GetSize(); ++i) {
        std::string bytes(stl_format::kHeaderBytes, ' ');
        // Each file gets its own header and its solid's own count, so it can be read on its own.
        solids[static_cast<std::size_t>(i)]->WriteBinary(bytes);
        const std::filesystem::path target = NumberedPath(path, i);
        errno = 0;
        if (!WriteFileAtomic(target, bytes.data(), bytes.size())) {
            ReportFileException(target.string(), FileErrorCauseFromErrno(errno == 0 ? EIO : errno));
            allWritten = false;
        }
    }
    return allWritten;
}

CStlFile* CStlFileArray::AddNew()
{
    // Counts up before use, so the first file is number 1. The array owns the file; the pointer
    // returned ends with its removal.
    push_back(std::make_unique<CStlFile>(++m_runningNumber));
    return back().get();
}

void CStlFileArray::RemoveAll()
{
    PtrArrayDeleteAll(*this);
    m_runningNumber = 0;
}

// The running number stays: after files 1 and 2, removing the last and adding another gives number
// 3.
void CStlFileArray::RemoveLast()
{
    if (!empty())
        pop_back();
}

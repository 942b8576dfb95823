// Files kept beside a drawing: the auto-save backup, named clipboard files,
// named selection sets and the exchange file of another running program.

#include "core/model/drawing/CCadDrawing.h"

#include "core/model/base/ModelIO.h"
#include "core/settings/FileUtils.h"
#include "platform/base/FileIO.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kBackupExtension = ".bck1";
constexpr const char* kBackupTempSuffix = ".temp";
constexpr const char* kUnnamedDrawing = "unnamed.vk1";
constexpr const char* kClipboardExtension = ".cpy";
constexpr const char* kSelectionExtension = ".sel";
constexpr const char* kExchangeFileName = "CVKV3";
constexpr uint32_t kBytesPerEntity = 200;
constexpr uint32_t kFileMargin = 100000;

uint32_t InitialSize(const CQVKCurves* curves)
{
    const uint64_t n = curves ? static_cast<uint64_t>(curves->GetSize()) : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(n * kBytesPerEntity + kFileMargin, 64u << 20));
}

// The base names of the files in folder with the extension.
int ListFiles(const std::filesystem::path& folder, const std::string& extension, std::vector<std::string>* names)
{
    int count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) || it->path().extension() != extension)
            continue;
        ++count;
        if (names)
            names->push_back(it->path().stem().string());
    }
    if (names)
        std::sort(names->begin(), names->end());
    return count;
}

void ReportWriteFailure(const std::string& path, const std::string& why)
{
    ReportMessage(IDS_FILE_SAVE_FAILED, {path, why}, MessageType::Error);
}

std::filesystem::path SharedFolder()
{
    return GetDataFolder().parent_path() / "Shared";
}
}  // namespace

// --- backup ---------------------------------------------------------------------------------

std::string CCadDrawing::GetBackupPath(const std::string& drawingPath)
{
    // Only the file name's own extension is replaced: dots in folder names
    // do not count.
    const std::size_t slash = drawingPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = drawingPath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    const std::string stem = drawingPath.substr(nameStart, dot - nameStart);
    const std::size_t maxName = MaxFileNameBytes(
        drawingPath.substr(0, nameStart).empty() ? std::string(".") : drawingPath.substr(0, nameStart));
    if (stem.size() + std::strlen(kBackupExtension) <= maxName)
        return drawingPath.substr(0, dot) + kBackupExtension;
    // A name too long for its backup (a drawing name near the folder's limit)
    // keeps its start, cut at a character boundary, and gets "~" and eight hex
    // digits of a hash of the whole drawing name, so that drawings that begin
    // alike keep backups of their own. The backup stays beside the drawing,
    // begins as it does and ends in ".bck1", where the crash-recovery open
    // looks; the cut leaves room for the ".temp" of its temporary name too.
    const std::string name = drawingPath.substr(nameStart);
    uint32_t hash = 2166136261u;  // FNV-1a: the same name gives the same backup in every run
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%08x", hash);
    const std::size_t fixed = std::strlen(tag) + std::strlen(kBackupExtension) + std::strlen(kBackupTempSuffix);
    std::size_t keep = maxName > fixed ? std::min(stem.size(), maxName - fixed) : 0;
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
        --keep;
    return drawingPath.substr(0, nameStart) + stem.substr(0, keep) + tag + kBackupExtension;
}

void CCadDrawing::SaveBackup()
{
    if (backupRunning.exchange(true))
        return;
    struct Running {
        CCadDrawing& d;
        ~Running()
        {
            d.lastBackupTime = d.clock();
            d.backupRunning = false;
        }
    } running{*this};
    if (changesSinceBackup.load() == 0)
        return;
    // Everything of the drawing is read while the user-interface thread is
    // kept out; the write to disk happens after the gate is open again.
    BeginWrite();
    // What the backup holds: changes made after the gate opens stay counted.
    const int32_t taken = changesSinceBackup.load();
    const std::string name = filePath.empty() ? (GetDocumentsFolder() / kUnnamedDrawing).string() : filePath;
    const std::string target = GetBackupPath(name);
    CMioMemFile file(InitialSize(curves.get()));
    file.m_nFileForm = 1;
    const bool written = !target.empty() && WriteStream(file, clock(), false);
    EndWrite();
    if (!written)
        return;
    // Written under ".bck1.temp" beside the target and renamed over it: the
    // old backup stays whole until the new one is complete. A failure stays
    // silent (this thread has no user interface) and the next tick tries again.
    const std::string tempName = std::filesystem::path(target).filename().string() + kBackupTempSuffix;
    AtomicFileWriter out;
    const bool opened = tempName.size() <= NAME_MAX ? out.Open(target, tempName) : out.Open(target);
    if (opened && out.Write(file.Data(), static_cast<std::size_t>(file.GetLength())) && out.Commit())
        changesSinceBackup.fetch_sub(taken);
}

// --- clipboard files ------------------------------------------------------------------------

std::string CCadDrawing::GetClipboardFilePath(const std::string& name, bool makeValid) const
{
    std::string n = name;
    if (makeValid)
        MakeValidFileName(n);
    return (GetTempFolder() / (n + kClipboardExtension)).string();
}

bool CCadDrawing::WriteClipboardFile(const std::string& name, double baseX, double baseY)
{
    if (!curves)
        return false;
    const std::string path = GetClipboardFilePath(name, true);
    if (!curves->CheckStorable(path, true))
        return false;
    CMioMemFile file(InitialSize(curves.get()));
    curves->WriteToMemFile(file, true, true);
    WriteValue(file, baseX);
    WriteValue(file, baseY);
    std::string error;
    if (!WriteFileAtomic(path, file.Data(), static_cast<std::size_t>(file.GetLength()), &error)) {
        ReportWriteFailure(path, error);
        return false;
    }
    return true;
}

bool CCadDrawing::ReadClipboardFile(const std::string& name, CPoint2D& base, CQVKCurves* target)
{
    if (!target)
        return false;
    const std::string path = GetClipboardFilePath(name, true);
    target->RemoveAllCurves();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return false;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {path, error}, MessageType::Error);
        return false;
    }
    CMioMemFile file(std::move(bytes), 0);
    if (!target->ReadFromMemFile(file, true, true, false, false))
        return false;
    const double x = ReadValue<double>(file);
    const double y = ReadValue<double>(file);
    if (!file.Failed())
        base = CPoint2D(x, y);
    return true;
}

int CCadDrawing::ListClipboardFiles(std::vector<std::string>& names) const
{
    names.clear();
    return ListFiles(GetTempFolder(), kClipboardExtension, &names);
}

bool CCadDrawing::HasClipboardFiles() const
{
    return ListFiles(GetTempFolder(), kClipboardExtension, nullptr) > 0;
}

// --- selection sets -------------------------------------------------------------------------

std::string CCadDrawing::GetSelectionSetPath(const std::string& name, bool makeValid) const
{
    const std::filesystem::path folder = GetTempFolder() / ("Doc#" + std::to_string(documentSerial));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string n = name;
    if (makeValid)
        MakeValidFileName(n);
    return (folder / (n + kSelectionExtension)).string();
}

bool CCadDrawing::SaveSelectionSet(const std::string& name)
{
    if (!curves)
        return false;
    const std::string path = GetSelectionSetPath(name, true);
    std::vector<int32_t> ids;
    curves->CollectIds(ids, true, true);
    CMioMemFile file(static_cast<uint32_t>(4 + ids.size() * 4));
    WriteValue(file, static_cast<int32_t>(ids.size()));
    for (int32_t v : ids)
        WriteValue(file, v);
    std::string error;
    if (!WriteFileAtomic(path, file.Data(), static_cast<std::size_t>(file.GetLength()), &error)) {
        ReportWriteFailure(path, error);
        return false;
    }
    return true;
}

bool CCadDrawing::RestoreSelectionSet(const std::string& name)
{
    if (!curves)
        return false;
    const std::string path = GetSelectionSetPath(name, true);
    curves->SelectAll(false, 0);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return false;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {path, error}, MessageType::Error);
        return false;
    }
    CMioMemFile file(std::move(bytes), 0);
    const int32_t count = ReadValue<int32_t>(file);
    // Only the ids that are there: a count beyond the file is cut to it.
    const int32_t there = static_cast<int32_t>(std::min<uint64_t>(file.BytesLeft() / 4, count > 0 ? count : 0));
    const int mode = there == 1 ? 1 : 0;
    for (int32_t i = 0; i < there; ++i)
        if (CCurve* c = curves->FindCurveById(ReadValue<int32_t>(file)))
            c->SetSelected(true, mode);
    return true;
}

int CCadDrawing::ListSelectionSets(std::vector<std::string>& names) const
{
    names.clear();
    const std::filesystem::path folder = std::filesystem::path(GetSelectionSetPath("x", false)).parent_path();
    return ListFiles(folder, kSelectionExtension, &names);
}

bool CCadDrawing::HasSelectionSets() const
{
    const std::filesystem::path folder = std::filesystem::path(GetSelectionSetPath("x", false)).parent_path();
    return ListFiles(folder, kSelectionExtension, nullptr) > 0;
}

// --- exchange file --------------------------------------------------------------------------

std::string CCadDrawing::GetExchangeFilePath()
{
    return (SharedFolder() / kExchangeFileName).string();
}

bool CCadDrawing::IsExchangeFileValid(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int32_t word = 0;
    const bool read = std::fread(&word, sizeof word, 1, f) == 1;
    std::fclose(f);
    return read && word == static_cast<int32_t>(path.size());
}

bool CCadDrawing::FindExchangeFile(std::string& path)
{
    path = GetExchangeFilePath();
    if (IsExchangeFileValid(path))
        return true;
    path.clear();
    return false;
}

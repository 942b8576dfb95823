#include "cad/commands/edit/TransferFile.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Base x, base y and the reserved word after the collection block.
constexpr uint64_t kTrailerBytes = 2 * sizeof(double) + sizeof(int32_t);
// A transfer file larger than this is no transfer file of ours.
constexpr uint64_t kLargestTransferFile = uint64_t{2} << 30;

// Keeps the readers' own messages off the screen while the transfer file is
// read: a file that does not read pastes nothing, and the paste says so.
class SilentReporter : public IReporter {
public:
    SilentReporter() : m_previous(SetReporter(this)) {}
    ~SilentReporter() override { SetReporter(m_previous); }
    SilentReporter(const SilentReporter&) = delete;
    SilentReporter& operator=(const SilentReporter&) = delete;
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }

private:
    IReporter* m_previous;
};

}  // namespace

CPoint2D& PasteBaseOffset()
{
    static CPoint2D offset(0, 0);
    return offset;
}

std::string TransferFilePath()
{
    return CCadDrawing::GetExchangeFilePath();
}

bool WriteTransferFile(const CQVKCurves& curves, const CPoint2D& base, std::string& error)
{
    const std::string path = TransferFilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    CMioMemFile file(64 * 1024);
    file.WriteInt32(static_cast<int32_t>(path.size()));
    curves.WriteToMemFile(file, true, true);
    file.WriteDouble(base.x);
    file.WriteDouble(base.y);
    file.WriteInt32(0);
    std::string why;
    if (!WriteFileAtomic(path, file.Data(), static_cast<std::size_t>(file.GetLength()), &why)) {
        error = "The file '" + path + "' could not be written: " + why;
        return false;
    }
    return true;
}

bool ReadTransferFile(CQVKCurves& target, double targetUnitFactor)
{
    target.RemoveAllCurves();
    std::string path;
    if (!CCadDrawing::FindExchangeFile(path))
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, nullptr, kLargestTransferFile))
        return false;
    CMioMemFile file(std::move(bytes), 0);
    int32_t check = 0;
    // The check word again: the file may have been replaced since it was found.
    if (!file.ReadInt32(check) || check != static_cast<int32_t>(path.size()))
        return false;
    {
        SilentReporter quiet;
        if (!target.ReadFromMemFile(file, false, true, false, false) || file.Failed()) {
            target.RemoveAllCurves();
            return false;
        }
    }
    double x = 0.0;
    double y = 0.0;
    if (file.BytesLeft() < kTrailerBytes || !file.ReadDouble(x) || !file.ReadDouble(y) || !std::isfinite(x) ||
        !std::isfinite(y)) {
        target.RemoveAllCurves();
        return false;
    }
    PasteBaseOffset() = CPoint2D(x, y);
    if (targetUnitFactor > 0.0 && target.unitFactor > 0.0) {
        const double ratio = target.unitFactor / targetUnitFactor;
        if (std::fabs(ratio - 1.0) > geometry_tol::kLength)
            target.ScaleAll(CPoint2D(x, y), ratio);
    }
    return true;
}

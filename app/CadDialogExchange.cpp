// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/CaughtException.h"
#include "platform/base/FileIO.h"

#include "app/CadDialogExchange.h"

#include "app/OutsidePrograms.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/cam/CadCurvesEditPort.h"
#include "platform/base/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Sends curves to a second program through the exchange file and takes back what that program
// leaves there. Both edit functions go through RunCopyOn, which clears the old file, writes the
// new one, waits for the program to end and reads the file again. EditCurveInCadDialog then joins
// the result into paths and copies one of them over the entity, while EditCurvesInCadDialog
// empties the caller's collection and reads the file into it a second time.
// InstallCadDialogExchangePort makes the latter reachable from the dialogs.
constexpr int kMostKept = 200;
constexpr double kJoinTolerance = 0.1;

// Appends the value's bytes as they lie in memory, so T must be a plain type. Callers name T
// explicitly because it fixes the width of the field: Put<int32_t> adds four bytes, Put<double>
// eight.
template <typename T>
void Put(std::vector<uint8_t>& bytes, T value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

}  // namespace

bool WriteExchangeFile(CQVKCurves& curves)
{
    const std::string path = CCadDrawing::GetExchangeFilePath();
    std::error_code ec;
    // Taking the error code keeps a failure here from throwing; a folder that is still absent
    // shows up as a failed stream at the end.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    curves.SelectAll(true, 1);
    CMioMemFile block;
    if (!curves.WriteToMemFile(block, true, false))
        return false;
    std::vector<uint8_t> bytes;
    // Only the length of the path is stored, not its text: a path of 20 characters gives the
    // number 20. ReadExchangeFile skips this field without comparing it.
    Put<int32_t>(bytes, static_cast<int32_t>(path.size()));
    const std::vector<uint8_t> collection = block.Detach();
    bytes.insert(bytes.end(), collection.begin(), collection.end());
    Put<double>(bytes, 0.0);
    Put<double>(bytes, 0.0);
    Put<int32_t>(bytes, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool ReadExchangeFile(CQVKCurves& target)
{
    std::string path;
    if (!CCadDrawing::FindExchangeFile(path))
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.size() < sizeof(int32_t))
        return false;
    // The collection starts right after the length field, so that field is cut off first. The size
    // test above guarantees that there are four bytes to erase.
    bytes.erase(bytes.begin(), bytes.begin() + sizeof(int32_t));
    try {
        CMioMemFile file(std::move(bytes), 0);
        return target.ReadFromMemFile(file, false, true, false, false);
    } catch (const std::exception& error) {
        // What was read stays in target.
        HandleCaughtException("COmbrixApp::PasteCurves", error);
        return false;
    }
}

namespace {

// Writes curves as the exchange file, runs the copy and reads what it wrote
// back into back; false when the copy did not finish or nothing came back.
bool RunCopyOn(CQVKCurves& curves, CQVKCurves& back, const CadDialogCopy& copy)
{
    std::error_code ec;
    // Clears an earlier exchange, so that a failed write below does not leave its curves to be
    // picked up. A missing file is no error here.
    std::filesystem::remove(CCadDrawing::GetExchangeFilePath(), ec);
    WriteExchangeFile(curves);
    QString program = copy.program;
    QStringList arguments = copy.arguments;
    // The default program replaces the arguments too: anything in copy.arguments is dropped when
    // copy.program is empty.
    if (program.isEmpty()) {
        program = QCoreApplication::applicationFilePath();
        arguments = {copy.inch ? "MODO_CAD_DIALOG_INCH" : "MODO_CAD_DIALOG"};
    }
    const RunResult run = RunProgramAndWait(program, arguments, {}, -1, copy.behind);
    return run.status == RunStatus::Finished && ReadExchangeFile(back);
}

}  // namespace

bool EditCurveInCadDialog(CCurve& entity, bool joinClosed, const CadDialogCopy& copy)
{
    WaitCursorScope wait;
    CQVKCurves out;
    // Works on a copy of the entity, which itself stays as it was until the final Copy.
    out.InsertCurveCopy(&entity, nullptr, CQVKCurves::kCurrentLayer);
    CQVKCurves back;
    if (!RunCopyOn(out, back, copy))
        return false;
    back.SelectAll(true, 1);
    CQVKCurves paths;
    if (!back.ConvertToPaths(paths, kJoinTolerance, false, joinClosed) || paths.GetSize() == 0)
        return false;
    const CCurve* chosen = nullptr;
    // The sort leaves the wanted path at the end: of 3 paths index 2 is taken. With 201 paths
    // nothing is sorted and index 0 is taken.
    if (paths.GetSize() <= kMostKept) {
        paths.SortByLength(true);
        chosen = paths.GetAt(paths.GetSize() - 1);
    } else {
        chosen = paths.GetAt(0);
    }
    if (!chosen)
        return false;
    entity.Copy(*chosen);
    return true;
}

bool EditCurvesInCadDialog(CQVKCurves& curves, const CadDialogCopy& copy)
{
    WaitCursorScope wait;
    CQVKCurves back;
    // This first read is a trial: if it fails, the function returns before the caller's collection
    // is emptied.
    if (!RunCopyOn(curves, back, copy))
        return false;
    // Read again straight into the caller's collection, so that its entities
    // keep the layers and styles of the drawing they came from.
    curves.RemoveAllCurves();
    return ReadExchangeFile(curves);
}

void InstallCadDialogExchangePort()
{
    // The unit is asked at each call, so a change of unit counts from the next edit on. The
    // program name stays empty, which makes RunCopyOn start this program.
    EditCurvesInCadPort() = [](QWidget* behind, CQVKCurves& curves) {
        CadDialogCopy copy;
        copy.inch = GetUnitOfMeasure().IsInch();
        copy.behind = behind;
        const bool edited = EditCurvesInCadDialog(curves, copy);
        if (behind) {
            behind->raise();
            behind->activateWindow();
        }
        return edited;
    };
}

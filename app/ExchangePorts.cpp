// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "exchange/dxf/DxfExport.h"
#include "platform/base/Reporter.h"

#include "app/ExchangePorts.h"
#include "app/OutsidePrograms.h"
#include "core/settings/IniFilePath.h"
#include "ui/dialogs/CDialConverterSetup.h"

#include <QFileDialog>
#include <QMessageBox>

#include <array>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoConverter = "Impossible to find/run the ODA Converter";
// The number goes into the box's object name, "Message64685", which identifies the message
// whatever the language of its translated text.
constexpr int kMsgNoConverter = 64685;

// The version filters of the export dialog per type (DWG, DXF, binary DXF);
// their order gives the version index (CDwgDxfConverter::VersionIndexOfFilter).
QStringList ExportFilters(int mode)
{
    // The order matters twice: the first usable version is found by index below, and the position
    // of a filter in the finished list is later turned into the version index.
    static constexpr std::array<const char*, 10> kVersions = {"R9",   "R10",  "R12",  "R13",  "R14",
                                                              "2000", "2004", "2007", "2010", "2013"};
    // DWG (mode 0) starts at index 2, "R12", and so offers eight versions. Binary DXF (mode 2)
    // starts at index 1, "R10", with nine, and any other mode offers all ten. The same position in
    // the list thus means another version in each mode: position 0 is R12 for DWG but R9 for plain
    // DXF.
    const int first = mode == 0 ? 2 : mode == 2 ? 1 : 0;
    const QString type = mode == 0 ? "DWG" : mode == 2 ? "Binary DXF" : "DXF";
    const QString ext = mode == 0 ? "*.dwg" : "*.dxf";
    QStringList filters;
    for (std::size_t i = static_cast<std::size_t>(first); i < kVersions.size(); ++i)
        filters << QString("%1 %2 (%3)").arg(type, kVersions[i], ext);
    return filters;
}

void SayNoConverter(QWidget& frame)
{
    QMessageBox box(QMessageBox::Critical, frame.windowTitle(), QObject::tr(kNoConverter), QMessageBox::Ok, &frame);
    box.setObjectName(QString("Message%1").arg(kMsgNoConverter));
    box.exec();
}

}  // namespace

// Each port keeps the frame by reference, so the frame must live as long as the ports can be
// called. workFolder is copied into them and asked anew at each call, so a changed folder counts
// from the next import or export.
void InstallExchangePorts(QWidget& frame, std::function<fs::path()> workFolder)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    dialogs.importThroughConverter = [&frame, workFolder](CViewCad&, const fs::path& source,
                                                          const std::function<int(const fs::path&)>& load) -> int {
        // The converted file is read before the converter empties its work folders.
        CDwgDxfConverter converter(workFolder());
        const std::optional<fs::path> dxf = converter.ConvertToDxf(source, &frame);
        // An empty result, whatever its cause, brings the message and the return value 0;
        // otherwise the caller gets what its own load function returns.
        if (!dxf) {
            SayNoConverter(frame);
            return 0;
        }
        return load(*dxf);
    };
    dialogs.exportThroughConverter = [&frame, workFolder](CViewCad& view, CQVKCurves& curves, CDrawContext& context,
                                                          int mode) -> bool {
        CDwgDxfConverter converter(workFolder());
        // Tested before the file dialog, so that the user does not pick a name for an export that
        // cannot run.
        if (!converter.IsConverterPresent()) {
            SayNoConverter(frame);
            return false;
        }
        // A view without a document and a document without a path both propose "file", which
        // becomes "file.dwg" or "file.dxf" on the next lines. A drawing "part.vk1" is proposed as
        // "part.dwg" in mode 0.
        std::string own = view.GetDocument() ? view.GetDocument()->GetPathName() : std::string();
        fs::path proposed = own.empty() ? fs::path("file") : fs::path(own);
        proposed.replace_extension(mode == 0 ? ".dwg" : ".dxf");
        QFileDialog dialog(&frame, QString(), QString::fromStdString(proposed.string()));
        dialog.setObjectName("ConverterExportDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(mode == 0 ? "dwg" : "dxf");
        const QStringList filters = ExportFilters(mode);
        dialog.setNameFilters(filters);
        dialog.selectFile(QString::fromStdString(proposed.string()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const fs::path target = dialog.selectedFiles().front().toStdString();
        // The version comes from the filter's position in the very list given to the dialog,
        // together with the mode, because the lists start at different versions.
        const int versionIndex = CDwgDxfConverter::VersionIndexOfFilter(
            mode, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
        // The work folders have to be ready before the DXF file is written into the input folder
        // below.
        if (!converter.PrepareWorkFolders())
            return false;
        // The converter's input is a DXF file even when the target is a DWG: for a target
        // "part.dwg" the curves are first written as "part.dxf" in the input folder, and the
        // converter then makes the chosen type and version from it.
        fs::path written = converter.InputFolder() / target.filename();
        written.replace_extension(".dxf");
        DxfExportOptions options;
        options.arrows_file = DxfDefaultArrowsFile();
        options.context = &context;
        if (!DxfExportCurves(curves, written, options))
            return false;
        if (!converter.RunConverter(converter.ExportArguments(target, mode, versionIndex), &frame))
            return false;
        std::error_code ec;
        // The export counts as done only when the target is there as a regular file. With the
        // error code, a failed lookup gives false instead of an exception.
        return fs::is_regular_file(target, ec);
    };
    // Where the converter is looked for: the program-files folders of the
    // settings, else of the environment.
    dialogs.converterSetup = [&frame, workFolder](CViewCad&) {
        const IniFilePath settings;
        const auto env = [](const char* name) {
            const char* value = std::getenv(name);
            // getenv gives null for a variable that is not set, and a string must not be built
            // from null, so such a variable becomes the empty text.
            return std::string(value ? value : "");
        };
        ConverterSearchRoots roots;
        roots.programFiles64 = settings.IniReadString("DwgDxfConverter", "ProgramFiles64", env("ProgramFiles"));
        roots.programFiles32 = settings.IniReadString("DwgDxfConverter", "ProgramFiles32", env("ProgramFiles(x86)"));
        // This root comes from the environment alone; the two above can be overridden in the
        // settings.
        roots.programW6432 = env("ProgramW6432");
        // The converter object writes the values back when it goes.
        CDwgDxfConverter converter(workFolder());
        CDialConverterSetup dialog(roots, &frame);
        // The dialog starts from the converter's present values. Cancelling returns before the
        // setters below, so those values stay as they were.
        dialog.SetValues(converter.ConverterProgram(), converter.TimeoutSeconds(), converter.HidesWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        converter.SetConverterProgram(dialog.Program());
        converter.SetTimeoutSeconds(dialog.TimeoutSeconds());
        converter.SetHidesWindow(dialog.Hide());
        return true;
    };
}

#pragma once
// The raster file type and colour depth boxes of printing to an image file.

#include "core/settings/CRasterFileTypes.h"

#include <filesystem>
#include <functional>
#include <optional>

class QComboBox;
class QWidget;

void FillTypeCombo(QComboBox* combo, const CRasterFileTypes& types);
// The item whose data equals index, else the first item.
void SelectType(QComboBox* combo, int index);
void SelectTypeByExtension(QComboBox* combo, const CRasterFileTypes& types, const std::string& extension);
// 0 when nothing is selected.
int GetSelectedType(const QComboBox* combo);
std::string GetSelectedExtension(const QComboBox* combo, const CRasterFileTypes& types);
void FillDepthCombo(QComboBox* combo, const CRasterFileTypes& types, int index);

// The save dialog of a type: returns the chosen path with the type's extension, or
// nothing on Cancel or for an index outside the table. The dialog is a hook so that
// tests answer it; the default one is a file dialog over parent.
using SaveFileDialog =
    std::function<std::optional<std::filesystem::path>(const std::string& filter, const std::string& defaultExtension,
                                                       const std::filesystem::path& initial, bool overwritePrompt)>;
std::optional<std::filesystem::path> ChooseFile(const CRasterFileTypes& types, bool noOverwritePrompt,
                                                const std::filesystem::path& path, int index,
                                                const SaveFileDialog& dialog);
SaveFileDialog MakeSaveFileDialog(QWidget* parent);

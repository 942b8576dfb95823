/*
 * Fills the file type and colour depth boxes from the type table, reads the choice back, and runs
 * the save dialog for a chosen type. Each type item carries its table index as data, and that
 * index is what the selection functions and ChooseFile exchange. The boxes hold the selection;
 * nothing is stored here.
 */
#include "ui/styles/RasterTypeCombos.h"

#include <QComboBox>
#include <QFileDialog>

void FillTypeCombo(QComboBox* combo, const CRasterFileTypes& types)
{
    combo->clear();
    for (int i = 0; i < types.GetCount(); ++i)
        combo->addItem(QString::fromStdString(types.GetDescription(i)), i);
}

void SelectType(QComboBox* combo, int index)
{
    // Searches by item data, not position. An index without an item ends at the first one, and an
    // empty box gets -1, no selection.
    const int at = combo->findData(index);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

void SelectTypeByExtension(QComboBox* combo, const CRasterFileTypes& types, const std::string& extension)
{
    SelectType(combo, types.IndexOfExtension(extension));
}

int GetSelectedType(const QComboBox* combo)
{
    // 0 is also the first type's index, so callers cannot tell no selection from the first type.
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

std::string GetSelectedExtension(const QComboBox* combo, const CRasterFileTypes& types)
{
    const int index = GetSelectedType(combo);
    // The range check matters for an empty table, where the index 0 is already out of range.
    return index >= 0 && index < types.GetCount() ? types.GetExtension(index) : std::string();
}

void FillDepthCombo(QComboBox* combo, const CRasterFileTypes& types, int index)
{
    combo->clear();
    for (const auto& [text, bit] : types.GetDepthItems(index))
        combo->addItem(QString::fromStdString(text), bit);
}

std::optional<std::filesystem::path> ChooseFile(const CRasterFileTypes& types, bool noOverwritePrompt,
                                                const std::filesystem::path& path, int index,
                                                const SaveFileDialog& dialog)
{
    // An empty hook is refused here because calling an empty std::function throws.
    if (index < 0 || index >= types.GetCount() || !dialog)
        return std::nullopt;
    auto chosen = dialog(types.GetFilter(index), types.GetExtension(index), path, !noOverwritePrompt);
    // A path that already has an extension is kept as chosen.
    if (chosen && chosen->extension().empty())
        *chosen += "." + types.GetExtension(index);
    return chosen;
}

SaveFileDialog MakeSaveFileDialog(QWidget* parent)
{
    // The lambda holds the bare parent pointer, so the hook must not be called after that widget
    // is destroyed.
    return [parent](const std::string& filter, const std::string&, const std::filesystem::path& initial,
                    bool overwritePrompt) -> std::optional<std::filesystem::path> {
        // "Description|*.ext||" -> "Description"; the description already names the pattern.
        const QString qtFilter = QString::fromStdString(filter.substr(0, filter.find('|')));
        const QString name =
            QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(initial.string()), qtFilter, nullptr,
                                         overwritePrompt ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
        if (name.isEmpty())
            return std::nullopt;
        return std::filesystem::path(name.toStdString());
    };
}

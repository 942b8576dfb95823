#pragma once
// The list views of the style managers: one item a style, its preview as the
// icon, its name as the text and its table position as the item's value.

#include <QImage>

#include <string>
#include <vector>

class QListWidget;

struct StyleListEntry {
    std::string name;
    std::string description;
    int value = -1;
    QImage image;
};

// Refills the list; the row selected before stays selected when keepSelection
// and it still exists, else the last row is.
void FillStyleList(QListWidget* list, const std::vector<StyleListEntry>& entries, bool keepSelection);
// The selected item's name, or empty.
std::string SelectedStyleName(const QListWidget* list);
// The selected item's value, or -1.
int SelectedStyleValue(const QListWidget* list);
// Selects the first item whose name equals name without regard to case.
void SelectStyleByName(QListWidget* list, const std::string& name);

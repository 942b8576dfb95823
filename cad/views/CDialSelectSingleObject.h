#pragma once
// The chooser of a pick that hits several entities: a small list of them, one
// row each, from which the user takes the one meant.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class ICadViewHost;

class CDialSelectSingleObject : public QDialog {
public:
    // rows: one text per entity, in the order of the pick.
    CDialSelectSingleObject(const std::vector<std::string>& rows, QWidget* parent = nullptr);
    // The chosen row; -1 when none is.
    int ChosenRow() const;
    QListWidget* List() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

// Runs the chooser over the entities (ids of the host's drawing): the row
// taken, or -1 when the user cancelled.
int ChooseSingleObjectDialog(QWidget* parent, ICadViewHost& host, const std::vector<int32_t>& ids);

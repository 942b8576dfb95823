#pragma once
// What the printing layouts manager does to a drawing: the rows of its list,
// which buttons a row allows, and making current, deleting, cloning and
// modifying a layout (each but making current one undo step).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCadDrawing;
class CPrintSheetData;

struct LayoutRow {
    int32_t id = 0;
    std::string name;
    std::string type;  // "All" or "Selection"
    std::string format;
    std::string description;
    bool current = false;
};

class CLayoutsManagerLogic {
public:
    explicit CLayoutsManagerLogic(CCadDrawing& drawing) : m_drawing(drawing) {}

    // The live layouts in collection order; a drawing without one gets the
    // default layout first, and it becomes the current one.
    std::vector<LayoutRow> Rows();
    // Neither the current nor the default layout can be deleted.
    bool CanDelete(int32_t id) const;
    void MakeCurrent(int32_t id);
    bool Delete(int32_t id);
    // The clone's id, 0 when nothing was cloned.
    int32_t Clone(int32_t id);
    // edit runs on the layout's record; true (one undo step) when it ended with OK.
    bool Modify(int32_t id, const std::function<bool(CPrintSheetData&)>& edit);

    // Called after every change of the drawing.
    std::function<void()> onModified;

private:
    void Changed();

    CCadDrawing& m_drawing;
};

#pragma once
// The further drawings a document shows beneath its current one (the file
// list), and the plain owning list of drawings of the cutting side. A listed
// drawing is usually only a path until it is needed.

#include "core/geometry/CRect2D.h"
#include "core/model/drawing/CCadDrawing.h"

#include <memory>
#include <string>
#include <vector>

class CMemFile;

class CCadDrawingList {
public:
    static constexpr const char* kVersion = "v1.00";

    CCadDrawingList() = default;
    virtual ~CCadDrawingList() = default;
    CCadDrawingList(const CCadDrawingList&) = delete;
    CCadDrawingList& operator=(const CCadDrawingList&) = delete;

    int GetSize() const { return static_cast<int>(m_drawings.size()); }
    CCadDrawing* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_drawings[static_cast<std::size_t>(index)].get() : nullptr;
    }
    CCadDrawing* AddNew();
    // -1 when a drawing with that path (any letter case) is listed.
    int AddFile(const std::string& path);
    CCadDrawing* FindByPath(const std::string& path) const;
    int IndexOfPath(const std::string& path) const;
    // Puts drawing at index and hands back the one that was there.
    bool Exchange(int index, std::unique_ptr<CCadDrawing>& drawing);
    void DeleteAt(int index);
    void DeleteLast();
    void RemoveByPath(const std::string& path);
    void RemoveAll() { m_drawings.clear(); }

    bool SaveListFile(const std::string& path, CCadDrawing* current);
    bool WriteList(CMemFile& file, CCadDrawing* current);
    bool LoadListFile(const std::string& path, const std::string& currentPath, bool clearFirst);
    // A list that is refused or damaged leaves the list as it was; a link
    // record that is refused or cut short ends the reading there, keeping
    // the entries before it.
    bool ReadList(CMemFile& file, const std::string& currentPath, bool clearFirst, const std::string& listPath = {});

    bool LoadAll(bool force);
    bool ReadAllExtents();
    CRect2D& GetExtents(CRect2D& out);
    // Removes the drawings in another unit than unitFactor and says how many.
    bool RemoveOtherUnits(double unitFactor);
    // Draws every listed drawing (hidden ones skip themselves), print areas
    // without their pages; with colourPerDrawing each in its own palette colour.
    void DrawAll(CDrawContext& dc);
    void CaptureAllLayerStates();

    int32_t colourPerDrawing = 0;

private:
    std::vector<std::unique_ptr<CCadDrawing>> m_drawings;
};

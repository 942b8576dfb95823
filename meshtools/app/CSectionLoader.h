#pragma once
// The elements a section can be taken from: the usable profiles of one or more
// drawing files, gathered in millimetres into a drawing of their own. The dialog
// that offers them lists one item per entity of that drawing.

#include <memory>
#include <string>
#include <vector>

class CCadDrawing;
class CCurve;

enum class SectionMode {
    OpenProfiles = 0,    // lines, open arcs, polylines, splines and elliptical arcs
    ClosedProfiles = 1,  // circles, ellipses, smart shapes, closed polylines and splines, regions
};

class CSectionLoader {
public:
    explicit CSectionLoader(SectionMode mode);
    ~CSectionLoader();
    CSectionLoader(const CSectionLoader&) = delete;
    CSectionLoader& operator=(const CSectionLoader&) = delete;

    // Reads a drawing file and appends its usable entities, each as a polyline,
    // after those of earlier files. A drawing in another unit is scaled to
    // millimetres first. Curves are turned into polylines under half of
    // stlTolerance (the STL chord tolerance); the program-wide length tolerance is
    // as before afterwards. False when the file cannot be read (the reader reports
    // why): nothing changes.
    bool LoadCadFile(const std::string& path, double stlTolerance);

    CCadDrawing& GetDrawing() { return *m_drawing; }
    int GetCount() const;
    CCurve* GetAt(int index) const;
    // "Item #1", "Item #2", ...: one per entity, in order.
    std::vector<std::string> ItemTexts() const;
    // The selected item in colour 1, every other in colour 0.
    void Highlight(int index);

private:
    void TakeEntity(CCurve& entity);

    SectionMode m_mode;
    std::unique_ptr<CCadDrawing> m_drawing;
};

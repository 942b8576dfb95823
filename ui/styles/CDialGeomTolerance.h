#pragma once
// The feature control frame of a geometric tolerance: two rows of a
// characteristic symbol, two tolerance cells and three datum cells, with the
// height, the datum identifier and the projected zone mark. Symbols are
// characters of the program's symbol face, drawn from their codes; a click on
// a symbol or material condition cell asks for the code in a small grid.

#include "core/model/annotation/CDimTolerance.h"
#include "ui/framework/CContextDialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;

// A white square that shows one symbol code (nothing for 0) and tells its clicks.
class CToleranceCell : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFace = "OmbrixTSB";
    CToleranceCell(int id, QWidget* parent);
    void SetCode(uint8_t code);
    uint8_t Code() const { return m_code; }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint8_t m_code = 0;
};

// A grid of cells, one code each: a click closes it with that code.
class CDialCodeGrid : public CContextDialog {
    Q_OBJECT
public:
    CDialCodeGrid(int templateId, const QString& title, const std::vector<uint8_t>& codes, int columns,
                  QWidget* parent);
    uint8_t Chosen() const { return m_chosen; }
    CToleranceCell* Cell(int index) const { return m_cells[static_cast<std::size_t>(index)]; }

private:
    std::vector<CToleranceCell*> m_cells;
    uint8_t m_chosen = 0;
};

class CDialToleranceSymbol : public CDialCodeGrid {
    Q_OBJECT
public:
    // Five to a row, the last one empty.
    static const std::vector<uint8_t>& Codes();
    explicit CDialToleranceSymbol(QWidget* parent = nullptr);
};

class CDialMaterialCondition : public CDialCodeGrid {
    Q_OBJECT
public:
    static const std::vector<uint8_t>& Codes();
    explicit CDialMaterialCondition(QWidget* parent = nullptr);
};

class CDialGeomTolerance : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 453;
    static constexpr uint8_t kDiameter = 'n';
    static constexpr uint8_t kProjected = 'p';

    explicit CDialGeomTolerance(QWidget* parent = nullptr);

    // The caller sets the frame before exec() and reads it after OK.
    void SetFrame(const CToleranceFrameData& frame);
    const CToleranceFrameData& Frame() const { return m_frame; }
    int exec() override;
    QWidget* Control(int id) const;
    QPushButton* OkButton() const { return m_ok; }
    // How a cell asks for a code: runs the grid and gives the chosen one, or
    // nothing when the grid was closed without a choice.
    std::function<std::optional<uint8_t>(CDialCodeGrid& grid)> runGrid;

private:
    void LoadControls();
    void UpdateOk();
    void OnCell(int id);

    CToleranceFrameData m_frame;
    std::vector<CToleranceCell*> m_cells;
    std::vector<QLineEdit*> m_edits;
    QPushButton* m_ok = nullptr;
};

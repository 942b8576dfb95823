#pragma once
// The pieces that the cut dialogs and the wizard's path page build alike, so
// that each is built once: numbered controls ("ctl" + number), the preview
// beside a column of controls, the vertex numbers kept off while the window
// is open, the row of path commands (3D preview and its settings, Customize,
// the controller box and its two commands, Export), Help and Close, the edits
// of a parts cut's placement and the controls the Simple cut shares with the
// wizard's path page, and the keys kept from closing the window.

#include "ui/cam/CutPathMenus.h"
#include "ui/framework/CContextDialog.h"

#include <QObject>
#include <QString>

#include <functional>

class CChildCadViewer2;
class CEditLength;
class CEditRealPositive;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct SimpleCutValues;

// The widget named "ctl" + id and given the control id.
template <class W>
W* NamedCutControl(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    CContextDialog::SetControlId(widget, id);
    return widget;
}
// A numbered push button that is never the default.
QPushButton* NewCutButton(QWidget* parent, int id, const QString& text);
// Makes a numbered button and puts it in its place.
using CutButtonMaker = std::function<QPushButton*(int id, const QString& text)>;

// The preview (1018) of a cut window: no help line, the coordinates shown.
CChildCadViewer2* NewCutPreview(QWidget* parent);

// The column of controls (a grid at its top) left of the preview.
struct CutWindowColumns {
    QVBoxLayout* side = nullptr;
    QGridLayout* grid = nullptr;
};
CutWindowColumns LayOutBesidePreview(QWidget* owner, QWidget* preview);

// The preview shows no vertex numbers while a cut window is open.
class HiddenVertexNumbers {
public:
    HiddenVertexNumbers() = default;
    ~HiddenVertexNumbers() { Show(); }
    HiddenVertexNumbers(const HiddenVertexNumbers&) = delete;
    HiddenVertexNumbers& operator=(const HiddenVertexNumbers&) = delete;
    void Hide();
    // The numbers as they were before Hide; nothing when not hidden.
    void Show();

private:
    int m_saved = 0;
    bool m_hidden = false;
};

// The path commands in their order: 3D preview (2258), its settings, Customize
// (1920), the controller box (made by newApplicationBox in its turn, placed by
// place), Create and run (1917), Create (1918) and Export (1919). The two
// menus (the owner's, which may be made after the buttons) pop up at the
// cursor.
struct CutPathButtonLabels {
    int customize3DId = 2259;
    QString preview3D = QObject::tr("3D Preview of the cutting");
    QString customize3D = QObject::tr("<- Customize 3D Preview");
};
struct CutPathCommands {
    std::function<void()> preview3D;
    std::function<void()> run;
    std::function<void()> write;
};
void AddCutPathButtons(QWidget* owner, const CutButtonMaker& make, const std::function<QComboBox*()>& newApplicationBox,
                       const std::function<void(QWidget*)>& place, const CutPathMenus& menus,
                       const CutPathCommands& commands, const CutPathButtonLabels& labels = {});

// Help (9) and Close (2) side by side under the column, then its stretch.
void AddHelpAndClose(CContextDialog* dialog, QBoxLayout* side);

// Escape ends a pick in the preview (onEscape then does the window's part),
// never the window; Alt keys do nothing. True when the key was taken.
bool TakeCutWindowKey(QKeyEvent* event, CChildCadViewer2* preview, const std::function<void()>& onEscape = {});

// Rows of a cut window's grid, one after the other.
class CutControlRows {
public:
    // titleColumns: how many columns a title over X and Y spans.
    CutControlRows(QWidget* owner, QGridLayout* grid, int titleColumns);
    // A title, then "X = " x, "Y = " y and the suffix label.
    void AddXY(QWidget* title, QWidget* x, QWidget* y, QWidget* suffix);
    // A check or label on the left, its edit (editColumns wide) on the right,
    // and its unit.
    void AddPair(QWidget* left, QWidget* edit, QWidget* unit = nullptr, int editColumns = 2);
    // A widget over the whole row.
    void AddWhole(QWidget* widget);
    QLabel* NewLabel(const QString& text) const;

private:
    QWidget* m_owner;
    QGridLayout* m_grid;
    int m_titleColumns;
    int m_row = 0;
};

// The edits of where a parts cut goes: kerf, parts offset, home and scale.
struct CutPlacementEdits {
    QCheckBox* applyKerf = nullptr;
    CEditLength* kerf = nullptr;
    CEditLength* offsetX = nullptr;
    CEditLength* offsetY = nullptr;
    CEditLength* homeX = nullptr;
    CEditLength* homeY = nullptr;
    CEditRealPositive* scale = nullptr;

    // "Apply Kerf = " (1141), the kerf (2245) and its unit (1643).
    void AddKerf(CutControlRows& rows, QWidget* owner, const QString& unit);
    // The offset (2246, 2247) under its title, unit offsetUnitId.
    void AddOffset(CutControlRows& rows, QWidget* owner, const QString& unit, int unitId);
    // The home (2248, 2249) under title (a label or a check), unit unitId.
    void AddHome(CutControlRows& rows, QWidget* owner, QWidget* title, const QString& unit, int unitId);
    // "Scaling Factor = " (2260).
    void AddScale(CutControlRows& rows, QWidget* owner);

    // The edits into values (the scale kept within its limits and shown so).
    template <class Values>
    void Read(Values& v) const
    {
        v.applyKerf = KerfApplied();
        v.kerf = Kerf();
        v.offsetX = Length(offsetX);
        v.offsetY = Length(offsetY);
        v.homeX = Length(homeX);
        v.homeY = Length(homeY);
        v.scale = ReadScale();
    }
    template <class Values>
    void Fill(const Values& v)
    {
        Fill(v.applyKerf != 0, v.kerf, v.offsetX, v.offsetY, v.homeX, v.homeY, v.scale);
    }
    void ShowHome(double x, double y);
    // The kerf edit usable while its check is on.
    void EnableKerf();

private:
    int KerfApplied() const;
    double Kerf() const;
    static double Length(const CEditLength* edit);
    double ReadScale() const;
    void Fill(bool applyKerf, double kerfValue, double x, double y, double hx, double hy, double scaleValue);
};

// The controls the Simple cut and the wizard's path page share, built in
// their order: the placement (with the parts displacements in the Simple
// cut), the directions, the block size, the path type and its settings,
// "Create cut Path", the edit mode with its reach, Undo and Redo.
struct SimpleCutControls {
    CutPlacementEdits placement;
    CEditRealPositive* displacementX = nullptr;
    CEditRealPositive* displacementY = nullptr;
    QCheckBox* outerClockwise = nullptr;
    QCheckBox* islandsClockwise = nullptr;
    QCheckBox* optimised = nullptr;
    QLabel* blockSize = nullptr;
    QComboBox* pathType = nullptr;
    QPushButton* settings = nullptr;
    QPushButton* create = nullptr;
    QCheckBox* editMode = nullptr;
    QComboBox* applyTo = nullptr;
    QPushButton* undo = nullptr;
    QPushButton* redo = nullptr;

    void Build(QWidget* owner, CutControlRows& rows, QVBoxLayout* side, const CutButtonMaker& button,
               bool displacements, int homeUnitId);
    // Everything but the displacements and the application into values.
    void Read(SimpleCutValues& v) const;
    // The values shown; the path type's box without its signal.
    void Fill(const SimpleCutValues& v, int pathTypeShown);
};

#pragma once
// Where a rich-text block goes before it is inserted: centre, size, rotation,
// margin, scale, white background, and the rich text itself, edited in the
// rich-text editor. The pick buttons close the dialog with their id so that
// the command can let the user pick the value; the view keeps one dialog, so
// the values carry over from one use to the next.

#include "core/geometry/CPoint2D.h"
#include "ui/framework/CContextDialog.h"

#include <functional>
#include <optional>
#include <string>

class CEditReal;
class CEditRealPositive;
class QCheckBox;
class QPushButton;

// The values and the rules that save them from what was typed.
struct CRtfTextPlacement {
    static constexpr double kMinScale = 0.001;
    static constexpr double kMaxMargin = 30.0;

    CPoint2D centre{0.0, 0.0};
    double width = 50.0;
    double height = 50.0;
    double rotation = 0.0;  // radians
    double scale = 1.0;
    double margin = 1.0;  // percent
    int32_t whiteBackground = 1;
    std::optional<std::string> richText;  // the RTF text; none before the first edit

    static double SavedScale(double typed);
    static double SavedMargin(double typed);
};

class CDialRtfText : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 429;
    // The results besides OK and Cancel.
    static constexpr int kPickCentre = 1930;
    static constexpr int kPickWidth = 1923;
    static constexpr int kPickHeight = 1927;
    static constexpr int kPickBoth = 1926;
    static constexpr int kPickAngle = 1928;
    static constexpr int kPreview = 1003;
    static constexpr int kEditText = 1932;

    // The rich-text editor: takes the text (none for a new one) and gives back
    // what it holds when it closes, whatever way it closed.
    using Editor = std::function<std::optional<std::string>(QWidget* parent, std::optional<std::string> text)>;

    explicit CDialRtfText(QWidget* parent = nullptr);

    CRtfTextPlacement& Values() { return m_values; }
    void SetEditor(Editor editor) { m_editor = std::move(editor); }
    // Loads the controls; exec() does it first.
    void LoadControls();
    int exec() override;
    void accept() override;
    QWidget* Control(int id) const;

private:
    void SaveControls();
    void CloseWith(int id);

    CRtfTextPlacement m_values;
    Editor m_editor;
    CEditReal* m_x = nullptr;
    CEditReal* m_y = nullptr;
    CEditRealPositive* m_width = nullptr;
    CEditRealPositive* m_height = nullptr;
    CEditReal* m_rotation = nullptr;
    CEditRealPositive* m_scale = nullptr;
    CEditRealPositive* m_margin = nullptr;
    QCheckBox* m_white = nullptr;
};

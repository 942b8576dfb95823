#pragma once
// The list of a drawing's named views: a picture of the chosen view's
// rectangle of the drawing, and a button that removes the chosen view from
// the drawing at once (a removal stays, whether the list ends with OK or
// Cancel; the caller counts it as a change of the drawing).

// The model's headers come before Qt's, whose keyword macros they would meet.
#include "platform/gdi/RenderDevice.h"

#include "ui/framework/CContextDialog.h"

#include <string>
#include <vector>

class CNamedObjectMap;
class CPicturePreview;
class CQVKCurves;
class QListWidget;
class QPushButton;

// The views of the map by name, and their removal with its count.
class NamedViewList {
public:
    explicit NamedViewList(CNamedObjectMap& views) : m_views(views) {}
    std::vector<std::string> SortedNames() const;
    // Removes the view of that name; false when there is none.
    bool Remove(const std::string& name);
    int Removed() const { return m_removed; }
    CNamedObjectMap& Views() const { return m_views; }

private:
    CNamedObjectMap& m_views;
    int m_removed = 0;
};

class CDialSelectView : public CContextDialog {
public:
    static constexpr int kTemplateId = 321;
    static constexpr int kListId = 1000;
    static constexpr int kPreviewId = 1018;
    static constexpr int kRemoveId = 1193;

    // views: the drawing's named views, changed in place by Remove;
    // curves: what the pictures show (none: no pictures).
    CDialSelectView(CNamedObjectMap& views, CQVKCurves* curves, QWidget* parent = nullptr);
    ~CDialSelectView() override;

    void SetBackground(ColorRef colour) { m_background = colour; }

    // After the dialog: the chosen name (empty when none) and the number of views removed.
    const std::string& Result() const { return m_result; }
    int Removed() const { return m_list.Removed(); }

    QListWidget* List() const { return m_rows; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* RemoveButton() const { return m_remove; }
    CPicturePreview* Preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void OnSelectionChanged();
    void OnRemove();
    void UpdateButtons();
    void UpdatePreview();
    std::string SelectedName() const;

    NamedViewList m_list;
    CQVKCurves* m_curves;
    ColorRef m_background = DeviceRgb(255, 255, 255);
    std::string m_result;
    QListWidget* m_rows = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_remove = nullptr;
    CPicturePreview* m_preview = nullptr;
    bool m_opened = false;
};

#pragma once
// "Adding and managing parts splitting": splitting lines placed across a
// region, each with a position, an angle and optionally a dovetail cut with
// slots, shown over the region in a child CAD view where the highlighted
// line moves by its grips. The caller's list is edited in place; Cancel puts
// it back as it was.

// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "core/model/collection/SplitLines.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/views/previews/CChildViewSplitLines.h"
#include "ui/framework/CContextDialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CEditInt;
class CEditLength;
class CEditReal;
class CHoverButton;

// The shared frame of the two region-editing dialogs: the child view, the four
// zoom and measure buttons, the status line and the Esc, wheel and Cancel rules.
class CRegionEditDialog : public CContextDialog {
public:
    static constexpr int kWindowMargin = 10;

    CRegionEditDialog(int templateId, std::unique_ptr<CChildViewSplitLines> view, QWidget* parent);
    ~CRegionEditDialog() override;

    // Exactly one source is set by the caller, then the live record list, then exec().
    CQVKCurves* sourceCurves = nullptr;
    CCurve* sourceEntity = nullptr;
    // Dialog opening (the caller runs it before exec, or exec does).
    virtual void OnInitDialog() = 0;
    int exec() override;

    CChildViewSplitLines& View() { return *m_view; }
    QTreeWidget& List() { return *m_list; }
    // The record of the selected row; -1 when none.
    int SelectedRow() const;
    void OnRemoveSelected();
    void OnRemoveAll();
    virtual void RefreshPreview() = 0;
    CCadDrawing& PreviewDrawing() { return m_preview; }
    QLabel& StatusLine() { return *m_status; }
    bool IsModified() const { return m_modified; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Builds the button row, the view and the status line into the layout the
    // derived dialog passes.
    QWidget* MakeViewColumn();
    void SetModified() { m_modified = true; }
    virtual void OnGripMoveDone() = 0;
    // Called when Cancel is confirmed, before the dialog closes.
    virtual void RestoreBackup() = 0;
    // The dialog's record array: its size (-1 without one) and its removals.
    virtual int RecordCount() const = 0;
    virtual void RemoveRecord(int index) = 0;
    virtual void RemoveAllRecords() = 0;
    virtual void OnRowSelected() = 0;
    virtual void RefillList() = 0;
    virtual void UpdateEnabled();
    // Refills the list by addRows (which appends one row per record, the
    // record's index in the list role), keeping the current row or taking the
    // last, and shows the chosen row.
    void FillRows(bool selectLast, const std::function<void()>& addRows);
    QTreeWidgetItem* AddRow(const QStringList& texts, int record);
    // The control with its dialog id, named after it for the tests.
    template <typename W>
    static W* Named(W* w, int id)
    {
        SetControlId(w, id);
        w->setObjectName(QString("c%1").arg(id));
        return w;
    }
    // The OK and Cancel buttons side by side at the foot of the column.
    void AddOkCancelRow(QBoxLayout* column);
    // The source's extents: the collection's, or the entity's.
    CRect2D SourceExtents();
    // Empties the preview, puts a copy of the source into it and takes the
    // selected row as the one to highlight; the height of the index labels.
    double StartPreview();
    // A copy of c appended to the collection under a fresh id, unselected.
    static CCurve* AppendCopy(CQVKCurves& to, const CCurve& c);
    // The running number of record index (index + 1) at a point of the preview.
    static void AddIndexLabel(CQVKCurves& preview, int index, const CPoint2D& at, double height, int32_t alignment);

    QTreeWidget* m_list = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_removeAll = nullptr;
    QPushButton* m_apply = nullptr;

    CCadDrawing m_preview;
    std::unique_ptr<CChildViewSplitLines> m_view;
    QLabel* m_status = nullptr;
    bool m_modified = false;
    bool m_eraseBackground = true;
    bool m_initialised = false;
    // The selected record as the preview shows it, and its highlighted entity.
    int m_highlightRow = -1;
    int32_t m_highlightId = -1;
};

class CDialSplitLines : public CRegionEditDialog {
public:
    static constexpr int kTemplateId = 561;

    explicit CDialSplitLines(const std::string& unit, QWidget* parent = nullptr);
    ~CDialSplitLines() override;

    CSplitLineArray* lines = nullptr;

    void OnInitDialog() override;
    void OnAdd();
    void OnApply();
    void FillList(bool selectLast);
    void RefreshPreview() override;

    void accept() override;

protected:
    void OnGripMoveDone() override;
    void RestoreBackup() override;
    int RecordCount() const override { return lines ? lines->GetSize() : -1; }
    void RemoveRecord(int index) override { lines->RemoveAt(index); }
    void RemoveAllRecords() override { lines->RemoveAll(); }
    void RefillList() override { FillList(false); }
    void OnRowSelected() override;
    void UpdateEnabled() override;

private:
    void ReadEdits(CSplitLine& line) const;
    void ShowLine(const CSplitLine& line);
    void Rebuild();

    std::string m_unit;
    CSplitLineArray m_backup;
    QPushButton* m_add = nullptr;
    CEditLength* m_x = nullptr;
    CEditLength* m_y = nullptr;
    CEditReal* m_angle = nullptr;
    QCheckBox* m_dovetail = nullptr;
    CEditInt* m_slots = nullptr;
    QComboBox* m_height = nullptr;
    QComboBox* m_rounding = nullptr;
    QCheckBox* m_showIndex = nullptr;
};

#pragma once
// The grid and polar array dialogs. They pick nothing themselves: a pick
// button or "Select objects" closes the dialog with its answer, the command
// picks and opens the dialog again on the same record. OK and Preview check
// the values first and keep the dialog open on a refusal. A small picture
// shows the array of a sample figure with the values typed.

#include "cad/commands/modify/ArrayJobs.h"
#include "ui/framework/CContextDialog.h"

#include <functional>

class CEditInt;
class CEditReal;
class CQVKCurves;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The picture of a dialog: the collection its builder fills, fitted into the
// widget on white.
class CArrayPreviewPicture : public QWidget {
public:
    using Builder = std::function<void(CQVKCurves&)>;
    CArrayPreviewPicture(Builder builder, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder m_builder;
};

// What both array dialogs share: the record, the answer and the buttons that
// close the dialog.
class CDialArrayBase : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kSelectObjectsId = 1611;
    static constexpr int kPreviewId = 1003;

    // How the dialog closed (Cancel also for Escape and the window's close).
    ArrayDialogAnswer Answer() const { return m_answer; }
    QPushButton* Button(int id) const;
    QPushButton* OkButton() const { return m_ok; }

protected:
    CDialArrayBase(int templateId, QWidget* parent);

    // The values of the edits into the record; the record into the edits.
    virtual void ReadControls() = 0;
    virtual void WriteControls() = 0;
    // The record's checks; on a refusal the edit to correct.
    virtual std::optional<ArrayProblem> Check() = 0;
    virtual QWidget* FieldEdit(ArrayField field) const = 0;
    virtual int32_t SelectedCount() const = 0;

    // A pick button: it reads the edits and closes with its answer.
    QPushButton* AddPickButton(int id, const char* tip, ArrayDialogAnswer answer);
    // The bottom rows: Select objects with the count, Preview, OK, Cancel.
    void Finish(QLayout* fields, CArrayPreviewPicture* picture);
    void CloseWith(ArrayDialogAnswer answer);
    QLabel* SelectedLabel() const { return m_selected; }

private:
    void CheckAndClose(ArrayDialogAnswer answer);

    ArrayDialogAnswer m_answer = ArrayDialogAnswer::Cancel;
    QLabel* m_selected = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_preview = nullptr;
};

class CDialGridArray : public CDialArrayBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 374;

    CDialGridArray(GridArrayJob& job, QWidget* parent = nullptr);

    CEditInt* RowsEdit() const { return m_rows; }
    CEditInt* ColumnsEdit() const { return m_columns; }
    CEditReal* RowOffsetEdit() const { return m_rowOffset; }
    CEditReal* ColumnOffsetEdit() const { return m_columnOffset; }
    CEditReal* RowAngleEdit() const { return m_rowAngle; }
    CEditReal* ColumnAngleEdit() const { return m_columnAngle; }

protected:
    void ReadControls() override;
    void WriteControls() override;
    std::optional<ArrayProblem> Check() override;
    QWidget* FieldEdit(ArrayField field) const override;
    int32_t SelectedCount() const override { return m_job.selectedCount; }

private:
    void BuildSample(CQVKCurves& curves);

    GridArrayJob& m_job;
    CEditInt* m_rows;
    CEditInt* m_columns;
    CEditReal* m_rowOffset;
    CEditReal* m_columnOffset;
    CEditReal* m_rowAngle;
    CEditReal* m_columnAngle;
};

class CDialPolarArray : public CDialArrayBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 428;

    CDialPolarArray(PolarArrayJob& job, QWidget* parent = nullptr);

    CEditReal* CentreEdit(int axis) const { return m_centre[axis]; }
    CEditReal* BaseEdit(int axis) const { return m_base[axis]; }
    QComboBox* MethodCombo() const { return m_method; }
    CEditInt* ItemsEdit() const { return m_items; }
    CEditReal* FillAngleEdit() const { return m_fillAngle; }
    CEditReal* StepAngleEdit() const { return m_stepAngle; }
    QCheckBox* RotateCheck() const { return m_rotate; }

protected:
    void ReadControls() override;
    void WriteControls() override;
    std::optional<ArrayProblem> Check() override;
    QWidget* FieldEdit(ArrayField field) const override;
    int32_t SelectedCount() const override { return m_job.selectedCount; }

private:
    // The edits the method gives are enabled, the others not.
    void ApplyMethod();
    void BuildSample(CQVKCurves& curves);

    PolarArrayJob& m_job;
    CEditReal* m_centre[2];
    CEditReal* m_base[2];
    QComboBox* m_method;
    CEditInt* m_items;
    CEditReal* m_fillAngle;
    CEditReal* m_stepAngle;
    QCheckBox* m_rotate;
};

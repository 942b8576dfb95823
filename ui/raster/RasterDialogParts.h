#pragma once
// The pieces the raster dialogs build alike: the window nearly as large as
// the screen, the red or blue hints, the width and height rows with their
// rescale buttons, the OK and Cancel row, the element list's rows and its
// selection, the pick tolerance of a click, the question before leaving with
// elements listed, and the keys the dialogs take from the preview.

#include "ui/raster/RasterPreviewImage.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class CAutotracer;
class CChildCadViewer3;
class CCurve;
class CEditLengthPositive;
class CQVKCurves;
class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLayout;
class QListWidget;
class QPushButton;
class QWidget;

// The preview on the left, taking the room, the side's controls on its right.
void PlacePreviewBeside(QWidget& dialog, QWidget* preview, QLayout* side);

// Nearly the whole screen: the preview is what the user checks.
void FillMostOfScreen(QWidget& dialog);

// Hints in a larger font, in the colour of the style sheet, wrapped.
void StyleHintLabels(std::initializer_list<QLabel*> labels, const char* styleSheet);

// "Width:" and "Height:" with their edits, the unit and a rescale button each.
struct RescaleRows {
    QGridLayout* layout = nullptr;
    CEditLengthPositive* width = nullptr;
    CEditLengthPositive* height = nullptr;
    QPushButton* rescaleWidth = nullptr;
    QPushButton* rescaleHeight = nullptr;
};
RescaleRows MakeRescaleRows(QWidget* parent);

// The "# - Type" element list, taking the side's spare height, with
// "Delete selected element" and "Keep only selected element" below it.
void AddElementList(QWidget* parent, QBoxLayout* side, QListWidget*& list, QPushButton*& deleteSelected,
                    QPushButton*& keepSelected);

// OK and Cancel on the right of a row.
QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// The box shows or hides the vertex markers of the preview.
void ConnectVertexToggle(QCheckBox* box, CChildCadViewer3* preview);

// The list's rows "#n - kind" for the elements name() lists, each holding
// the element's id; kinds without a name are passed over.
void AddElementRows(QListWidget& list, CQVKCurves* curves, const char* (*name)(CCurve&));
// The id the current row holds; -1 without one.
int32_t SelectedElementId(const QListWidget& list);
// Makes the row holding id current and shows it; false when no row holds it.
bool SelectRowOfId(QListWidget& list, int32_t id);

// How far from an element a click in the preview still picks it (world units).
double PickTolerance(CChildCadViewer3& preview);

// Puts the picture into the engine's result and the preview, zooming to it
// when it is a zone of the raster; false when there is nothing to show.
bool ShowTraceImageInPreview(CAutotracer& engine, ShownImage which, CChildCadViewer3& preview);

// True when the dialog may close: nothing listed, or the user agreed to
// leave without sending the elements (64620).
bool MayLeaveListedElements(const QListWidget& list);

// Escape ends what the preview was doing (then afterEscape); Delete with the
// list focused deletes its selected element. False for any other key.
bool HandleListDialogKey(const QKeyEvent& event, CChildCadViewer3& preview, const QListWidget& list,
                         const std::function<void()>& afterEscape, const std::function<void()>& deleteSelected);

#pragma once
// Which entity kinds may be selected at all: one check box per kind or group
// of kinds over the selection filter mask. A box of a group is checked when
// any bit of its group is set; OK sets whole groups, and print areas always
// stay selectable.

#include "ui/framework/CContextDialog.h"

#include <array>
#include <cstdint>

class QCheckBox;

struct SelectionFilterRow {
    const char* text;
    int controlId;
    int32_t bits;
};

inline constexpr int32_t kPrintAreaFilterBits = 0x4000000;
inline constexpr std::size_t kSelectionFilterRows = 18;

const std::array<SelectionFilterRow, kSelectionFilterRows>& SelectionFilterRows();
// The boxes a mask checks, and the mask of checked boxes (print areas added).
std::array<bool, kSelectionFilterRows> SelectionFilterChecks(int32_t mask);
int32_t SelectionFilterMask(const std::array<bool, kSelectionFilterRows>& checks);

class CDialSelectionFilter : public CContextDialog {
public:
    static constexpr int kTemplateId = 362;
    static constexpr int kEnableAllId = 1710;
    static constexpr int kDisableAllId = 1711;

    CDialSelectionFilter(int32_t mask, QWidget* parent = nullptr);

    // After OK: the new mask.
    int32_t Mask() const { return m_mask; }
    QCheckBox* Box(std::size_t row) const { return m_boxes[row]; }

private:
    void SetAll(bool on);

    int32_t m_mask;
    std::array<QCheckBox*, kSelectionFilterRows> m_boxes{};
};

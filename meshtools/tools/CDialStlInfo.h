#pragma once
// Dialog 558: the measures and the edge check of one solid, in the
// program-wide unit, with the verdict in green or red. The tools open it on
// a copy of the solid they work on.

#include "ui/framework/CContextDialog.h"

#include <array>

class CStlSolid;
class QLabel;
class QLineEdit;

class CDialStlInfo : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 558;
    static constexpr int kNameId = 2168;
    static constexpr int kVerdictId = 1196;
    // The fields in the order of StlSolidInfo: the nine box values, volume,
    // area, triangles, points, edges, inverted, unmatched, multiple.
    static constexpr std::array<int, 17> kFieldIds = {2444, 2445, 2446, 2447, 2448, 2449, 2450, 2451, 2452,
                                                      2453, 2454, 2455, 2456, 2457, 2459, 2460, 1146};

    // The solid stays the caller's and must live while the dialog is open.
    CDialStlInfo(CStlSolid& solid, QWidget* parent = nullptr);

    QLineEdit* Field(int id) const;
    QLabel* Verdict() const { return m_verdict; }

protected:
    void OnInitDialog() override;

private:
    CStlSolid& m_solid;
    QLabel* m_verdict = nullptr;
};

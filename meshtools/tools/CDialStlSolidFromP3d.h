#pragma once
// Dialog 585: listed solids made from tapered part files (".p3d"), the body
// a hot wire cuts between the part's two faces; the part chosen with
// "<- Browse", its rows thinned when asked, sampled at the interpolation length.

#include "meshtools/tools/CDialStlSolidList.h"
#include "meshtools/tools/CStlSolidFromP3d.h"

class CEditLengthPositive;
class QCheckBox;
class QLineEdit;

class CDialStlSolidFromP3d : public CDialStlSolidList {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 585;
    static constexpr int kFileNameId = 2231;
    static constexpr int kBrowseId = 2484;
    static constexpr int kReduceId = 1141;
    static constexpr int kInterpolationId = 2169;

    explicit CDialStlSolidFromP3d(QWidget* parent = nullptr);

    CStlSolidFromP3d& Tool() { return m_tool; }
    QLineEdit* FileNameEdit() const { return m_file; }
    CEditLengthPositive* InterpolationEdit() const { return m_interpolation; }

    void OnBrowse();

protected:
    void OnInitDialog() override;
    void ReadControls() override;
    void ShowValues() override;

private:
    CStlSolidFromP3d m_tool;
    QLineEdit* m_file = nullptr;
    QCheckBox* m_reduce = nullptr;
    CEditLengthPositive* m_interpolation = nullptr;
};

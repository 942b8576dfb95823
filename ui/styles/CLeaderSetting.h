#pragma once
// The leader command's settings sheet: the kind of annotation, its reuse, the
// kind of line, the point limit and where text attaches. The view keeps one
// for its life; the command reads the settings and keeps here the annotation
// to reuse. Cancel puts back the settings the sheet opened with.

#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimTolerance.h"
#include "ui/framework/CContextPropertySheet.h"

#include <array>
#include <string>
#include <vector>

class CEditInt;
class QCheckBox;
class QRadioButton;

// What the sheet keeps besides its pages, with its rules.
struct CLeaderSettingRecord {
    static constexpr int32_t kKeptNone = -1;
    static constexpr int32_t kKeptText = 13;
    static constexpr int32_t kKeptFrame = 22;
    static constexpr int32_t kMinPoints = 2;

    CLeaderSettings settings;
    CLeaderSettings opening;  // the settings when the sheet opened
    std::vector<std::string> lastText;
    std::vector<std::string> keptText;
    int32_t keptKind = kKeptNone;
    CToleranceFrameData keptFrame;

    // Only with "Reuse Next time": the last text, or the given frame, is kept.
    void KeepTextForReuse();
    void KeepFrameForReuse(const CToleranceFrameData& frame);
    // The text page belongs to Text and Copy an Object.
    static bool HasTextPage(int16_t annotationType) { return annotationType == 0 || annotationType == 1; }
};

class CLeaderSetting : public CContextPropertySheet {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 451;

    explicit CLeaderSetting(QWidget* parent = nullptr);

    CLeaderSettingRecord& Record() { return m_record; }
    int exec() override;
    void accept() override;
    void KeepTextForReuse() { m_record.KeepTextForReuse(); }
    void KeepFrameForReuse(const CToleranceFrameData& frame) { m_record.KeepFrameForReuse(frame); }

    QRadioButton* AnnotationButton(int type) const { return m_type[static_cast<std::size_t>(type)]; }
    QRadioButton* ReuseButton(int reuse) const { return m_reuse[static_cast<std::size_t>(reuse)]; }
    CEditInt* MaximumPointsEdit() const { return m_maxPoints; }
    QCheckBox* NoLimitBox() const { return m_noLimit; }
    CContextPropertyPage* TextPage() const { return m_textPage; }

private:
    void LoadGeneral();
    void StoreGeneral();
    void LoadText();
    void StoreText();
    // The text page and the reuse buttons after the annotation type.
    void UpdateForType();

    CLeaderSettingRecord m_record;
    CContextPropertyPage* m_generalPage = nullptr;
    CContextPropertyPage* m_textPage = nullptr;
    std::array<QRadioButton*, 5> m_type{};
    std::array<QRadioButton*, 3> m_reuse{};
    std::array<QRadioButton*, 2> m_line{};
    QCheckBox* m_noLimit = nullptr;
    CEditInt* m_maxPoints = nullptr;
    std::array<QRadioButton*, 5> m_left{};
    std::array<QRadioButton*, 5> m_right{};
    QCheckBox* m_leftJustify = nullptr;
    QCheckBox* m_frameText = nullptr;
    QCheckBox* m_underline = nullptr;
};

#pragma once
// The chooser of a pick that hits several entities: one row per candidate
// (kind and id), the first chosen at the start. The chosen candidate blinks
// red and green over the drawing while the dialog is open, so the user sees
// which entity a row means before taking it.

#include "platform/gdi/RenderDevice.h"
#include "ui/framework/CContextDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCurve;
class CViewCad;
class QTreeWidget;
class QTreeWidgetItem;

// The blink's colours: red on even counts, green on odd ones. Each tick takes
// away the colour of the count it finds and draws the colour of the next.
class SingleObjectBlink {
public:
    static constexpr ColorRef kEvenColour = DeviceRgb(255, 0, 0);
    static constexpr ColorRef kOddColour = DeviceRgb(0, 255, 0);
    static ColorRef ColourOf(int count) { return count % 2 == 0 ? kEvenColour : kOddColour; }

    struct Tick {
        ColorRef erase;
        ColorRef draw;
    };
    Tick Next()
    {
        const ColorRef erase = ColourOf(m_count);
        ++m_count;
        return {erase, ColourOf(m_count)};
    }
    void Reset() { m_count = 0; }
    int Count() const { return m_count; }

private:
    int m_count = 0;
};

class CDialSelectSingleObject : public CContextDialog {
public:
    static constexpr int kTemplateId = 319;
    static constexpr int kListId = 1000;
    static constexpr int kBlinkMs = 250;
    static constexpr int kTypeColumnWidth = 120;
    static constexpr int kIdColumnWidth = 100;

    explicit CDialSelectSingleObject(QWidget* parent = nullptr);
    ~CDialSelectSingleObject() override;

    // Before the dialog runs: the candidates (ids and kinds in the pick's
    // order) and the view they blink on (none: no blinking).
    void SetCandidates(std::vector<int32_t> ids, std::vector<int16_t> kinds);
    void SetView(CViewCad* view) { m_view = view; }

    // After OK: the index of the chosen candidate; -1 when none was chosen.
    int Chosen() const { return m_chosen; }

    QTreeWidget* List() const { return m_list; }
    // The copy of the chosen candidate that blinks, and the blink's count.
    const CCurve& BlinkingCopy() const { return *m_scratch[0]; }
    int BlinkCount() const { return m_blink.Count(); }
    bool BlinkRunning() const { return m_timerId != 0; }
    // One blink step, as the timer runs it.
    void BlinkOnce();

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void done(int result) override;

private:
    void Open();
    void OnRowChanged(QTreeWidgetItem* item);
    void StopBlinking();

    std::vector<int32_t> m_ids;
    std::vector<int16_t> m_kinds;
    CViewCad* m_view = nullptr;
    QTreeWidget* m_list = nullptr;
    std::unique_ptr<CCurve> m_scratch[2];
    SingleObjectBlink m_blink;
    int m_timerId = 0;
    int m_chosen = -1;
    bool m_opened = false;
};

// Runs the chooser over the candidates (ids of the view's drawing): the index
// taken, or -1 when the user cancelled. The view is repainted afterwards.
int ChooseSingleObjectDialog(CViewCad& view, const std::vector<int32_t>& ids);

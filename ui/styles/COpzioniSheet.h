#pragma once
// The "Options" sheet: four pages that edit the program-wide options store in
// place. Cancel puts back the store as it was at opening or at the last Apply;
// OK and Apply hand the new values to every open drawing and its views. The
// sheet never writes the settings file.

#include "core/settings/COpzioni.h"
#include "ui/framework/CContextPropertySheet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CViewCad;
class COpzioniPage;
class QWidget;

// The pages show pixel sizes doubled (across) while the store keeps halves.
int32_t ShownPixelSize(int32_t stored);
int32_t StoredPixelSize(int32_t shown, int32_t floor);

class COpzioniSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 488;
    // Every open CAD view (several views of one drawing count their drawing once).
    using ViewList = std::function<std::vector<CViewCad*>()>;
    // The colour chooser; none when cancelled. Tests answer it.
    using ColourChooser = std::function<std::optional<uint32_t>(QWidget* parent, uint32_t start)>;

    COpzioniSheet(COpzioni& store, ViewList views, QWidget* parent = nullptr);

    int exec() override;
    // The new undo depth to every drawing, the pane colours and font to every view.
    void ApplyToViews();

    COpzioniPage* Page(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
    const COpzioni& Backup() const { return m_backup; }
    static ColourChooser SetColourChooser(ColourChooser chooser);
    static std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t start);

private:
    void LeaveCurrentPage();

    COpzioni& m_store;
    COpzioni m_backup;
    ViewList m_views;
    std::vector<COpzioniPage*> m_pages;
    int m_current = 0;
};

// One page: its edits, combos, check boxes and colour swatches, loaded from the
// store when first shown and written back when left.
class COpzioniPage : public CContextPropertyPage {
    Q_OBJECT
public:
    COpzioniPage(int templateId, const QString& caption, COpzioni& store, QWidget* parent = nullptr);
    void Load();
    void Store();
    bool Loaded() const { return m_loaded; }
    // The control of the page with that id (the ids repeat between pages).
    QWidget* Control(int id) const;

    struct IntField {
        int id;
        const char* label;
        int32_t COpzioni::*member;
        bool doubled;
        std::optional<int32_t> floor;
    };
    struct CheckField {
        int id;
        const char* label;
        int32_t COpzioni::*member;
    };
    struct ColourField {
        int id;
        const char* label;
        uint32_t COpzioni::*member;
    };
    void AddInts(const std::vector<IntField>& fields);
    void AddChecks(const std::vector<CheckField>& fields);
    void AddColours(const std::vector<ColourField>& fields);
    // Extra steps of a page with controls of its own kind.
    std::function<void()> onLoad;
    std::function<void()> onStore;
    QWidget* Form() const { return m_form; }
    void AddRow(const QString& label, QWidget* control, int id);

private:
    COpzioni& m_store;
    QWidget* m_form;
    std::vector<std::pair<IntField, QWidget*>> m_ints;
    std::vector<std::pair<CheckField, QWidget*>> m_checks;
    std::vector<std::pair<ColourField, QWidget*>> m_colours;
    bool m_loaded = false;
};

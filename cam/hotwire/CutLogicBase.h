#pragma once
// What the logics of the cut dialogs share: the preview drawing and the
// engine that holds their path, and the tables that name each stored value of
// a dialog once, for reading and for writing its settings section.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/FoamCutShared.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/IniFilePath.h"

#include <span>
#include <variant>

class CQVKCurves;

// The curves of a preview drawing, made empty on first use.
CQVKCurves& PreviewCurves(CCadDrawing& drawing);

// One stored value of a dialog: its key in the dialog's section and the
// member of its values that it fills. Some values are written but never read
// back (they start anew at every opening).
template <class Values>
struct StoredCutValue {
    const char* key;
    std::variant<int Values::*, double Values::*> field;
    bool readBack = true;
};

// The values of the table read from section, each one's default the member's
// initial value; members outside the table stay as they are.
template <class Values>
void ReadStoredCutValues(const IniFilePath& store, const char* section, std::span<const StoredCutValue<Values>> table,
                         Values& values)
{
    const Values defaults;
    for (const StoredCutValue<Values>& v : table) {
        if (!v.readBack)
            continue;
        if (const auto* i = std::get_if<int Values::*>(&v.field))
            values.** i = store.IniReadInt(section, v.key, defaults.**i);
        else if (const auto* d = std::get_if<double Values::*>(&v.field))
            values.** d = store.IniReadDouble(section, v.key, defaults.**d);
    }
}

// Every value of the table written into section, in the table's order.
template <class Values>
void WriteStoredCutValues(const IniFilePath& store, const char* section, std::span<const StoredCutValue<Values>> table,
                          const Values& values)
{
    for (const StoredCutValue<Values>& v : table) {
        if (const auto* i = std::get_if<int Values::*>(&v.field))
            store.IniWriteInt(section, v.key, values.**i);
        else if (const auto* d = std::get_if<double Values::*>(&v.field))
            store.IniWriteDouble(section, v.key, values.**d);
    }
}

// A dialog's section and the controller setting (its application) beside it.
template <class Values>
void ReadCutSettings(const IniFilePath& store, const char* section, std::span<const StoredCutValue<Values>> table,
                     Values& values)
{
    ReadStoredCutValues<Values>(store, section, table, values);
    values.application = foam_cut::ReadApplication(store);
}

template <class Values>
void WriteCutSettings(const IniFilePath& store, const char* section, std::span<const StoredCutValue<Values>> table,
                      const Values& values)
{
    WriteStoredCutValues<Values>(store, section, table, values);
    foam_cut::WriteApplication(store, values.application);
}

// The preview and the engine of a cut dialog's logic: the engine holds the
// path the dialog made, the preview shows it.
class CCutLogicBase {
public:
    CCadDrawing& Preview() { return m_preview; }
    CCuttingPath& Engine() { return m_engine; }
    const CCuttingPath& Engine() const { return m_engine; }
    bool HasPath() const { return m_engine.GetPath().GetSize() > 0; }

protected:
    CCutLogicBase();
    ~CCutLogicBase() = default;
    CCutLogicBase(const CCutLogicBase&) = delete;
    CCutLogicBase& operator=(const CCutLogicBase&) = delete;

    CQVKCurves& PreviewCurves() { return ::PreviewCurves(m_preview); }

    CCadDrawing m_preview;
    CCuttingPath m_engine;
};

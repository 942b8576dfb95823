/*
 * Wraps a G-code dialect so that tests can call it with plain numbers and a string. Each write
 * passes the one held state to the dialect, which leaves its output in that state's text, and then
 * moves this text to the end of the caller's string. Position, settings and modes therefore carry
 * over from call to call, and a header comes first because it replaces the state.
 */
#pragma once
// A dialect written block by block, as the formatter tests drive it: the dialect
// and the settings record come from the store when it is made, a header starts a
// new write (state and settings read again), and each call appends what it
// wrote to the caller's text.

#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/GCodeDialect.h"

#include <string>

// The using declarations keep the dialect's own overloads, which take a state, callable beside the
// same-named members below; without them those members would hide the inherited ones.
template <class Dialect>
class BlockWriter : public Dialect {
public:
    BlockWriter() : Dialect(Dialect::FromStore()), m_state(CutSettings::FromStore()) {}

    using Dialect::WriteArc;
    using Dialect::WriteBlock;
    using Dialect::WriteComment;
    using Dialect::WriteFeed;
    using Dialect::WriteFooter;
    using Dialect::WriteHeader;
    using Dialect::WriteLift;
    using Dialect::WriteRapid;

    // The settings of the current write.
    CutSettings& Settings() { return m_state.settings; }
    const MachineProgram& Program() const { return m_state.program; }
    bool IsInverseTime() const { return m_state.inverseTime; }

    void WriteHeader(std::string& file)
    {
        // The whole state is replaced, so changes made through Settings() before the header are
        // lost. A test that wants other settings makes them after this call or puts them in the
        // store.
        m_state = GCodeWriteState(CutSettings::FromStore());
        Dialect::WriteHeader(m_state);
        Take(file);
    }
    void WriteBlock(std::string& file, const std::string& text)
    {
        Dialect::WriteBlock(m_state, text);
        Take(file);
    }
    void WriteComment(std::string& file, const std::string& text)
    {
        Dialect::WriteComment(m_state, text);
        Take(file);
    }
    void WriteFooter(std::string& file)
    {
        Dialect::WriteFooter(m_state);
        Take(file);
    }
    // Two axes.
    void WriteRapid(std::string& file, double h, double v, bool noOffsetX, bool noOffsetY)
    {
        Dialect::WriteRapid(m_state, {h, v}, noOffsetX, noOffsetY);
        Take(file);
    }
    // The number of reals picks the overload: two here, three for x, y and angle, four for two
    // pairs of axes.
    void WriteFeed(std::string& file, double h, double v)
    {
        Dialect::WriteFeed(m_state, {h, v});
        Take(file);
    }
    // Four axes.
    void WriteRapid(std::string& file, double hl, double vl, double hr, double vr, bool noOffsetX, bool noOffsetY)
    {
        Dialect::WriteRapid(m_state, {hl, vl, hr, vr}, noOffsetX, noOffsetY);
        Take(file);
    }
    void WriteFeed(std::string& file, double hl, double vl, double hr, double vr)
    {
        Dialect::WriteFeed(m_state, {hl, vl, hr, vr});
        Take(file);
    }
    void WriteFeedAtSpeed(std::string& file, double hl, double vl, double hr, double vr, double speed)
    {
        Dialect::WriteFeedAtSpeed(m_state, {hl, vl, hr, vr}, speed);
        Take(file);
    }
    // Tangential.
    void WriteRapid(std::string& file, double x, double y, double angle)
    {
        // The tangential angle is the fifth value of the position, so the second pair of axes is
        // filled with zeros to reach it.
        Dialect::WriteRapid(m_state, {x, y, 0, 0, angle}, false, false);
        Take(file);
    }
    void WriteFeed(std::string& file, double x, double y, double angle)
    {
        Dialect::WriteFeed(m_state, {x, y, 0, 0, angle});
        Take(file);
    }
    void WriteArcCW(std::string& file, double x, double y, double radius, double angle)
    {
        Dialect::WriteArc(m_state, {x, y, 0, 0, angle}, radius, true);
        Take(file);
    }
    void WriteArcCCW(std::string& file, double x, double y, double radius, double angle)
    {
        Dialect::WriteArc(m_state, {x, y, 0, 0, angle}, radius, false);
        Take(file);
    }
    void WriteRapidZ(std::string& file, double z)
    {
        // The last argument tells a rapid lift (true) from one at feed (false).
        Dialect::WriteLift(m_state, z, true);
        Take(file);
    }
    void WriteFeedZ(std::string& file, double z)
    {
        Dialect::WriteLift(m_state, z, false);
        Take(file);
    }
    double NormalizeAngle(double angle) { return Dialect::NormalizeAngle(m_state, angle); }

private:
    void Take(std::string& file)
    {
        // The text is cleared once appended; otherwise a block "A" followed by "B" would give
        // "AAB" in the caller's string.
        file += m_state.text;
        m_state.text.clear();
    }

    GCodeWriteState m_state;
};

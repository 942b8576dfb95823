/*
 * Works out the property tree's arithmetic and text rules from plain values, with no widget
 * involved. Column positions are clamped, a point within a row is mapped to a hit zone, and
 * notification codes are filtered. For edit fields, typed characters are screened one at a time,
 * while whole texts pass a shared numeric check before conversion. No call depends on an earlier
 * one.
 */
#include "ui/framework/CPropertyTreeLogic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace PropertyTreeMetrics;

int PropertyTreeColumn(int x, int clientWidth)
{
    // The outer max wins when the client is too narrow for both margins, so the result never drops
    // below kMargin.
    return std::max(kMargin, std::min(x, clientWidth - kMargin));
}

int PropertyTreeDraggedColumn(int x, int clientWidth)
{
    return std::max(kDragLeft, std::min(x, clientWidth - kDragRightGap));
}

bool PropertyTreeSendsNotify(int code)
{
    return code >= -1110 && code <= -1101 && code != -1104;
}

PropertyTreeHit PropertyTreeHitInRow(const PropertyTreeRowGeometry& row, int splitter, int x, int y)
{
    // Tested first, so the grip takes precedence over the value column and expand box; categories
    // have no splitter to grab.
    if (!row.category && std::abs(x - splitter) <= kSplitterGrip)
        return PropertyTreeHit::Splitter;
    if (x > splitter + kValueGap)
        return row.category ? PropertyTreeHit::Label : PropertyTreeHit::Value;
    const int boxTop = row.top + kExpandBoxTop;
    if (row.hasChildren && x >= kExpandBoxX && x < kExpandBoxX + kExpandBoxSize && y >= boxTop &&
        y < boxTop + kExpandBoxSize)
        return PropertyTreeHit::ExpandBox;
    return PropertyTreeHit::Label;
}

namespace {

bool Digit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool Control(char32_t c)
{
    return c < 0x20 || c == 0x7f;
}

// Text that holds a digit, sign or point and nothing that marks another word.
bool LooksNumeric(const std::string& text)
{
    static const std::string kNumeric = "-.1234567890";
    static const std::string kRefused = "`~[]{}_=+\\|'/?>,<";
    bool any = false;
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || kRefused.find(c) != std::string::npos)
            return false;
        any = any || kNumeric.find(c) != std::string::npos;
    }
    return any;
}

}  // namespace

bool PropertyEditAcceptsChar(unsigned flags, const std::string& text, int selectionStart, char32_t ch)
{
    if (flags & PropertyEditFlags::kReal) {
        if (Control(ch) || Digit(ch))
            return true;
        // With "12", a minus is accepted at position 0 but refused at 1.
        if (ch == '-')
            return text.empty() || (text.find('-') == std::string::npos && selectionStart == 0);
        if (ch == '.')
            return text.find('.') == std::string::npos;
        return false;
    }
    if (flags & PropertyEditFlags::kInteger)
        return Control(ch) || Digit(ch);
    return true;
}

std::optional<double> PropertyEditReadReal(const std::string& text)
{
    // Letters and '+' are refused, so "1e5" and "+5" yield no value rather than a partial one.
    if (!LooksNumeric(text))
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

std::optional<long> PropertyEditReadInteger(const std::string& text)
{
    if (!LooksNumeric(text))
        return std::nullopt;
    // Conversion stops at the point: "12.7" gives 12.
    return std::strtol(text.c_str(), nullptr, 10);
}

std::string PropertyEditRealText(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 20), value);
    return buf;
}

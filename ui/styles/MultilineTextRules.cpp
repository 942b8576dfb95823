/*
 * Converts typed text into text rows and forces a style's width factor and oblique angle into
 * their limits. Neither function keeps state; the first returns new rows, the second changes the
 * style in place.
 */
#include "ui/styles/MultilineTextRules.h"

#include "core/model/styles/CTextStyle.h"

#include <algorithm>

namespace {

constexpr float kMinWidth = 0.1f;
constexpr float kMaxWidth = 20.0f;
constexpr double kMaxOblique = 1.0471975511965976;  // 60 degrees

}  // namespace

std::vector<std::string> MultilineRowsFromText(const std::string& text)
{
    std::string t = text;
    // The edit of this platform gives "\n" alone; both mean a new row.
    std::string normalised;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Skips a carriage return just when a line feed follows; a lone one stays in the row as a
        // character.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
            continue;
        normalised += t[i];
    }
    std::vector<std::string> rows;
    const auto append = [&rows](std::string piece, bool last) {
        std::string row;
        for (char c : piece)
            row += c == '\t' ? std::string(5, ' ') : std::string(1, c);
        if (row.find_first_not_of(' ') == std::string::npos)
            row.clear();
        if (last && row.empty())
            return;
        // An empty row is kept once a written one precedes it, so inner gaps survive and leading
        // ones vanish.
        if (!row.empty() || !rows.empty())
            rows.push_back(std::move(row));
    };
    std::size_t start = 0;
    for (std::size_t nl = normalised.find('\n'); nl != std::string::npos; nl = normalised.find('\n', start)) {
        append(normalised.substr(start, nl - start), false);
        start = nl + 1;
    }
    // The piece after the last line feed is added even without a closing break, but dropped when
    // blank.
    append(normalised.substr(start), true);
    // Removes trailing gaps: "\nA\n\n" first yields "A" and an empty row, then just "A".
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

void ClampMultilineStyle(CTextStyle& style)
{
    if (style.widthFactor <= kMinWidth)
        style.widthFactor = kMinWidth;
    else if (style.widthFactor >= kMaxWidth)
        style.widthFactor = kMaxWidth;
    const double oblique = style.obliqueAngle;
    if (oblique >= kMaxOblique)
        style.obliqueAngle = static_cast<float>(kMaxOblique);
    else if (oblique <= -kMaxOblique)
        style.obliqueAngle = static_cast<float>(-kMaxOblique);
}

#pragma once
// The rules of the editable lists, apart from the widgets: the column declaration,
// the comparison that sorts a column, the header click's order, the row state flags,
// and the value cycles and name rules of the layer and alias lists.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ListColumnAlign { Left = 0, Centre = 1, Right = 2 };

struct ListColumnSpec {
    std::string heading;
    int width = 100;
    ListColumnAlign align = ListColumnAlign::Left;
};

// Parts separated by ';', each "heading,width,alignment" (alignment 1 centred, 2
// right, else left; width 100 when missing); empty parts and fields are skipped.
std::vector<ListColumnSpec> ParseListColumns(std::string_view spec);

// Below 0, 0 or above 0 as a sorts before, with b or after b: as hexadecimal numbers
// when both read whole as such, else as reals (a trailing '%' allowed), else as dates,
// else byte by byte.
int CompareListCells(const std::string& a, const std::string& b);

// The order a header click sorts in: ascending, unless the column is sorted
// ascending already.
bool HeaderClickSortsAscending(int clickedColumn, int sortColumn, bool sortAscending);

// Row states; a query for several matches when all are present.
namespace ListRowState {
inline constexpr uint32_t Any = 1;
inline constexpr uint32_t Selected = 2;
inline constexpr uint32_t NotSelected = 4;
inline constexpr uint32_t Checked = 8;
inline constexpr uint32_t NotChecked = 16;
inline constexpr uint32_t Focused = 32;
inline constexpr uint32_t NotFocused = 64;
}  // namespace ListRowState

uint32_t ListRowStateFlags(bool checked, bool selected, bool focused);
// 0 flags never match; Any always does.
bool ListRowHasStates(uint32_t rowState, uint32_t flags);

// A filter's state: any (-1), off (0), on (1), any again.
int NextFilterState(int state);
// "" for any, "Off", "On".
std::string FilterStateText(int state);
// A filter's file type: any (-1), current drawing (0), XRef (1), MFile (2), any again.
int NextFilterFileType(int type);
std::string FilterFileTypeText(int type);

// A typed layer name: blanks trimmed, '*' and '|' become '-', blank, '<', '>', '/'
// and '\' become '_'.
std::string NormaliseLayerName(std::string_view typed);
// Whether another entry than skipIndex holds name, letter case aside.
bool NameTakenIgnoringCase(const std::vector<std::string>& names, const std::string& name, int skipIndex);

#pragma once
// The figures the progress windows show, apart from the windows.

#include <string>

// The percentage text of a progress window over the range low..high at pos:
// (pos - low) * 100 / (high - low) truncated, wrapped below 100 unless it is
// exactly 100 (150 of 0..100 shows 50). An empty range shows 0.
int ProgressWindowPercent(int pos, int low, int high);
// "42%".
std::string ProgressPercentText(int percent);

// The bar of a working dialog: done * 100 / total truncated and held to
// 0..100; a total of 0 or less shows 0.
int WorkingDialogPercent(long long done, long long total);

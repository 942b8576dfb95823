#pragma once
// The view's snap switches and the stored snap switches, one mapping both ways:
// a new view starts with what the snaps sheet last stored, and the sheet shows
// and stores what the view has.

class CSnapSwitches;
struct CadCommandState;

void TakeSnapSwitches(CadCommandState& state, const CSnapSwitches& switches);
void PutSnapSwitches(const CadCommandState& state, CSnapSwitches& switches);

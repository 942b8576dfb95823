#pragma once
// The island lists of region records, kept in collections: installed once
// when the program starts (see KindRegistration).

void InstallRegionIslandLists();

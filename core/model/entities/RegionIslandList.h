#pragma once
// The islands of a region as its record holds them: closed polylines kept in
// a collection of their own. The collection sits above the entity kinds; its
// code implements CRegionIslandList and installs the factory through which a
// region record makes its list.

#include <cstddef>
#include <memory>
#include <vector>

class CCurve;

class CRegionIslandList {
public:
    virtual ~CRegionIslandList() = default;

    virtual int Size() const = 0;
    virtual CCurve* At(int i) const = 0;
    // Appends a copy on the list's current layer, under the next id.
    virtual void InsertCopy(const CCurve& island) = 0;
    virtual void AppendEmpty() = 0;
    virtual void RemoveAll() = 0;
    virtual void RemoveAt(int i) = 0;
    // Puts the islands in the given order of their indexes, each keeping its
    // id; the next id given out stays as it was.
    virtual void Reorder(const std::vector<std::size_t>& order) = 0;
    // Numbers the islands 1 .. n again.
    virtual void RenumberIds() = 0;
};

using RegionIslandListFactory = std::unique_ptr<CRegionIslandList> (*)();

// The collection code installs its factory when the program starts; the last
// one installed is used.
void SetRegionIslandListFactory(RegionIslandListFactory factory);
// A new empty list; stops the program when no factory was installed (the
// collection code was not linked in).
std::unique_ptr<CRegionIslandList> MakeRegionIslandList();

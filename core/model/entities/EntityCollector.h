#pragma once
// Where drawing hands the entities it draws for later snapping: a collection,
// which sits above the entities and implements this.

class CCurve;

class CEntityCollector {
public:
    // Adds the entity (a copy of it with copy) unless the collector is full;
    // its position, -1 when it was not added.
    virtual int AddCurveLimited(CCurve* entity, bool copy) = 0;

protected:
    ~CEntityCollector() = default;
};

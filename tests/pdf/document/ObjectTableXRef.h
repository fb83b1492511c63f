#pragma once
// A cross-reference table that resolves references from objects held in memory.
#include <map>

#include "pdf/document/objects/XRef.h"

class ObjectTableXRef : public XRef {
public:
    ~ObjectTableXRef() override
    {
        for (auto& entry : objects) {
            entry.second.free();
        }
    }
    // Takes obj over.
    void put(int num, Object* obj) { objects[num] = *obj; }
    Object* fetch(int num, int, Object* obj, int) override
    {
        auto it = objects.find(num);
        return it == objects.end() ? obj->initNull() : it->second.copy(obj);
    }

private:
    std::map<int, Object> objects;
};

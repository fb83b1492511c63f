#pragma once
// A growable array of untyped pointers. The list never owns or frees what the pointers point to.

class GList {
public:
    // Capacity 8.
    GList();
    // The given capacity; 0 gives 8.
    GList(int sizeA);
    ~GList();

    GList(const GList&) = delete;
    GList& operator=(const GList&) = delete;

    int getLength() { return length; }
    // A new list with the same pointers (not copies of their targets), owned by the caller.
    GList* copy();
    // The pointer at index i (0 <= i < getLength()); not owned by the list.
    void* get(int i) { return data[i]; }

    void append(void* p);
    void append(GList* list);
    // Puts p at index i (i < 0 counts as 0; i must not exceed the length).
    void insert(int i, void* p);
    // Removes and answers the pointer at i (0 <= i < getLength()).
    void* del(int i);
    // Standard quicksort; cmp receives pointers to two slots.
    void sort(int (*cmp)(const void* obj1, const void* obj2));
    void reverse();

    // Slots added or removed at a time; 0 or below doubles / halves.
    void setAllocIncr(int incA) { inc = incA; }
    int getCapacity() { return size; }

    // Grow or shrink the capacity by one step, unconditionally.
    void expand();
    void shrink();

private:
    void** data;
    int size;
    int length;
    int inc;
};

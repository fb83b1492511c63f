#pragma once
// A string-keyed open-addressing hash table from glyph names to codes (Unicode values or
// MacRoman codes). Filled once, then only read.

class NameToCharCode {
public:
    // An empty table of 31 free slots.
    NameToCharCode();
    // An empty table that takes `expected` names without growing: a table filled from a known
    // list at start skips the rounds of growth that would hash every name again.
    explicit NameToCharCode(int expected);
    ~NameToCharCode();

    NameToCharCode(const NameToCharCode&) = delete;
    NameToCharCode& operator=(const NameToCharCode&) = delete;

    // Stores a copy of name with code, or replaces the code of an equal name.
    void add(const char* name, unsigned code);
    // As add, but keeps name itself instead of a copy: for the compiled-in lists, whose names
    // outlive every table. Spares a table filled at start one allocation per name.
    void addStatic(const char* name, unsigned code);
    // The code stored for name; 0 when absent.
    unsigned lookup(const char* name);

    int getSize() { return size; }
    int getCount() { return len; }

private:
    struct Entry {
        const char* name; // null for a free slot
        unsigned c;
        bool owned; // name is this table's copy
    };

    void insert(const char* name, unsigned code, bool copy);
    int hash(const char* name);

    Entry* tab;
    int size;
    int len;
};

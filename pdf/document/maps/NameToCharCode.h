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
    // The code stored for name; 0 when absent.
    unsigned lookup(const char* name);

    int getSize() { return size; }
    int getCount() { return len; }

private:
    struct Entry {
        char* name; // owned; null for a free slot
        unsigned c;
    };

    int hash(const char* name);

    Entry* tab;
    int size;
    int len;
};

#pragma once
// Splits PostScript-like text (CMaps, ToUnicode CMaps) into tokens, one character at a time
// through a callback, so one tokenizer serves text in memory, files and PDF streams.

class PSTokenizer {
public:
    // getCharFunc answers the next character 0..255, or -1 at the end. The source stays the
    // caller's.
    PSTokenizer(int (*getCharFunc)(void*), void* dataA);
    ~PSTokenizer() { }

    PSTokenizer(const PSTokenizer&) = delete;
    PSTokenizer& operator=(const PSTokenizer&) = delete;

    // Reads the next token into buf (at most size - 1 characters, then a zero) and sets *length.
    // False, with an empty text and length 0, at the end of the input before any token.
    bool getToken(char* buf, int size, int* length);

private:
    int lookChar();
    int getChar();

    int (*getCharFunc)(void*);
    void* data;
    int charBuf; // one character of look-ahead, -1 when empty
};

// Character sources for PSTokenizer.
// data is the address of a moving `const char*`; the first zero byte ends the text.
int psTokenizerGetCharFromText(void* data);
// data is an open FILE*.
int psTokenizerGetCharFromFile(void* data);
// data is a Stream* that the caller has reset.
int psTokenizerGetCharFromStream(void* data);

#pragma once
// The process-wide holder of the running word-processing conversion's options (DOCX and plain
// text), read by the page parsers and the model writers, with a font line-height table that
// stays empty (no font metrics file ships with the engine).
//
// Life cycle: the converter destroys and re-creates the holder and sets options before every
// word-processing request, while no conversion runs; during a conversion it is only read.
//
// Ownership: the holder belongs to the process (DestoryInstance frees it); options is borrowed
// from the converter, which keeps it until its next request.
class QVArray;
class QVDictionary;
class QVPDFOptions;
class QVString;

class QVDocxManager {
public:
    QVDocxManager(const QVDocxManager&) = delete;
    QVDocxManager& operator=(const QVDocxManager&) = delete;

    // The holder, created on first use. Borrowed.
    static QVDocxManager* SharedInstance();
    // Frees the holder and clears the process-wide pointer; nothing when there is none.
    static void DestoryInstance();

    // The factor of the font's line height; 0 for every font (the table stays empty).
    float WordLineHeight(QVString* fontName);
    void readWordInfoDictionary();
    // Hooks that do nothing.
    void addRunTextAsTextBox(QVArray*) { }
    void addRunPathAsTextBox(QVArray*) { }

    // Owned; lower-case font name to a dictionary with "font-height-factor".
    QVDictionary* lineHeightTable = nullptr;
    // Borrowed; the options of the current conversion, or null.
    QVPDFOptions* options = nullptr;

private:
    QVDocxManager();
    ~QVDocxManager();

    QVArray* unusedList_ = nullptr;
};

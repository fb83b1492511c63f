#pragma once
// The fonts the runs of a page name, gathered while the page is written, so that the
// document's font table declares every one of them.
//
// Use: the document opens a QVDocxFontsUsed::Scope on the thread that writes a page; every run
// property written on that thread while the scope lives (QVDocxUtilities::_WriteRPropertyWith)
// notes its font there. Without a scope a note goes nowhere (the text-to-DOCX tool, tests of
// single elements). Scopes nest: the inner one gathers until it ends.
//
// Threads: a scope belongs to the thread that opened it; the list is read after it ends.
#include <string>
#include <unordered_set>
#include <vector>

class QVDocxFontsUsed {
public:
    struct Font {
        std::string name;
        // The run's font is a serif one (QVDocx_RPr::serif).
        bool serif = false;
    };

    class Scope {
    public:
        explicit Scope(QVDocxFontsUsed* fonts);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QVDocxFontsUsed* previous_;
    };

    // Notes a font named by a run written on this thread; an empty or null name is none.
    static void Note(const char* name, bool serif);

    // Each font once, in the order first noted.
    const std::vector<Font>& fonts() const { return fonts_; }

private:
    std::vector<Font> fonts_;
    std::unordered_set<std::string> seen_;
};

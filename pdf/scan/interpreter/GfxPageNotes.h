#pragma once
// What the content interpreter left out of the page being converted on this thread: a work
// budget of the page (GfxPageLimits) was reached. The page's worker opens one collector around
// the page; every interpreter that runs on that thread meanwhile (the scan, page pictures,
// pattern cells) adds its notes there, and the worker hands them on with the page's progress,
// where the user sees them. Without a collector on the thread a note goes nowhere.
//
// Ownership and threads: a collector belongs to the thread that made it and must be destroyed
// on it, in the reverse order of making; notes go to the innermost one. Nothing is shared
// between threads.
#include <string>
#include <vector>

// The budgets a note can name; one note per budget per page.
enum class GfxPageBudget {
    contentRuns,
    runsInRepeatedForms,
    operators,
    savedStates,
    stateBytes,
    text,
    stringCodes,
    formDepth,
    tilingCellDepth,
};

class GfxPageNotes {
public:
    GfxPageNotes();
    ~GfxPageNotes();
    GfxPageNotes(const GfxPageNotes&) = delete;
    GfxPageNotes& operator=(const GfxPageNotes&) = delete;

    // Gives text (a sentence without the page's number) to this thread's innermost collector;
    // a budget already noted there keeps its first text.
    static void note(GfxPageBudget budget, const std::string& text);

    // The notes in the order they came, each "Page <pageNumber>: <text>", one per line; empty
    // when there is none.
    std::string lines(int pageNumber) const;

private:
    struct Note {
        GfxPageBudget budget;
        std::string text;
    };
    std::vector<Note> notes_;
    GfxPageNotes* outer_;
};

#include "pdf/scan/interpreter/GfxPageNotes.h"

namespace {

thread_local GfxPageNotes* gCurrent = nullptr;

} // namespace

GfxPageNotes::GfxPageNotes() : outer_(gCurrent)
{
    gCurrent = this;
}

GfxPageNotes::~GfxPageNotes()
{
    gCurrent = outer_;
}

void GfxPageNotes::note(GfxPageBudget budget, const std::string& text)
{
    GfxPageNotes* notes = gCurrent;
    if (notes == nullptr) {
        return;
    }
    for (const Note& n : notes->notes_) {
        if (n.budget == budget) {
            return;
        }
    }
    notes->notes_.push_back({budget, text});
}

std::string GfxPageNotes::lines(int pageNumber) const
{
    std::string out;
    for (const Note& n : notes_) {
        if (!out.empty()) {
            out += '\n';
        }
        out += "Page " + std::to_string(pageNumber) + ": " + n.text;
    }
    return out;
}

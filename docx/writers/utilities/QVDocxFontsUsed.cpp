/*
 * Sends notes to the current thread's collector; each scope saves the pointer it replaces and
 * restores it, so scopes must end in reverse order.
 */
#include "docx/writers/utilities/QVDocxFontsUsed.h"

namespace {

thread_local QVDocxFontsUsed* tFontsUsed = nullptr;

} // namespace

QVDocxFontsUsed::Scope::Scope(QVDocxFontsUsed* fonts) : previous_(tFontsUsed)
{
    tFontsUsed = fonts;
}

QVDocxFontsUsed::Scope::~Scope()
{
    tFontsUsed = previous_;
}

void QVDocxFontsUsed::Note(const char* name, bool serif)
{
    QVDocxFontsUsed* fonts = tFontsUsed;
    if (fonts == nullptr || name == nullptr || *name == '\0') {
        return;
    }
    // A repeated name is dropped, so the serif flag of its first note stays.
    if (fonts->seen_.insert(name).second) {
        fonts->fonts_.push_back({name, serif});
    }
}

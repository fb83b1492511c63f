#include "foundation/core/QVCLocale.h"

locale_t qv_c_locale()
{
    // Numbers and classification are those of "C"; UTF-8 character handling keeps wide
    // formatting of non-ASCII text working. Only the character category is read from C.UTF-8:
    // the built-in "C" answers the others alike, and loading all of them from files costs
    // every run a dozen file reads.
    static const locale_t locale = [] {
        const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (!c) {
            return c;
        }
        const locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", c);
        // On failure newlocale leaves the base locale as it was: plain "C" then.
        return made ? made : c;
    }();
    return locale;
}

QVCLocaleScope::QVCLocaleScope()
{
    const locale_t c = qv_c_locale();
    previous_ = c ? uselocale(c) : static_cast<locale_t>(0);
}

QVCLocaleScope::~QVCLocaleScope()
{
    // uselocale answers LC_GLOBAL_LOCALE when the thread had none of its own, and giving that
    // back restores the global locale.
    if (previous_) {
        uselocale(previous_);
    }
}

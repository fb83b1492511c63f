#include "foundation/core/QVCLocale.h"

locale_t qv_c_locale()
{
    // Numbers and classification are those of "C"; UTF-8 character handling keeps wide
    // formatting of non-ASCII text working.
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!made) {
            made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        }
        return made;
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

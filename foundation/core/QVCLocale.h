#pragma once
// The "C" locale the engine formats and parses numbers in, whatever the process locale says.
// The engine never calls setlocale: a thread switches to this locale with uselocale for the
// length of a call (QVCLocaleScope) or passes it to the *_l functions.
#include <locale.h>

// The process-wide "C" locale with UTF-8 character handling (plain "C" where C.UTF-8 is
// missing), made once on first use and kept for the life of the process; never freed by the
// caller. Null only when neither locale can be made.
locale_t qv_c_locale();

// Makes the calling thread use qv_c_locale() until the scope ends, then restores the thread's
// previous locale (the global one included). The process locale is never touched.
class QVCLocaleScope {
public:
    QVCLocaleScope();
    ~QVCLocaleScope();
    QVCLocaleScope(const QVCLocaleScope&) = delete;
    QVCLocaleScope& operator=(const QVCLocaleScope&) = delete;

private:
    locale_t previous_;
};

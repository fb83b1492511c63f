#pragma once
// A marker in a page section's write list: the start and end of the section, and the start and
// end of its column block. It writes nothing into DOCX and TXT output; the HTML section writer
// opens and closes its column containers at types 3 and 4.
//
// Ownership: reference-counted (QVDocxObject).
#include <cstdint>

#include "docx/writers/model/QVDocxObject.h"

typedef int32_t QVDocxSeparatorType;
enum : QVDocxSeparatorType {
    QVDocxSeparatorTypeSectionBegin = 1,
    QVDocxSeparatorTypeSectionEnd = 2,
    QVDocxSeparatorTypeColumnsBegin = 3,
    QVDocxSeparatorTypeColumnsEnd = 4,
};

class QVDocxSeparator : public QVDocxObject {
public:
    // Type 0.
    QVDocxSeparator();
    ~QVDocxSeparator() override;

    // A new separator of the same type (the object fields are not copied), owned by the
    // caller.
    QVDocxSeparator* copy() override;
    QVDocxSeparator* retain() override;
    const char* idClassName() override;
    // "QVDocxSeparator".
    const char* className() override;

    // A new separator of that type, owned by the caller.
    static QVDocxSeparator* NewDocxSeparator(QVDocxSeparatorType type);

    QVDocxSeparatorType separatorType = 0;
};

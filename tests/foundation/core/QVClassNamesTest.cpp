// Every foundation class answers its own names: className() the plain class name,
// idClassName() the mangled name of what the object is, and (logging off) description()
// that same mangled name.
#include <gtest/gtest.h>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVDictionary.h"
#include "foundation/containers/QVIndexSet.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPointClass.h"
#include "foundation/graphics/QVRectClass.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

struct ClassNameCase {
    const char* className;
    QVObject* (*make)(); // one reference, the test's
    const char* idClassName;
    // description() is the mangled name while logging is off; the others describe their
    // contents, which their own tests check.
    bool describedByIdName;
};

void PrintTo(const ClassNameCase& c, std::ostream* os)
{
    *os << c.className;
}

std::string caseName(const ::testing::TestParamInfo<ClassNameCase>& info)
{
    return info.param.className;
}

// The objects answer through a QVObject pointer, as containers and logs see them.
const ClassNameCase kCases[] = {
    {"QVObject", [] { return QVObject::Init(); }, "8QVObject", true},
    {"QVArray", [] { return static_cast<QVObject*>(new QVArray()); }, "P7QVArray", true},
    {"QVDictionary", [] { return static_cast<QVObject*>(new QVDictionary()); }, "P12QVDictionary",
     true},
    {"QVIndexSet", [] { return static_cast<QVObject*>(new QVIndexSet()); }, "P10QVIndexSet", false},
    {"QVNumber", [] { return static_cast<QVObject*>(new QVNumber(1)); }, "P8QVNumber", true},
    {"QVString", [] { return static_cast<QVObject*>(new QVString(-1, "abc")); }, "P8QVString",
     true},
    {"QVCharacterSet", [] { return static_cast<QVObject*>(new QVCharacterSet()); },
     "P14QVCharacterSet", true},
    {"QVColor", [] { return static_cast<QVObject*>(new QVColor(1, 2, 3, 4)); }, "P7QVColor", true},
    {"QVXMLFileWriter", [] { return static_cast<QVObject*>(new QVXMLFileWriter()); },
     "P15QVXMLFileWriter", true},
    {"QVTextFileWriter", [] { return static_cast<QVObject*>(new QVTextFileWriter()); },
     "P16QVTextFileWriter", false},
    {"QVRectClass", [] { return static_cast<QVObject*>(new QVRectClass(1, 2, 3, 4)); },
     "P11QVRectClass", false},
    {"QVPointClass", [] { return static_cast<QVObject*>(new QVPointClass(5, 6)); },
     "P12QVPointClass", false},
};

class QVClassNames : public ::testing::TestWithParam<ClassNameCase> {
protected:
    QVAutoReleasePoolScope pool;
};

TEST_P(QVClassNames, AnswerTheirOwnNames)
{
    ASSERT_FALSE(QVLogIsEnabled());
    const ClassNameCase& c = GetParam();
    QVObject* object = c.make();
    EXPECT_STREQ(object->className(), c.className);
    EXPECT_STREQ(object->idClassName(), c.idClassName);
    if (c.describedByIdName) {
        EXPECT_STREQ(object->description(), c.idClassName);
    }
    object->release();
}

INSTANTIATE_TEST_SUITE_P(Foundation, QVClassNames, ::testing::ValuesIn(kCases), caseName);

} // namespace

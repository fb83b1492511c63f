#pragma once
// A set of Unicode characters kept as the UTF-8 text of its members (in the order they were
// added, at most 2,047 bytes) plus an inverted flag; there is no code-point table. A character
// is a member when its bytes occur as one whole character of the member text. The inverted
// flag is applied by the callers (containsChars ignores it), and union and intersection work
// on the member texts alone.
#include <cstddef>
#include <cstdint>

#include "foundation/containers/QVRange.h"
#include "foundation/core/QVObject.h"

class QVString;

class QVCharacterSet : public QVObject {
public:
    static constexpr size_t kMembersSize = 2048;

    // Not inverted, no members.
    QVCharacterSet();
    // Same flag and members; null gives an empty set.
    explicit QVCharacterSet(const QVCharacterSet* other);
    ~QVCharacterSet() override;

    // A new set owned by the caller.
    QVCharacterSet* copy() override;
    QVCharacterSet* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // Debug text while logging is on, else idClassName(); owned by the set and valid until
    // the next call or its destruction.
    const char* descriptionN(int level) override;

    bool inverted() const { return inverted_; }
    // The member text (NUL-terminated UTF-8), owned by the set.
    const char* members() const { return members_; }

    // An autoreleased copy with the inverted flag toggled.
    QVCharacterSet* invertedSet();
    void invert();
    // The members become the text (its first 2,047 bytes when longer); null: no members.
    void initFromChars(const char* chars);

    // Autoreleased new sets, not inverted, members from the text as initFromChars.
    static QVCharacterSet* characterSetWithChars(const char* chars);
    static QVCharacterSet* characterSetWithCharactersInChars(const char* chars);
    // A null string or one without text gives no members.
    static QVCharacterSet* characterSetWithCharactersInString(QVString* string);

    // True when a member character has exactly these length bytes; the inverted flag is not
    // applied.
    bool containsChars(const char* bytes, size_t length) const;

    // Appends each character of the text that is not yet a member; stops at the first one that
    // would make the member text longer than 2,047 bytes.
    void addCharactersInChars(const char* chars);
    void addCharactersInString(QVString* string);
    // Appends the UTF-8 form of each code point in location .. location+length-1 that is not yet
    // a member, with the same stop. Values outside 0..U+10FFFF stand for U+FFFD.
    void addCharactersInRange(_QVRange range);
    // Removes every member character that occurs in the text; the others keep their order.
    void removeCharactersInChars(const char* chars);
    void removeCharactersInString(QVString* string);
    // Removes the UTF-8 form of each code point in location .. location+length-1 (values
    // outside 0..U+10FFFF stand for U+FFFD).
    void removeCharactersInRange(_QVRange range);
    // Keeps the first occurrence of each character.
    void trimDuplicates();
    // Appends each member of other that is not a member here (2,047-byte stop); null: nothing.
    void formUnionWithCharacterSet(QVCharacterSet* other);
    // The members become those of other (its order, repeats kept) that are members here;
    // null empties the set.
    void formIntersectionWithCharacterSet(QVCharacterSet* other);

    // UTF-8 form of a code point in 1 to 4 bytes (surrogates not checked); above U+10FFFF the
    // form of U+FFFD. out needs room for 4 bytes.
    static int _encodeUTF8(unsigned codePoint, char* out);
    // 1 below 0x80, 2 for 0xC0-0xDF, 3 for 0xE0-0xEF, 4 for 0xF0-0xF7, otherwise 1.
    static int _getUtf8CharLength(unsigned char lead);
    // Whether bytes[0..length) occur as one whole character of text (walked by the lead-byte
    // rule; a character running past the end counts as one byte).
    static bool _findUtf8CharInString(const char* text, const char* bytes, size_t length);
    // Joins the null-terminated list of character strings into dest, at most size - 1 bytes and
    // a terminator (the string that does not fit is cut); true when everything fitted. Size 0
    // writes nothing and answers false.
    static bool initFromSeparatorChars(char* dest, size_t size, ...);

    // Predefined sets: autoreleased new sets, not inverted, whose member text is a fixed list.
    static QVCharacterSet* controlCharacterSet();
    static QVCharacterSet* whitespaceCharacterSet(bool includeNewlines, bool includeUTF8);
    static QVCharacterSet* whitespaceAndNewlineCharacterSet(bool includeUTF8);
    static QVCharacterSet* newlineCharacterSet();
    static QVCharacterSet* decimalDigitCharacterSet();
    static QVCharacterSet* letterCharacterSet();
    static QVCharacterSet* lowercaseLetterCharacterSet();
    static QVCharacterSet* uppercaseLetterCharacterSet();
    static QVCharacterSet* alphanumericCharacterSet();
    static QVCharacterSet* nonBaseCharacterSet();
    static QVCharacterSet* decomposableCharacterSet();
    static QVCharacterSet* illegalCharacterSet();
    static QVCharacterSet* symbolCharacterSet();
    static QVCharacterSet* listCharacterSet();
    static QVCharacterSet* punctuationCharacterSet();
    static QVCharacterSet* capitalizedLetterCharacterSet(bool asciiOnly);
    // Process-wide sets built once and kept until exit; the caller does not own them.
    static QVCharacterSet* capitalizedLetterCharacterSetSharedUTF8();
    static QVCharacterSet* capitalizedLetterCharacterSetShared(bool asciiOnly);
    static QVCharacterSet* URLFragmentAllowedCharacterSet();
    static QVCharacterSet* URLHostAllowedCharacterSet();
    static QVCharacterSet* URLPasswordAllowedCharacterSet();
    static QVCharacterSet* URLPathAllowedCharacterSet();
    static QVCharacterSet* URLQueryAllowedCharacterSet();
    static QVCharacterSet* URLUserAllowedCharacterSet();

private:
    size_t membersLength() const;
    // Appends the character unless it is a member; false when it does not fit.
    bool appendIfAbsent(const char* bytes, size_t length);
    void removeCharacter(const char* bytes, size_t length);

    bool inverted_ = false;
    char members_[kMembersSize] = {};
    char* description_ = nullptr;
};

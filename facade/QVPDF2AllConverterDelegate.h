#pragma once
// Listener of a converter. Events arrive on the engine's threads (the caller's thread for the
// start, page workers for page ends, several at once, the conversion thread for will-save and
// the end) and must be handled thread-safely. Messages are NUL-terminated UTF-8 in buffers
// owned by the caller (may be null for the start); a listener copies what it keeps.
class QVPDF2AllConverter;

class QVPDF2AllConverterDelegate {
public:
    virtual ~QVPDF2AllConverterDelegate() = default;
    virtual void didStartConversion(QVPDF2AllConverter* sender, bool ok, char* message) = 0;
    virtual void didEndConversion(QVPDF2AllConverter* sender, bool ok, char* message) = 0;
    virtual void didEndPageIndex(QVPDF2AllConverter* sender, int mergedPages, int totalPages,
                                 bool ok, char* message) = 0;
    virtual void willSaveDoc(QVPDF2AllConverter* sender) = 0;
    virtual void catchException(QVPDF2AllConverter* sender, void* exception) = 0;
};

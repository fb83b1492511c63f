#pragma once
// Listener of the page driver. Events arrive on the driver's threads: the start on the
// caller's thread, page ends on the page workers (several at once; a lone worker is the
// conversion thread itself), will-save and the end on the conversion thread. Messages are NUL-terminated UTF-8 in 1024-byte buffers owned by the
// reporting thread: a listener copies what it keeps during the call.
class QVHalvernMultiThread;

class QVHalvernMultiThreadDelegate {
public:
    virtual ~QVHalvernMultiThreadDelegate() = default;
    virtual void didStartConversion(QVHalvernMultiThread* sender, bool ok, char* message) = 0;
    virtual void didEndConversion(QVHalvernMultiThread* sender, bool ok, char* message) = 0;
    virtual void didEndPageIndex(QVHalvernMultiThread* sender, int mergedPages, int totalPages,
                                 bool ok, char* message) = 0;
    virtual void willSaveDoc(QVHalvernMultiThread* sender) = 0;
    virtual void catchException(QVHalvernMultiThread* sender, void* exception) = 0;
};

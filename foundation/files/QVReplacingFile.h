#pragma once
// A file replaced whole: the new content goes to a temporary file beside the target, which is
// renamed over the target only once every byte is on the disk. A reader of the target sees the
// earlier file or the new one, never a part of either; a failed, cancelled or interrupted write
// leaves the earlier file as it was. Every writer that replaces a file goes through here.
//
// The temporary is "DIR/.NAME.part-XXXXXX" (six random letters or digits): in the target's own
// folder, so that the rename never crosses a file system; hidden; created exclusively (a name
// already taken, a symbolic link included, is never opened). It gets the mode the target would
// get written in place: the permission bits of a regular file already at the target, else
// newFileMode less the umask. A symbolic link at the target is itself replaced; the file it
// names is never written. A folder that cannot take a new file (read-only, missing) fails at
// once, even where the target itself could have been written in place. While it is open the
// temporary is on the process's QVPDFUnfinishedPaths, so that a program ending on a signal
// removes it; commit and abandon take it off.
//
// Contract, one line per operation:
//   QVReplacingFile   creates and opens the temporary; ok() says whether it could.
//   ok                the temporary is open, no failure was recorded, and the stream's error
//                     flag is clear.
//   stream            the temporary's stream (borrowed); null when none is open.
//   temporaryPath     the temporary's name, for a library that opens files by name; empty when
//                     none is open. Whatever writes there is committed with it.
//   target            the path to replace.
//   fail              records the caller's failed write (an errno value): commit then fails.
//   error             the first failure's errno value; 0 while nothing failed.
//   commit            flush, fsync, close, rename over the target; false with errno set on any
//                     failure (the temporary is then removed, the target untouched).
//   commitOverFolder  commit, except that a folder at the target is replaced too
//                     (QVReplaceFolder); only for a caller entitled to delete that folder.
//   abandon           closes and removes the temporary; the target stays as it was.
//   ~QVReplacingFile  abandons a temporary that was not committed.
//   Place             renames a file finished elsewhere over the target (a folder there too
//                     when overFolder); false with errno set, the finished file then stays.
//
// Sticky failure: a write the caller reports, an error flag on the stream, or a failed flush,
// fsync or close makes commit fail. After commit or abandon the object holds nothing; a second
// commit answers false (EBADF when nothing had failed before).
//
// Ownership: the object owns the temporary and its stream; the caller never closes the stream.
// Threads: one object belongs to one thread. Objects are independent, also for one target (the
// last commit wins).
#include <sys/types.h>

#include <cstdio>
#include <string>

class QVReplacingFile {
public:
    explicit QVReplacingFile(std::string target, mode_t newFileMode = 0666);
    ~QVReplacingFile();
    QVReplacingFile(const QVReplacingFile&) = delete;
    QVReplacingFile& operator=(const QVReplacingFile&) = delete;

    bool ok() const;
    FILE* stream() const { return stream_; }
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }

    void fail(int error);
    int error() const { return error_; }

    bool commit();
    bool commitOverFolder();
    void abandon();

    static bool Place(const std::string& finished, const std::string& target,
                      bool overFolder = false);

private:
    void open(mode_t newFileMode);
    // Records error unless an earlier failure was recorded.
    void note(int error);
    // Flushes, syncs and closes the stream; true when nothing failed, before or now.
    bool finish();
    // Finishes the file and renames it over the target (a folder there too when overFolder);
    // on failure the temporary goes and errno holds the first failure.
    bool place(bool overFolder);

    std::string target_;
    std::string temporary_;
    FILE* stream_ = nullptr;
    int error_ = 0;
};

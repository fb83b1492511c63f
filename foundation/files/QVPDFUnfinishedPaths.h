#pragma once
// The process's list of paths that running conversions have made and not finished with: hidden
// work folders, files under their temporary names, the files of a folder output still being
// filled. A program that must end before its conversion stops (a signal the run does not answer
// in time) removes them, so that a forced end leaves what a cancel leaves: nothing.
// QVReplacingFile and QVReplaceFolder note and forget their own temporaries; their callers note
// only what they make themselves.
//
// Contract, one line per operation:
//   Note       the owner made path (it exists now); later notes of the same path replace it.
//   Forget     path is gone, or has become the finished output: never removed from here.
//   RemoveAll  deletes every noted path, latest first, and forgets it; for a process about to end.
//              Returns once the paths have stayed gone for some 50 ms (a worker still running
//              may make a folder again), within about 2 s whatever the workers do.
//   Paths      the noted paths, in the order noted.
//   Scoped     notes a path for the life of the object (a file written under a temporary name
//              and renamed into place or deleted before the scope ends).
//
// Removal never follows a symbolic link and touches nothing but the noted paths: a Whole entry
// goes with everything below it, an IfEmpty entry (a folder the run made for files it also
// notes) only when nothing else is in it.
//
// Threads: every operation may be called from any thread (one mutex). Not from a signal handler:
// the program's signal watcher is a thread of its own.
#include <string>
#include <utility>
#include <vector>

class QVPDFUnfinishedPaths {
public:
    enum class Removal { Whole, IfEmpty };

    static void Note(const std::string& path, Removal removal = Removal::Whole);
    static void Forget(const std::string& path);
    static void RemoveAll();
    static std::vector<std::string> Paths();

    class Scoped {
    public:
        explicit Scoped(std::string path) : path_(std::move(path)) { Note(path_); }
        ~Scoped() { Forget(path_); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::string path_;
    };
};

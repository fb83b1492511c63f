#pragma once
// A folder replaced whole: the new folder (or a file, such as the archive of the old folder) is
// complete and stands beside the target before the old one goes. The old folder is renamed
// aside, the new one renamed in, and only then is the old one deleted, never following symbolic
// links; when the new one cannot be moved in, the old one is put back.
//
// The aside name is "DIR/.NAME.old-XXXXXX" (six random letters or digits), an empty folder made
// private (0700) and exclusively first, onto which the old folder is renamed, so that the rename
// can never land on anything of someone else's.
// Once the new folder stands, the aside folder is on the process's QVPDFUnfinishedPaths until it
// is deleted, so that a program ending on a signal meanwhile removes it; before that it holds the
// earlier output, which a forced end leaves.
//
// Who may call it: the caller decides that the old folder may be deleted. A folder the
// conversion did not create (or did not check to be an earlier output of its own) is never
// handed to QVReplaceFolder.
//
// Contract, one line per case:
//   nothing at target         replacement is renamed to target.
//   a folder at target        aside, replacement in, the aside folder deleted.
//   anything else at target   refused (ENOTDIR), nothing moved: a file or a link is not
//                             replaced as a folder.
//   replacement not moved in  the old folder is back at target (a log line says where it stays
//                             when even that fails); false.
//   old folder not deleted    the replacement stands, so true; what remains of the old folder
//                             stays under its hidden aside name (logged).
// On false, errno holds the failed step's reason and *failedStep (may be null) which step it
// was; on true *failedStep is None.
//
// Ownership: the paths are borrowed for the call; nothing is kept. Threads: any thread, but two
// calls must not replace the same target at once.
#include <string>

enum class QVReplaceFolderStep {
    None,     // replaced
    SetAside, // the old folder could not be moved aside: nothing changed
    MoveIn,   // the replacement could not be moved in: the old folder is back
};

bool QVReplaceFolder(const std::string& replacement, const std::string& target,
                     QVReplaceFolderStep* failedStep = nullptr);

// Whether path is a folder (not a link to one) holding nothing but regular files whose names
// isOutputName accepts: an earlier output of the caller's kind, which it may hand to
// QVReplaceFolder. An empty folder counts; an unreadable one does not. The name passed to
// isOutputName is borrowed for the call.
bool QVFolderHoldsOnlyOutputFiles(const std::string& path,
                                  bool (*isOutputName)(const std::string& name));

#pragma once
// A plain file-drop target: highlighted while files are dragged over it, refusing any drag that
// holds a folder, and handing the dropped files to its delegate as file URLs when the delegate
// takes them, else as paths. Toolkit-free; the Qt widget forwards its drag events here.
#include <functional>
#include <string>
#include <vector>

enum class QVDropOperation { None, Copy, Every };

class QVDragDropTarget {
public:
    // Either may be empty; URLs win when both are set.
    std::function<void(const std::vector<std::string>& fileURLs)> openFileURLs;
    std::function<void(const std::vector<std::string>& paths)> openFiles;
    // Whether a path is a folder; stat() unless a test sets another.
    std::function<bool(const std::string& path)> isFolder;

    QVDragDropTarget();

    // hasFileNames: the drag carries file names (paths, in drag order).
    QVDropOperation draggingEntered(bool hasFileNames, const std::vector<std::string>& paths);
    QVDropOperation draggingUpdated(bool sourceAllowsCopy, bool hasFileNames,
                                    const std::vector<std::string>& paths);
    void draggingExited() { highlighted_ = false; }
    // Always YES; a drag without file names changes nothing.
    bool performDragOperation(bool hasFileNames, const std::vector<std::string>& paths);

    bool isHighlighted() const { return highlighted_; }

    // "file://" and the path with every byte outside the unreserved set and '/' %-escaped.
    static std::string fileURLForPath(const std::string& path);

private:
    bool holdsFolder(const std::vector<std::string>& paths) const;
    bool highlighted_ = false;
};

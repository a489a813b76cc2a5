#pragma once

#include "Descriptor.h"

#include <QByteArray>

#include <optional>

// A path as the system's open() resolves it: the folder with every link in it followed, and the
// name in that folder once the final links are followed too, no more of them than the system
// follows. A final link to nothing resolves to the file it names, which a save creates.
struct ResolvedPath {
    QByteArray folder; // absolute and without links
    QByteArray name;   // a name in the folder, or "." where the path is a folder itself

    // Nothing where the system could not resolve the path either (a loop, too many links, a
    // missing folder, a part that is no folder); errno says why.
    static std::optional<ResolvedPath> of(const QByteArray &path);

    // The folder, to work in by name; not open where it cannot be opened, or where a folder on
    // its way has been swapped since it was resolved, so that the path leads elsewhere now.
    Descriptor openFolder() const;
};

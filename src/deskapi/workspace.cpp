/*
 * Locates the archive, then opens its store.
 */
#include "deskapi/workspace.h"

namespace quendra {

// Members initialize in declaration order, so archive_ must stay declared before store_.
Workspace::Workspace(const QString& workingFolder, int busyTimeoutMs)
    : folder_(workingFolder),
      archive_(archiveLocation(workingFolder)),
      store_(openArchive(archive_, busyTimeoutMs))
{
}

} // namespace quendra

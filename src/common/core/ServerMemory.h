#pragma once

#include <QString>
#include <QtGlobal>

namespace zz {

// Memory settings of a PostgreSQL server that runs beside the program on a
// workstation, sized from the machine's memory. The server's defaults (128 MB
// of shared buffers) leave a register of a million persons, whose person table
// and indexes alone take some 800 MB, to be read back from the operating
// system's cache on every search and written back on every bulk change.
namespace ServerMemory {

struct Settings
{
    qint64 sharedBuffersMb = 0;      // a quarter of the memory, 128 MB to 2 GB
    qint64 effectiveCacheSizeMb = 0; // half of the memory: the planner's view of the cache
    qint64 maintenanceWorkMemMb = 0; // a sixteenth, 64 MB to 512 MB: index builds, vacuum
    qint64 maxWalSizeMb = 0;         // fewer checkpoints during bulk repairs and imports
};

Settings forMemory(qint64 physicalBytes);

// The memory of this machine, in bytes (0 when it cannot be read).
qint64 physicalMemory();

// The settings as lines of a server configuration file.
QString configText(const Settings& settings);

} // namespace ServerMemory

} // namespace zz

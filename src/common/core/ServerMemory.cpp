/*
 * Derives the settings from the machine's memory by fixed fractions held within limits, and writes
 * them out as configuration lines.
 */
#include "ServerMemory.h"

#include <algorithm>
#include <unistd.h>

namespace zz::ServerMemory {

Settings forMemory(qint64 physicalBytes)
{
    const qint64 mb = std::max<qint64>(0, physicalBytes / (1024 * 1024));
    Settings s;
    // With 16384 MB, a quarter is 4096 and is cut to 2048, and a sixteenth is 1024 and is cut to
    // 512. With an unknown size of 0 the floors apply: 128, 512 and 64 MB.
    s.sharedBuffersMb = std::clamp<qint64>(mb / 4, 128, 2048);
    s.effectiveCacheSizeMb = std::max<qint64>(mb / 2, 512);
    s.maintenanceWorkMemMb = std::clamp<qint64>(mb / 16, 64, 512);
    s.maxWalSizeMb = 4096;
    return s;
}

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

QString configText(const Settings& settings)
{
    return QStringLiteral("shared_buffers = %1MB\n"
                          "effective_cache_size = %2MB\n"
                          "maintenance_work_mem = %3MB\n"
                          "max_wal_size = %4MB\n")
        .arg(settings.sharedBuffersMb)
        .arg(settings.effectiveCacheSizeMb)
        .arg(settings.maintenanceWorkMemMb)
        .arg(settings.maxWalSizeMb);
}

} // namespace zz::ServerMemory

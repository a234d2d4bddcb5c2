#pragma once

#include <PagedQueryModel.h>

namespace zz {

// The queue list of the SMS window: the newest thousand queue rows, newest
// first, read a page at a time (keyset on id), with the recipient's name, the
// message kind's name and what the sender did with each row.
namespace SmsQueueList {

inline constexpr int kNewestRows = 1000;

PagedStatement statement();

// The Persian word a user reads for a row's state ("queued" -> "در صف").
QString stateText(const QString& state);

} // namespace SmsQueueList

} // namespace zz

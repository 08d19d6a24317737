#pragma once
#include "DM.h"

#include <QString>

// The pickers' lookup of typed text: the records of a list, not stopped, whose code, name or
// pinyin matches a LIKE pattern. At most two rows come back: enough to tell none, exactly one and
// several apart.
namespace LookupStore {

// Whether the list with the window key has a lookup.
bool Knows(const QString &formKey);
// The matching records of the list with the window key: autoid and name, with code and wxdj for
// employees, TypeName for units, sfbz, sfzx and wxtc for a dictionary (of the category). Not ok
// for a key without a lookup.
DbResult Find(const QString &formKey, const QString &pattern, int category = 0);

// On PostgreSQL the lookup first looks for two matches among this many rows of the table.
constexpr int ProbeRows = 1000;

} // namespace LookupStore

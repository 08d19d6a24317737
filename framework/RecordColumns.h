#pragma once
#include "ListModel.h"
#include "Records.h"

#include <QList>

// The grid columns of a record type's description: its columns that have a grid name, in order,
// with the display its format asks for.
QList<TListColumn> GridColumns(const Records::RecordType &type);

#pragma once
// What the list tests read from a flat list window.
#include "BaseSingle.h"

#include <QStringList>

namespace ListCases {

// The values of Field in the rows as the list shows them, top down.
inline QStringList listedCodes(const Tfm_BaseSingle *list, const QString &Field = QStringLiteral("code"))
{
    QStringList out;
    for (int row = 0; row < list->qry_List->rowCount(); ++row)
        out << list->qry_List->text(list->qry_List->recordOfRow(row), Field);
    return out;
}

} // namespace ListCases

/*
 * Builds the libpq call table on the first pq() call, loading the library and looking up each
 * function by its own name.
 */
#include "LibPq.h"

#include "LazyLibrary.h"

const LibPq &pq()
{
    // A local static: the lookup runs once, thread-safe under C++11, and every later call gets the
    // same table, whether loading worked or not.
    static const LibPq api = [] {
        LibPq a;
        LazyLibrary library(QStringLiteral("pq"), QStringLiteral("5"));
#define NVKD_FIND(name) library.find(a.name, #name)
        NVKD_FIND(PQclear);
        NVKD_FIND(PQcmdTuples);
        NVKD_FIND(PQconnectdbParams);
        NVKD_FIND(PQerrorMessage);
        NVKD_FIND(PQexec);
        NVKD_FIND(PQexecParams);
        NVKD_FIND(PQfinish);
        NVKD_FIND(PQfname);
        NVKD_FIND(PQfreemem);
        NVKD_FIND(PQftype);
        NVKD_FIND(PQgetResult);
        NVKD_FIND(PQgetisnull);
        NVKD_FIND(PQgetlength);
        NVKD_FIND(PQgetvalue);
        NVKD_FIND(PQnfields);
        NVKD_FIND(PQntuples);
        NVKD_FIND(PQputCopyData);
        NVKD_FIND(PQputCopyEnd);
        NVKD_FIND(PQresultStatus);
        NVKD_FIND(PQsendQueryParams);
        NVKD_FIND(PQsetNoticeProcessor);
        NVKD_FIND(PQsetSingleRowMode);
        NVKD_FIND(PQstatus);
        NVKD_FIND(PQtransactionStatus);
        NVKD_FIND(PQunescapeBytea);
#undef NVKD_FIND
        // After the first failure find sets each later pointer to null, so only a table whose
        // error is empty has every pointer set.
        a.error = library.error;
        return a;
    }();
    return api;
}

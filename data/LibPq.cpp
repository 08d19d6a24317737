#include "LibPq.h"

#include <QLibrary>

#include <type_traits>

const LibPq &pq()
{
    static const LibPq api = [] {
        LibPq a;
        QLibrary library(QStringLiteral("pq"), 5);
        if (!library.load()) {
            a.error = library.errorString();
            return a;
        }
        const auto find = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
            if (!fn && a.error.isEmpty())
                a.error = library.errorString();
        };
#define NVKD_FIND(name) find(a.name, #name)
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
        return a; // the library stays loaded for the rest of the run
    }();
    return api;
}

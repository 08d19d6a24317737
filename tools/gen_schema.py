#!/usr/bin/env python3
"""Writes sql/schema.sqlite.sql and sql/schema.postgresql.sql from the one table list below.

Run it after changing a table; both outputs are committed. Types:
  id      identity key (never reused)      key     bigint primary key given by the program
  text    case-blind text                  int     integer / smallint / bigint
  money2  numeric(18,2)                    money4  numeric(18,4)
  date    date and time                    blob    binary large object
  version bigint row version counter
"""
import os

# Raised with every change of TABLES or of a unique index. The scripts store it in tSchemaVersion; a
# restore refuses a backup whose number differs. A plain index (unique False) only speeds reads: a
# database or backup made before it was added is taken as it is, and the program adds the index
# when it opens the database.
SCHEMA_VERSION = 1

TABLES = [
    ("tSchemaVersion", [("Version", "int")]),
    ("tUser", [("AutoID", "id"), ("OptCode", "text"), ("OptName", "text"), ("OptPY", "text"),
               ("OptPWD", "text"), ("bAdmin", "smallint"), ("Stop", "smallint")]),
    ("TRUAUTH", [("PID", "text"), ("AUTHCODE", "text"), ("STATEINDEX", "int"), ("FLAG", "int")]),
    ("TAUTHLIST", [("CODE", "textkey"), ("PCODE", "text"), ("NAME", "text"), ("PATH", "text")]),
    ("tSysSet", [("AutoID", "key"), ("Code", "text"), ("Name", "text"), ("SetValue", "text")]),
    ("tCompany", [("autoid", "id"), ("name", "text"), ("jcname", "text"), ("address", "text"),
                  ("contact", "text"), ("phone", "text"), ("fax", "text"), ("post", "text"),
                  ("kfh", "text"), ("zh", "text")]),
    ("tBase", [("autoid", "id"), ("code", "text"), ("name", "text"), ("py", "text"),
               ("stop", "smallint"), ("memo", "text"), ("ccode", "int"), ("spdl", "text"),
               ("sfbz", "money2"), ("sfzx", "text"), ("wxtc", "money2")]),
    ("tDepartment", [("autoid", "id"), ("id", "text"), ("code", "text"), ("name", "text"),
                     ("py", "text"), ("pid", "bigint"), ("phone", "text"), ("fzr", "text"),
                     ("stop", "smallint"), ("memo", "text")]),
    ("tProductClass", [("autoid", "id"), ("id", "text"), ("code", "text"), ("name", "text"),
                       ("py", "text"), ("pid", "bigint"), ("stop", "smallint"), ("memo", "text")]),
    ("tUnitClass", [("autoid", "id"), ("id", "text"), ("code", "text"), ("name", "text"),
                    ("py", "text"), ("pid", "bigint"), ("stop", "smallint"), ("memo", "text")]),
    ("tEmployee", [("autoid", "id"), ("code", "text"), ("name", "text"), ("py", "text"),
                   ("sex", "text"), ("birthday", "date"), ("deptid", "bigint"), ("duty", "text"),
                   ("cardno", "text"), ("address", "text"), ("phone", "text"), ("mobile", "text"),
                   ("stop", "smallint"), ("memo", "text"), ("wxdj", "text"), ("SMS", "smallint")]),
    ("tProduct", [("autoid", "id"), ("code", "text"), ("name", "text"), ("py", "text"),
                  ("prop", "text"), ("spdl", "text"), ("sppp", "text"), ("spxh", "text"),
                  ("spdw", "text"), ("spcd", "text"), ("spcj", "text"), ("bxq", "text"),
                  ("spdj", "text"), ("sptm", "text"), ("typeid", "bigint"), ("stop", "smallint"),
                  ("kcxx", "money4"), ("kcsx", "money4"), ("zxjj", "money4"), ("pfj", "money4"),
                  ("pfxx", "money4"), ("pfsx", "money4"), ("lsxx", "money4"), ("lssx", "money4"),
                  ("jjbl", "money4"), ("lsj", "money4"), ("memo", "text"), ("syjx", "text"),
                  ("pic", "blob")]),
    ("tUnit", [("autoid", "id"), ("code", "text"), ("name", "text"), ("py", "text"),
               ("Prop", "text"), ("address", "text"), ("contact", "text"), ("phone", "text"),
               ("fax", "text"), ("post", "text"), ("kfh", "text"), ("zh", "text"),
               ("mobile", "text"), ("memo", "text"), ("stop", "smallint"), ("typeid", "bigint"),
               ("SMS", "smallint"), ("jcje", "money2")]),
    ("tReport", [("AutoID", "id"), ("FrmName", "text"), ("code", "text"), ("name", "text"),
                 ("ver", "text"), ("upname", "text"), ("dtdate", "date"), ("cmemo", "text"),
                 ("flag", "smallint"), ("isDef", "smallint"), ("REPORT", "blob")]),
    ("tRKMaster", [("autoid", "id"), ("BillNo", "text"), ("dtDate", "date"), ("OptName", "text"),
                   ("Handler", "text"), ("CusName", "text"), ("ConName", "text"), ("Phone", "text"),
                   ("Address", "text"), ("fkfs", "text"), ("InvoiceNo", "text"), ("zje", "money2"),
                   ("yhe", "money2"), ("fkje", "money2"), ("memo", "text"), ("UpdateTime", "version"),
                   ("PrintNum", "int")]),
    ("tRKDetail", [("autoid", "id"), ("BillNo", "text"), ("spcode", "text"), ("spname", "text"),
                   ("spxh", "text"), ("sppp", "text"), ("spdw", "text"), ("sl", "money2"),
                   ("dj", "money2"), ("je", "money2"), ("memo", "text")]),
    ("tDRFA", [("autoid", "id"), ("name", "text"), ("sheet", "text"), ("qsh", "int"), ("jsh", "int"),
               ("zdflag", "int"), ("cfflag", "int"), ("endcol", "text"), ("ccode", "text")]),
    ("tDRDetail", [("autoid", "id"), ("name", "text"), ("DBField", "text"), ("ExcelCol", "text")]),
]

INDEXES = [
    ("ux_tRKMaster_BillNo", "tRKMaster", "BillNo", True),
    ("ux_tReport_code", "tReport", "code", True),
    ("ux_tDRFA_name", "tDRFA", "name", True),
    ("ux_tUser_OptCode", "tUser", "OptCode", True),
    ("ux_tEmployee_code", "tEmployee", "code", True),
    ("ux_tProduct_code", "tProduct", "code", True),
    ("ux_tUnit_code", "tUnit", "code", True),
    ("ux_tDepartment_id", "tDepartment", "id", True),
    ("ux_tProductClass_id", "tProductClass", "id", True),
    ("ux_tUnitClass_id", "tUnitClass", "id", True),
    ("ix_tRKMaster_dtDate", "tRKMaster", "dtDate", False),
    ("ix_tRKDetail_BillNo", "tRKDetail", "BillNo", False),
    ("ix_TRUAUTH_PID_FLAG", "TRUAUTH", "PID,FLAG", False),
    ("ix_tDRDetail_name", "tDRDetail", "name", False),
    ("ix_tBase_ccode", "tBase", "ccode", False),
]

SQLITE = {
    "id": "INTEGER PRIMARY KEY AUTOINCREMENT", "key": "INTEGER PRIMARY KEY",
    "text": "TEXT COLLATE NOCASE", "textkey": "TEXT COLLATE NOCASE PRIMARY KEY",
    "int": "INTEGER", "smallint": "INTEGER", "bigint": "INTEGER",
    "money2": "REAL", "money4": "REAL", "date": "TEXT", "blob": "BLOB",
    "version": "INTEGER NOT NULL DEFAULT 0",
}
POSTGRES = {
    "id": "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", "key": "bigint PRIMARY KEY",
    "text": "citext", "textkey": "citext PRIMARY KEY",
    "int": "integer", "smallint": "smallint", "bigint": "bigint",
    "money2": "numeric(18,2)", "money4": "numeric(18,4)", "date": "timestamp(3)", "blob": "bytea",
    "version": "bigint NOT NULL DEFAULT 0",
}


def write(path, types, header):
    out = [header]
    for table, cols in TABLES:
        width = max(len(c) for c, _ in cols)
        lines = ["    %s %s" % (c.ljust(width), types[t]) for c, t in cols]
        out.append("CREATE TABLE %s (\n%s\n);\n" % (table, ",\n".join(lines)))
    for name, table, cols, unique in INDEXES:
        out.append("CREATE %sINDEX %s ON %s (%s);" % ("UNIQUE " if unique else "", name, table, cols))
    out.append("\nINSERT INTO tSchemaVersion (Version) VALUES (%d);" % SCHEMA_VERSION)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
note = "-- Generated by tools/gen_schema.py; change the table list there.\n"
write(os.path.join(top, "sql", "schema.sqlite.sql"), SQLITE, note)
write(os.path.join(top, "sql", "schema.postgresql.sql"), POSTGRES,
      note + "CREATE EXTENSION IF NOT EXISTS citext;\n")

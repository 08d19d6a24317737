#pragma once
#include <QString>

// The right codes of the rights catalogue (TAUTHLIST) that the program checks. A list window's
// operation rights are its own code followed by the two digits of the operation (Rights::Add, ...).
namespace Rights {

// System management
inline const QString User = QStringLiteral("0101");
inline const QString UserRights = QStringLiteral("010109");
inline const QString SysSet = QStringLiteral("0102");
inline const QString DataBackup = QStringLiteral("0103");
inline const QString DataRestore = QStringLiteral("0104");

// Master data
inline const QString Company = QStringLiteral("0201");
inline const QString Dept = QStringLiteral("0202");
inline const QString Employee = QStringLiteral("0203");
inline const QString Dictionary = QStringLiteral("0204");
inline const QString ProductClass = QStringLiteral("0205");
inline const QString Product = QStringLiteral("0206");
inline const QString UnitClass = QStringLiteral("0207");
inline const QString Units = QStringLiteral("0208");
inline const QString ProductImport = QStringLiteral("0209");
inline const QString UnitsImport = QStringLiteral("0211");

// Sales
inline const QString BillEntry = QStringLiteral("0501");
inline const QString BillAdd = QStringLiteral("050101");
inline const QString BillEdit = QStringLiteral("050102");
inline const QString BillDelete = QStringLiteral("050103");
inline const QString BillView = QStringLiteral("050104");
inline const QString QueryBills = QStringLiteral("0505");
inline const QString QueryLines = QStringLiteral("0506");

// The operations under a list window's code.
inline const QString Add = QStringLiteral("01");
inline const QString Edit = QStringLiteral("02");
inline const QString Delete = QStringLiteral("03");
inline const QString View = QStringLiteral("04");
inline const QString Print = QStringLiteral("05");
inline const QString Design = QStringLiteral("06");
inline const QString Upload = QStringLiteral("07");
inline const QString Export = QStringLiteral("08");

// The operations under an import window's code.
inline const QString NewScheme = QStringLiteral("01");
inline const QString SaveScheme = QStringLiteral("02");
inline const QString DeleteScheme = QStringLiteral("03");
inline const QString ImportData = QStringLiteral("05");

} // namespace Rights

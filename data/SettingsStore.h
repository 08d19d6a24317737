#pragma once
#include "DM.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The system settings (tSysSet): one row per setting, its value as text.
namespace SettingsStore {

// The settings in their order: AutoID, Code, Name, SetValue.
DbResult All();
// The value of one setting; "" when it is NULL or the setting is missing. False with *error when
// it cannot be read.
bool Value(int autoId, QString *value, QString *error);

// A changed setting: its value as read (NULL read counts as "") and as it is to be stored.
struct Change
{
    QVariant AutoID;
    QString Name;
    QVariant Original;
    QString Value;
};
// Writes all changes in one transaction. A setting whose value someone else changed (or removed)
// meanwhile is not overwritten: the whole write fails with a message that names it.
bool Write(const QVector<Change> &changes, QString *error);

}

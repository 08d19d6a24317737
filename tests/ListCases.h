#pragma once
// What the list tests read from a flat list window, and the session they run in.
#include "BaseSingle.h"
#include "DM.h"
#include "Global.h"
#include "MasterDataWindows.h"
#include "TestDb.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

namespace ListCases {

// The values of Field in the rows as the list shows them, top down.
inline QStringList listedCodes(const Tfm_BaseSingle *list, const QString &Field = QStringLiteral("code"))
{
    QStringList out;
    for (int row = 0; row < list->qry_List->rowCount(); ++row)
        out << list->qry_List->text(list->qry_List->recordOfRow(row), Field);
    return out;
}

// The column captions of the list, left to right.
inline QStringList columnCaptions(const Tfm_BaseSingle *list)
{
    QStringList out;
    for (int i = 0; i < list->qry_List->columnCount(); ++i)
        out << list->qry_List->headerData(i, Qt::Horizontal).toString();
    return out;
}

// Empties the tables and logs the administrator U1 in, as each case starts; false when a table
// cannot be emptied.
inline bool startOver(std::initializer_list<const char *> tables)
{
    for (const char *t : tables)
        if (!fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))))
            return false;
    gIsAdmin = true;
    gUserCode = QStringLiteral("U1");
    return true;
}

// A node of a class tree table (its code is its tree id); its autoid, or -1.
inline qint64 addNode(const QString &table, const QString &id, const QString &name, qint64 pid, int stop = 0,
                      const QString &py = QString())
{
    return insert(QStringLiteral("INSERT INTO %1 (id,code,name,py,pid,stop) VALUES (?,?,?,?,?,?)").arg(table),
                  {id, id, name, py, pid, stop});
}

// A list test's fresh database with the master data windows registered, and a prompter that
// answers every picker through Pick, counting the pickers opened in pickCalls.
class Session
{
public:
    int pickCalls = 0;

    bool start(std::function<int(QDialog *)> Pick)
    {
        m_db.reset(TestDb::started());
        if (!m_db)
            return false;
        registerMasterDataWindows();
        m_prompt = std::make_unique<TestPrompter>();
        m_prompt->onPick = [this, Pick = std::move(Pick)](QDialog *w) {
            ++pickCalls;
            return Pick(w);
        };
        return true;
    }
    void stop()
    {
        m_prompt.reset();
        m_db.reset();
    }

private:
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TestPrompter> m_prompt;
};

} // namespace ListCases

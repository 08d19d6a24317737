/*
 * Shared list window for the code trees, driven entirely by a TCodeTreeKind: module description,
 * grid columns, filter and query all come from its record type, and deleting is refused while a
 * node has children or rows refer to it.
 */
#include "CodeTreeList.h"

#include "CodeTreeEdit.h"
#include "Global.h"
#include "ListFilter.h"
#include "Msg.h"
#include "RecordColumns.h"
#include "Records.h"

TCodeTreeList::TCodeTreeList(const TCodeTreeKind &kind, QWidget *parent)
    : Tfm_BaseTreeList(parent)
    , m_kind(kind)
{
    FormCreate();
}

void TCodeTreeList::FormCreate()
{
    describeModule(*m_kind.Record, m_kind.RightCode, m_kind.ModuleName);
    // The keys of the tree stay out of the export.
    FieldTags = {{QStringLiteral("autoid"), 1}, {QStringLiteral("id"), 1}, {QStringLiteral("pid"), 1}};
    setColumns(GridColumns(*m_kind.Record));
}

void TCodeTreeList::LoadList()
{
    // Rows whose stop is empty are hidden as well.
    BuildFilter(QString(), {}, ListFilter::activeOnly());
    ReopenList(QLatin1String(m_kind.Record->selectHead), QLatin1String(m_kind.Record->orderBy));
}

void TCodeTreeList::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    TCodeTreeEdit *dlg = createEditForm();
    dlg->CallerName = CallerName;
    dlg->AddKind = AddKind;
    QString parent;
    // An empty list puts the new node at the top level; AddKind 1 adds a sibling by taking the
    // current row's parent, and any other value adds a child under the current row.
    if (listCount() == 0)
        parent = QStringLiteral("0");
    else if (AddKind == 1)
        parent = currentText(QStringLiteral("pid"));
    else
        parent = currentText(QStringLiteral("autoid"));
    dlg->ParentID = parent.isEmpty() ? QStringLiteral("0") : parent;
    dlg->EditMode = Mode;
    dlg->RecordID = ID;
    ShowEditDialog(dlg);
}

bool TCodeTreeList::CheckBeforeDelete()
{
    const qint64 k = currentID();
    if (RecordExists(m_kind.ChildCodeTable, QStringLiteral("pid"), k)) {
        Msg::info(m_kind.ChildText, this);
        // Returning true here blocks the delete, after the reason has been shown.
        return true;
    }
    if (RecordExists(m_kind.ReferTable, m_kind.ReferField, k)) {
        Msg::info(m_kind.ReferText, this);
        return true;
    }
    return false;
}

QString TCodeTreeList::DeleteGuard() const
{
    return Records::childlessGuard(m_kind.ChildCodeTable, m_kind.ReferTable, m_kind.ReferField);
}

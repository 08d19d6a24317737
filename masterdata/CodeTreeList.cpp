#include "CodeTreeList.h"

#include "CodeTreeEdit.h"
#include "Global.h"
#include "Msg.h"

const QStringList TCodeTreeKind::ClassReportFields = {"autoid=", "id=",  "code=类别编码", "name=类别名称",
                                                      "py=助记码", "pid=", "stop=是否停用", "memo=备注"};

TCodeTreeList::TCodeTreeList(const TCodeTreeKind &kind, QWidget *parent)
    : Tfm_BaseTreeList(parent)
    , m_kind(kind)
{
    FormCreate();
}

void TCodeTreeList::FormCreate()
{
    RightCode = m_kind.RightCode;
    ReportCode.clear();
    ModuleName = m_kind.ModuleName;
    FormCode = m_kind.FormCode;
    TableName = m_kind.TableName;
    KeyFieldName = QStringLiteral("autoid");
    // The keys of the tree stay out of the export.
    FieldTags = {{QStringLiteral("autoid"), 1}, {QStringLiteral("id"), 1}, {QStringLiteral("pid"), 1}};
    setObjectName(FormCode);
    setReportFields(m_kind.ReportFields, {}, {}, {QStringLiteral("stop")});
    setWindowTitle(ModuleName);
}

void TCodeTreeList::LoadList()
{
    // " AND A.STOP=0" also hides rows whose stop is empty.
    BuildFilter(QString(), {}, QStringLiteral(" AND A.STOP=0"));
    ReopenList(QStringLiteral("select * from %1 A").arg(TableName), QStringLiteral(" order by A.code"));
}

void TCodeTreeList::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    TCodeTreeEdit *dlg = createEditForm();
    dlg->CallerName = CallerName;
    dlg->AddKind = AddKind;
    QString parent;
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
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 C WHERE C.pid=?)"
                          " AND NOT EXISTS (SELECT 1 FROM %2 R WHERE R.%3=?)")
        .arg(m_kind.ChildCodeTable, m_kind.ReferTable, m_kind.ReferField);
}

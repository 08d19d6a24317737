#pragma once
#include "BaseTreeList.h"
#include "Records.h"

class TCodeTreeEdit;

// What sets one code tree apart from the others: departments, product classes and partner
// classes behave alike and differ only in these.
struct TCodeTreeKind
{
    const Records::RecordType *Record = nullptr; // the key, table, columns, print fields and statements
    QString RightCode;
    QString ModuleName;     // also the list's caption
    QString ChildCodeTable; // the table name handed to GetChildCode and the child test
    QString ReferTable;     // rows that keep a node from being deleted...
    QString ReferField;     // ...by this column
    QString ChildText;      // a node with children cannot be deleted
    QString ReferText;      // a node that rows refer to cannot be deleted
    QString TabCaption;     // caption of the edit dialog's page
};

// The code-tree list family (Tfm_Dept, Tfm_ProductClass, Tfm_UnitClass).
class TCodeTreeList : public Tfm_BaseTreeList
{
    Q_OBJECT
public:
    TCodeTreeList(const TCodeTreeKind &kind, QWidget *parent = nullptr);

    const TCodeTreeKind &kind() const { return m_kind; }

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

protected:
    virtual TCodeTreeEdit *createEditForm() = 0;
    QString DeleteGuard() const override;

private:
    void FormCreate();
    TCodeTreeKind m_kind;
};

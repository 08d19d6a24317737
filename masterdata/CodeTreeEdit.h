#pragma once
#include "BaseTreeListEdit.h"

#include "CodeTreeList.h"

class QFormLayout;
class QLineEdit;

// The edit dialog of the code-tree family. A new node takes its place under ParentID: its tree id
// is the parent's id and the next free 3-digit sibling number, fixed for good when it is saved.
class TCodeTreeEdit : public Tfm_BaseTreeListEdit, public TCodedPage
{
    Q_OBJECT
public:
    TCodeTreeEdit(const TCodeTreeKind &kind, const QString &codeLabel, const QString &nameLabel,
                  QWidget *parent = nullptr);

    QLineEdit *edt_memo;

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void dst_ListNewRecord();

protected:
    void FormShow() override;
    // Descendants with more fields add their rows before the memo row.
    QLineEdit *insertEdit(const char *name, const QString &label, const QString &field);

private:
    QString nextId() const;
    TCodeTreeKind m_kind;
    QFormLayout *m_form;
};

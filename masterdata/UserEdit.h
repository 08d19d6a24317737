#pragma once
#include "BaseSingleEdit.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// One user: its code and name come from an employee picked here; the second page sets the user's
// rights as a check-box tree over the catalogue TAUTHLIST. Saving on the rights page writes the
// rights alone, in one transaction; saving on the user page writes the user alone.
class Tfm_UserEdit : public Tfm_BaseSingleEdit
{
    Q_OBJECT
public:
    explicit Tfm_UserEdit(QWidget *parent = nullptr);

    QTabWidget *pg_Role;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QLineEdit *edt_Code;
    QAction *edt_CodeButton; // the employee picker
    QLineEdit *edt_Name;
    QLineEdit *edt_PY;
    QCheckBox *chk_Admin;
    QCheckBox *chk_Stop;
    QTreeWidget *trv_Auth;
    QWidget *pnl_Navigate;
    QPushButton *btn_First;
    QPushButton *btn_Pri;
    QPushButton *btn_Next;
    QPushButton *btn_End;

    // The rights command's dialog: the rights page alone, chosen before the dialog is shown.
    void ShowRightsPageOnly();
    bool rightsPageActive() const;
    bool rightsPageOnly() const;
    bool opensSameAs(const TBaseEditCore *other) const override; // the rights dialog is another command

    // The catalogue as a tree under the root "权限列表" (code "00"); a row whose PATH names no node
    // goes to the top level.
    void BuildRightsTree();

    // Node states as TRUAUTH keeps them: 1 unticked, 2 ticked, 3 partly ticked.
    static int NodeState(const QTreeWidgetItem *item);
    static void SetNodeState(QTreeWidgetItem *item, int state);
    static QString NodeCode(const QTreeWidgetItem *item);
    static QString NodeParentCode(const QTreeWidgetItem *item);
    QTreeWidgetItem *findNode(const QString &code) const; // first in tree order; nullptr if none

    // The password a new user starts with: setting 16 of tSysSet, "530917" when it is missing or
    // empty. False (with the database's error) when the setting cannot be read.
    static bool DefaultPassword(QString *password, QString *error);
    static const QString FallbackPassword;

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void pg_RoleChange();
    void edt_CodePropertiesButtonClick();
    void cxDBButtonEdit2PropertiesChange();
    void btn_FirstClick();
    void btn_PriClick();
    void btn_NextClick();
    void btn_EndClick();

protected:
    void FormShow() override;

private:
    enum Move { First, Prior, Next, Last };
    void navigate(Move move);
    void protectRecord(); // code, name and initials come from the picker only; view mode reads only
    void saveRights();
    void saveUser(QObject *Sender);
    QTreeWidgetItem *newNode(const QString &caption, const QString &code, const QString &parentCode) const;
    QTreeWidgetItem *nodeOfPath(const QString &path) const;
    bool m_shown = false;
};

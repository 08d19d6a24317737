/*
 * Company information dialog: a tab of line edits bound to the single company record that dst_List
 * reads, plus hidden boxes for the message-service account, which is kept in a separate store. The
 * first show reads the account and then the company row, and Save is enabled only when both reads
 * succeed. Save checks the right, writes the account through CompanyStore with its password
 * wrapped between fixed markers, and then writes the company record only when it has pending
 * changes and is either an existing row or has been typed into.
 */
#include "Company.h"

#include "CompanyStore.h"
#include "DM.h"
#include "Global.h"
#include "Msg.h"
#include "RecordSet.h"
#include "Rights.h"
#include "WindowKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The account password is stored between these two markers, and unwrapAccountPwd removes them
// again by length.
const QString Tfm_Company::AccountPwdPrefix = QStringLiteral("N#");
const QString Tfm_Company::AccountPwdSuffix = QStringLiteral("#KD");

namespace {
const QString Breaks = QStringLiteral("\r\r");

QLineEdit *newEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength); // the column's width
    e->setMinimumWidth(150);
    return e;
}

QLabel *newLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
}

QString Tfm_Company::wrapAccountPwd(const QString &pwd)
{
    return AccountPwdPrefix + pwd + AccountPwdSuffix;
}

QString Tfm_Company::unwrapAccountPwd(const QString &stored)
{
    const QString s = stored.trimmed();
    // Example: a stored 'N#abc#KD' has length 8 and wrap is 5, so the middle 3 characters, 'abc',
    // are returned; any value of length 5 or less, the bare markers included, gives an empty
    // password. Only the lengths are checked, not the marker text.
    const int wrap = AccountPwdPrefix.size() + AccountPwdSuffix.size();
    if (s.size() <= wrap)
        return QString();
    return s.mid(AccountPwdPrefix.size(), s.size() - wrap);
}

Tfm_Company::Tfm_Company(QWidget *parent)
    : Tfm_SaveExitForm(parent)
{
    setObjectName(WindowKeys::Company);
    setWindowTitle(QStringLiteral("企业信息"));

    dst_List = new TRecordSet(this);
    dst_List->setObjectName(QStringLiteral("dst_List"));
    // The same row that the login reads into the login state.
    dst_List->CommandText = CompanyStore::RecordSelect;
    dst_List->TableName = QStringLiteral("tCompany");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page is created without a parent; addTab reparents it into the tab widget.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("企业信息"));
    layout->addWidget(PageControl1, 1);

    edt_name = newEdit(TabSheet1, "edt_name", 100);
    edt_jcname = newEdit(TabSheet1, "edt_jcname", 100);
    edt_contact = newEdit(TabSheet1, "edt_contact", 50);
    edt_phone = newEdit(TabSheet1, "edt_phone", 50);
    edt_address = newEdit(TabSheet1, "edt_address", 100);
    edt_fax = newEdit(TabSheet1, "edt_fax", 50);
    edt_post = newEdit(TabSheet1, "edt_post", 50);
    edt_kfh = newEdit(TabSheet1, "edt_kfh", 100);
    edt_zh = newEdit(TabSheet1, "edt_zh", 50);

    auto *grid = new QGridLayout(TabSheet1);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // wide lets a box span the three field columns; pair shares one row between two label-and-box
    // pairs, each label being its box's buddy.
    auto wide = [&](int row, const QString &label, QLineEdit *e) {
        grid->addWidget(newLabel(label, e, TabSheet1), row, 0);
        grid->addWidget(e, row, 1, 1, 3);
    };
    auto pair = [&](int row, const QString &label1, QLineEdit *e1, const QString &label2, QLineEdit *e2) {
        grid->addWidget(newLabel(label1, e1, TabSheet1), row, 0);
        grid->addWidget(e1, row, 1);
        grid->addWidget(newLabel(label2, e2, TabSheet1), row, 2);
        grid->addWidget(e2, row, 3);
    };
    wide(0, QStringLiteral("单位全称："), edt_name);
    wide(1, QStringLiteral("单位简称："), edt_jcname);
    pair(2, QStringLiteral("联 系 人："), edt_contact, QStringLiteral("联系电话："), edt_phone);
    wide(3, QStringLiteral("单位地址："), edt_address);
    pair(4, QStringLiteral("传真号码："), edt_fax, QStringLiteral("邮政编码："), edt_post);
    wide(5, QStringLiteral("开户银行："), edt_kfh);
    wide(6, QStringLiteral("银行帐号："), edt_zh);
    // The empty row below the last one takes the extra height, keeping the rows at the top of the
    // page.
    grid->setRowStretch(7, 1);

    // The message-service account: kept, never shown.
    edt_SMSID = new QLineEdit(TabSheet1);
    edt_SMSID->setObjectName(QStringLiteral("edt_SMSID"));
    edt_SMSUser = new QLineEdit(TabSheet1);
    edt_SMSUser->setObjectName(QStringLiteral("edt_SMSUser"));
    edt_SMSPWD = new QLineEdit(TabSheet1);
    edt_SMSPWD->setObjectName(QStringLiteral("edt_SMSPWD"));
    edt_SMSPWD->setEchoMode(QLineEdit::Password);
    edt_SMSPWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*' for each character
    lbl_SMSID = newLabel(QStringLiteral("企业短信ID："), edt_SMSID, TabSheet1);
    lbl_SMSID->setObjectName(QStringLiteral("lbl_SMSID"));
    lbl_SMSUser = newLabel(QStringLiteral("短信用户名："), edt_SMSUser, TabSheet1);
    lbl_SMSUser->setObjectName(QStringLiteral("lbl_SMSUser"));
    for (QWidget *w : {static_cast<QWidget *>(lbl_SMSID), static_cast<QWidget *>(lbl_SMSUser),
                       static_cast<QWidget *>(edt_SMSID), static_cast<QWidget *>(edt_SMSUser),
                       static_cast<QWidget *>(edt_SMSPWD)})
        w->hide();

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch(1);
    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), panel);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), panel);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    for (QPushButton *b : {btn_Save, btn_Exit}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addWidget(panel);

    // Only the nine visible boxes are bound to the company record; the account boxes are filled
    // and read by hand.
    dst_List->bind(edt_name, QStringLiteral("name"));
    dst_List->bind(edt_jcname, QStringLiteral("jcname"));
    dst_List->bind(edt_contact, QStringLiteral("contact"));
    dst_List->bind(edt_phone, QStringLiteral("phone"));
    dst_List->bind(edt_address, QStringLiteral("address"));
    dst_List->bind(edt_fax, QStringLiteral("fax"));
    dst_List->bind(edt_post, QStringLiteral("post"));
    dst_List->bind(edt_kfh, QStringLiteral("kfh"));
    dst_List->bind(edt_zh, QStringLiteral("zh"));

    connect(btn_Save, &QPushButton::clicked, this, &Tfm_Company::btn_SaveClick);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_Company::btn_ExitClick);
}

void Tfm_Company::FormShow()
{
    // The base show runs every time, but the reads below happen once per dialog, so later shows
    // keep the boxes as they were.
    Tfm_BaseForm::FormShow();
    if (m_loaded)
        return;
    m_loaded = true;

    // Nothing that was not read can be written back: until both reads succeed there is no save.
    btn_Save->setEnabled(false);

    // The account is read first; a failure returns with Save still disabled and the company row
    // not read at all.
    const DbResult r = CompanyStore::Account();
    if (!r.ok) {
        Msg::info(QStringLiteral("对不起,读取短信用户失败!") + Breaks + r.error, this);
        return;
    }
    // Without an account row the three boxes are cleared, and a save writes whatever is typed into
    // them.
    if (r.isEmpty()) {
        edt_SMSID->clear();
        edt_SMSUser->clear();
        edt_SMSPWD->clear();
    } else {
        edt_SMSID->setText(r.text(0, QStringLiteral("CODE")));
        edt_SMSUser->setText(r.text(0, QStringLiteral("NAME")));
        edt_SMSPWD->setText(unwrapAccountPwd(r.text(0, QStringLiteral("PY"))));
    }

    edt_name->setFocus();
    QString error;
    if (!dst_List->open({}, &error)) {
        Msg::info(error, this);
        return;
    }
    // No company row yet: typing into a box starts the new record that the save inserts.
    if (dst_List->recordCount() == 0)
        dst_List->append();
    btn_Save->setEnabled(true);
}

bool Tfm_Company::companyTyped() const
{
    // Any non-null field in the current record counts as typed.
    for (const QString &f : dst_List->fieldNames())
        if (!dst_List->value(f).isNull())
            return true;
    return false;
}

void Tfm_Company::btn_SaveClick()
{
    if (!HasRight(Rights::Company)) {
        Msg::info(NoRightText, this);
        return;
    }

    bool readFailed = false;
    // The account is written before the company record; readFailed tells a failed read inside
    // SaveAccount apart from a failed write.
    const DbResult w = CompanyStore::SaveAccount(edt_SMSID->text().trimmed(), edt_SMSUser->text().trimmed(),
                                                 wrapAccountPwd(edt_SMSPWD->text().trimmed()), &readFailed);
    if (readFailed) {
        Msg::info(QStringLiteral("对不起,读取短信用户失败") + Breaks + w.error, this);
        return;
    }
    QString error = w.error;
    // A write that succeeded but touched no row is reported with TRecordSet's changed-elsewhere
    // text in place of an empty error.
    if (w.ok && w.rowsAffected == 0)
        error = TRecordSet::ChangedElsewhereText; // the row went away since it was read
    if (!w.ok || w.rowsAffected == 0) {
        Msg::info(QStringLiteral("对不起,更新短信用户失败!") + Breaks + error, this);
        return;
    }

    // A new company record that nobody typed into is not written.
    if (dst_List->hasPendingUpdates() && (!dst_List->isNewRecord() || companyTyped())) {
        if (!dst_List->applyUpdates(&error)) {
            Msg::info(QStringLiteral("保存失败") + Breaks + error, this);
            return;
        }
    }
    // Success is reported only after the account write and any company write have both succeeded.
    Msg::info(SaveDoneText, this);
    accept();
}


#pragma once
#include "BaseForm.h"
#include "InportRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QButtonGroup;
class QGroupBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

// The import window: import schemes (choose, new, save, delete) and the import run that reads a
// workbook and inserts one record per row (the rules in InportRules, storage and run in
// InportData). The product and partner windows differ only by kind.
class TInportBase : public Tfm_BaseForm
{
    Q_OBJECT
public:
    TInportBase(const InportKind &kind, QWidget *parent);
    ~TInportBase() override;

    const InportKind &kind() const { return m_kind; }

    QComboBox *cmb_FA;
    QPushButton *btn_Add;
    QPushButton *btn_Del;
    QPushButton *btn_Exit;
    QTableView *grd_FA;
    QStandardItemModel *dst_YS; // DBField, ExcelCol, EnField; never written to the database
    QLineEdit *edt_sheet;
    QLineEdit *edt_qsh;
    QLineEdit *edt_jsh;
    QLineEdit *edt_End;
    QCheckBox *chk_Auto;
    QGroupBox *rgp_CF;
    QButtonGroup *rgp_CFItems;
    QPushButton *btn_Save;
    QLineEdit *edt_File;
    QToolButton *btn_File;
    QPushButton *btn_In;
    QPlainTextEdit *edt_log;
    QLabel *lbl_Count;

    int cfIndex() const;          // -1 for none
    void setCfIndex(int index);

    bool running() const { return m_running; }

    int showModal(); // through the prompter

public slots:
    void cmb_FAClick();
    void btn_AddClick();
    void btn_SaveClick();
    void btn_DelClick();
    void btn_ExitClick();
    void btn_InClick();
    void edt_FilePropertiesButtonClick();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *buildMapping();
    QWidget *buildSettings(const InportKind &kind);
    void LoadSchemes();
    bool checkRight(const QString &op) const;
    void postGridEdit();
    QString codeMapping() const;
    bool applyCodeRules();
    // The scheme's settings filled in (and the data file, for an import), the grid's edit posted
    // and the code rules applied; false once a check has refused with its message.
    bool settingsReady(bool withFile);
    void log(const QString &line);

    InportKind m_kind;
    bool m_running = false;
    bool m_closePending = false;
};

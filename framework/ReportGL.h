#pragma once
#include "BaseForm.h"
#include "TemplateStore.h"

class QLabel;
class QPushButton;
class QTableView;
class TListModel;

// The template manager and chooser of one window's report templates ("报表管理"): lists the
// templates of the form key, oldest first, stopped ones included; returns the chosen code. With
// CanManage an administrator creates, edits, marks default or stopped and deletes templates here.
class Tfm_ReportGL : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_ReportGL(QWidget *parent = nullptr);

    QString FrmName;      // the form key whose templates are listed
    QString SelectedCode; // trimmed code of the chosen template, valid after OK
    bool CanManage = false;

    QLabel *lbl_Form;
    TListModel *qry_List; // the listed rows, without the template files
    QTableView *gd_list;
    QPushButton *btn_New;
    QPushButton *btn_Edit;
    QPushButton *btn_Del;
    QPushButton *btn_Default;
    QPushButton *btn_Stop;
    QPushButton *btn_Save;
    QPushButton *btn_Exit;

    bool LoadReportList(); // false with the read failure's message
    int currentRecord() const; // -1 without a focused row

    // Shows the window modally (through the prompter).
    int showModal();
    // Opens the chooser for a window: true with the chosen template's trimmed code after OK.
    static bool Choose(QWidget *parent, const QString &moduleName, const QString &formKey, bool canManage,
                       QString *code);

    // Runs a report dialog (this chooser, the upload dialog) application-modal through the
    // prompter; returns its result.
    static int runModal(Tfm_BaseForm *dialog);

public slots:
    void btn_SaveClick();
    void gd_listCellDblClick();
    void btn_NewClick();
    void btn_EditClick();
    void btn_DelClick();
    void btn_DefaultClick();
    void btn_StopClick();
    void btn_ExitClick();

protected:
    void FormShow() override;

private:
    void toggle(TemplateStore::Flag flag, const QString &field, const QString &what);
    bool hasRows();
};

#pragma once
#include "BaseForm.h"
#include "BillLines.h"
#include "BillStore.h"

#include <QDate>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class TRecordSet;
class TReferBox;
class TReportCommands;
class TSavedLayout;

// One sales bill: its header in dst_Master, its lines in dst_Detail, the totals below the lines and
// the commands at the bottom. The creator sets BillMode (0 view, 1 add, 2 edit) and BillID (the
// bill's autoid, -1 for none) before showing the window; the window frees itself when closed.
// What is read and written goes through BillStore, and a save is checked first by BillCheck: the
// window holds the bill on screen, its modes and its messages.
class Tfm_LSGLEdit : public Tfm_BaseForm
{
    Q_OBJECT
    Q_PROPERTY(int BillMode MEMBER BillMode)
    Q_PROPERTY(qint64 BillID MEMBER BillID)
public:
    explicit Tfm_LSGLEdit(QWidget *parent = nullptr);
    ~Tfm_LSGLEdit() override;

    TSavedLayout *LineLayout; // the line grid's saved column layout
    bool InLineGrid = false;
    QString UpdateStamp; // the bill's UpdateTime when editing began
    QString RightCode;
    QString ReportCode;
    QString ModuleName;
    QString FormCode;
    int BillMode = 0;
    qint64 BillID = -1;

    TRecordSet *dst_Master;
    TBillLines *dst_Detail;

    QLineEdit *edt_BillNo;
    QDateEdit *edt_Date; // blank (its minimum date) for no date
    QLineEdit *edt_OptName;
    QLineEdit *edt_Handler;
    QLineEdit *edt_Unit;
    QLineEdit *edt_ConName;
    QLineEdit *edt_Phone;
    QLineEdit *edt_Address;
    QLineEdit *edt_fkfs;
    QLineEdit *edt_InvoiceNo;
    QLineEdit *edt_zje;
    QLineEdit *edt_yhe;
    QLineEdit *edt_fkje;
    QLineEdit *edt_Memo;
    QAction *edt_HandlerButton;
    QAction *edt_UnitButton;
    QAction *edt_fkfsButton;

    QWidget *cxGrid1; // the line grid with its footer
    QTableView *gd_list;
    QLabel *lbl_Count;
    QLabel *lbl_SumSl;
    QLabel *lbl_SumJe;
    QMenu *PM_PJ;
    QAction *N3;
    QAction *N4;

    QPushButton *btn_First;
    QPushButton *btn_Pre;
    QPushButton *btn_Next;
    QPushButton *btn_End;
    QPushButton *btn_Add;
    QPushButton *btn_Edit;
    QPushButton *btn_Del;
    QPushButton *btn_Save;
    QPushButton *btn_Cancel;
    QToolButton *btn_Report; // a click prints; its menu pm_Print holds the report commands
    QMenu *pm_Print;
    QPushButton *btn_Exit;
    TReportCommands *rmrpt_List; // bands "报表字段" over dst_Master and "明细字段" over dst_Detail

    void DefineReportVariables();
    void SetReportVariables();

    void SetReadOnlyState(bool ReadOnly);
    bool OpenBill(); // false when the header could not be read (the message is shown)

    QDate billDate() const; // null when the date box is blank
    void setBillDate(const QDate &date);
    int currentLine() const; // -1 when there is none
    void setCurrentLine(int row, TBillLines::Field field = TBillLines::spcode);
    bool headerEditing() const; // the header is being edited or inserted

    // What the pickers do with a confirmed pick (the picker windows themselves are modal).
    void FillCustomer(const QString &id);
    void AddProductLines(const QString &idList);

public slots:
    void act_FirstExecute();
    void act_PreExecute();
    void act_NextExecute();
    void act_EndExecute();
    void act_AddExecute();
    void act_EditExecute();
    void act_DeleteExecute();
    void act_SaveExecute();
    void act_CancelExecute();
    void btn_ExitClick();
    void btn_ReportClick();
    void btn_PrintClick();
    void btn_DesignClick();
    void btn_UpClick();
    void btn_DownClick();
    void N3Click();
    void N4Click();
    void PM_PJPopup(const QPoint &pos);

    void edt_UnitPropertiesButtonClick();
    void edt_HandlerPropertiesButtonClick();
    void edt_fkfsPropertiesButtonClick();
    void gd_listspcodePropertiesButtonClick();
    void gd_listspxhPropertiesButtonClick();
    void gd_listspppPropertiesButtonClick();
    void gd_listspdwPropertiesButtonClick();

    void edt_UnitPropertiesValidate();
    void dst_MasterHandlerSetText(const QString &Text);
    void dst_MasterfkfsSetText(const QString &Text);
    void dst_DetailspcodeSetText(const QString &Text);
    void dst_DetailspxhSetText(const QString &Text);
    void dst_DetailspppSetText(const QString &Text);
    void dst_DetailspdwSetText(const QString &Text);

    void dst_MasterNewRecord();
    void dst_MasterAfterOpen();
    void dst_MasterzjeValidate();
    void cxGrid1Enter();
    void cxGrid1Exit();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    void FormClose(QCloseEvent *event) override;

private:
    static inline const QDate NoDate{1900, 1, 1}; // the date box's minimum, shown blank
    // The controls, built apart from what the window does with them.
    QWidget *buildHeader();
    QWidget *buildLineGrid();
    QWidget *buildCommandBar();
    void defineReportBands();
    void connectBoxes();
    void connectCommands();
    void watchLineGrid(); // leaving a line posts it; the grid's keys end with its focus
    void setUpLookups();

    QMetaObject::Connection m_focusWatch; // application-wide; ended before the window goes
    bool navigate(BillStore::Neighbour which, const QString &emptyText);
    bool readBill(bool sameBill); // OpenBill; sameBill: the bill on screen read again after its save
    // The shown bill's id when the user holds the right and a bill is shown; else the message.
    bool shownBillFor(const QString &right, QString *id);
    // Header and lines on show, in browse state; no bill when not stored. The same bill's lines
    // read again keep the grid's place.
    void showBill(const Bill &bill, bool sameBill = false);
    // After 添加 and 编辑 the operator starts at the first header box that takes input, not on the
    // button that the disabled commands passed the focus on to.
    void focusFirstBox();
    // F4 or Alt+Down on a box or line cell with a picker opens it; false for any other control.
    bool openPicker(QWidget *focused);
    void showHeaderBoxes();
    void showFooter();
    void setMaster(const QString &field, const QVariant &value);
    bool postLine(); // the open line, with the empty-name message
    int lineForPick(); // the current line put into edit; a new one when there is none
    void linePick(TBillLines::Field field); // a line cell's picker (its button, F4)
    void lineTyped(TBillLines::Field field, const QString &text);
    void showCustomer(const QString &name); // the customer box and the bill's customer name
    Bill billOnScreen() const; // the header and lines as the window holds them
    int visibleColumns() const;
    int lastCellColumn() const; // the column of a line's last cell that takes the focus
    bool editMode() const { return BillMode == 1 || BillMode == 2; }

    bool m_readOnly = true;
    Bill m_read; // the bill as last read, which a cancel goes back to when it cannot read again
    bool m_gridActive = false; // the line grid is this window's control, wherever the focus is now
    bool m_shown = false;
    QString m_unitShown; // the customer box before the user typed
    TReferBox *m_unitLookup, *m_handlerLookup, *m_fkfsLookup;
    TReferBox *m_lineLookup[TBillLines::FieldCount] = {}; // the cells with a picker, by field
    bool m_restoringRow = false;
};

#pragma once
#include "BaseForm.h"
#include "DM.h"

#include <QAbstractTableModel>

class QPushButton;
class QTableView;

// The rows of tSysSet as the settings grid edits them: only the value is editable, and each row
// keeps the value it was read with, so that a save writes the changed rows and notices a row that
// someone else changed meanwhile.
class TSysSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Row
    {
        QVariant AutoID;
        QString Code;
        QString Name;
        QVariant Original; // SetValue as read
        QString Value;     // SetValue as edited
        bool changed() const { return Original.isNull() ? !Value.isEmpty() : Original.toString() != Value; }
    };

    void load(const DbResult &result);
    const QList<Row> &rows() const { return m_rows; }
    void discardChanges();
    bool hasChanges() const;
    static const int ValueColumn = 2;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Row> m_rows;
};

// "系统参数设置": every row of tSysSet with its value editable; saving needs right 0102.
class Tfm_SysSet : public Tfm_SaveExitForm
{
    Q_OBJECT
public:
    explicit Tfm_SysSet(QWidget *parent = nullptr);

    TSysSetModel *dst_Master;
    QTableView *gd_list;

public slots:
    void btn_SaveClick() override;
    void btn_ExitClick() override;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    bool writeChanges(QString *error);
    void editValueOfRow(int row);
};

// "关于...": the product caption and version.
class Tfm_About : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_About(QWidget *parent = nullptr);
    QPushButton *btn_Exit;

public slots:
    void btn_ExitClick();
};

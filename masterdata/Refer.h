#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The lookup picker: opens the list window of a kind ("fm_Dept", "fm_Employee", ...) as a modal
// picker and hands back the chosen record's id, name, code and (for the dictionary) category name.
class TRefer : public QObject {
    Q_OBJECT
public:
    explicit TRefer(QObject *parent = nullptr);
    ~TRefer() override;
    QString ID, Name, TypeName, Code;
    QPointer<QWidget> ListForm;
    int SelectFromList(const QString &FormName, const QString &Filter, const QString &Reserved,
                       const QString &Mode, const QString &ExtraWhere);
    int LookupByText(const QString &FormName, const QString &Text, const QString &Filter, int OpenPicker,
                     const QString &ExtraWhere);
    void FreeListForm();
};

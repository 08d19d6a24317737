#pragma once
#include <QString>

class QHeaderView;
class QTableView;
class QTreeView;

// Column layouts of the list grids and tree lists, one INI file per window and grid in the folder
// GridStorage: FileName is the window's runtime name followed by the grid's name, so a list opened
// from the main window ("fm_Userchild") and the same list opened as a picker ("fm_User") keep their
// own files. Columns are known by their component names ("gd_Listcode"), kept in the model's
// columns as the header's section names (see columnName()).
class TGirdStorage
{
public:
    QString FormName;
    QString FileName;
    QTableView *GridView = nullptr;
    QTreeView *TreeList = nullptr;

    // One section per column, in column order: Width, Index, Visible ("True"/"False").
    bool SaveGridViewLayout(QString *error = nullptr);
    // One section per column, in column order: RealWidth, ColIndex, Visible.
    bool SaveTreeListLayout(QString *error = nullptr);

    // Applies a layout file to the view when the file exists. Columns the view lacks and values that
    // are not what the writer writes are passed over; columns the file omits keep their settings.
    static bool RestoreGridViewLayout(QTableView *view, const QString &fileName);
    static bool RestoreTreeListLayout(QTreeView *tree, const QString &fileName);

    static QString filePath(const QString &fileName); // <base>/GridStorage/<fileName>
    // The component name of a header section (the model's header data under NameRole).
    static QString columnName(const QHeaderView *header, int logical);
    static const int NameRole = Qt::UserRole + 1;
    // Width used for a hidden column, whose width the header no longer reports.
    static const int HiddenWidthRole = Qt::UserRole + 2;

private:
    static bool save(QHeaderView *header, const QString &section, const char *widthKey, const char *indexKey,
                     const QString &fileName, QString *error);
    static bool restore(QHeaderView *header, const char *suffix, const char *widthKey, const char *indexKey,
                        const QString &fileName);
};

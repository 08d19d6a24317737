/*
 * Writes and reads the column layouts of table and tree headers as INI files in the GridStorage
 * folder, one section per named column. save() walks every logical section and records its width,
 * visual index and visibility. restore() reads only the sections that end in the chosen suffix and
 * finds each one's header section by name. It applies width and visibility at once, and it moves
 * sections only after all of them are read. The public Grid and Tree methods choose the suffix and
 * key names, and both paths refuse a file name that fails safeFileName().
 */
#include "GridStorage.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace {
// Every section name ends in one of these suffixes, and restore() skips the sections that lack its
// own.
const char GridSuffix[] = ": TcxGridDBColumn";
const char TreeSuffix[] = ": TcxDBTreeListColumn";
// On restore, a width outside 1..MaxWidth is ignored, so the section keeps its current size.
const int MaxWidth = 4000;

// File names are made from window and grid names; anything else never becomes a path.
bool safeFileName(const QString &name)
{
    // Only letters, digits and underscores, 1 to 120 of them, so a name cannot hold a slash or dot
    // that would leave the folder.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,120}$"));
    return re.match(name).hasMatch();
}
}

QString TGirdStorage::filePath(const QString &fileName)
{
    return QDir(AppPaths::baseDir()).filePath(QStringLiteral("GridStorage/") + fileName);
}

QString TGirdStorage::columnName(const QHeaderView *header, int logical)
{
    // Without a model there is no name, and save() skips the column.
    if (!header->model())
        return QString();
    return header->model()->headerData(logical, header->orientation(), NameRole).toString();
}

bool TGirdStorage::save(QHeaderView *header, const QString &prefix, const char *widthKey, const char *indexKey,
                        const QString &fileName, QString *error)
{
    if (!header || !safeFileName(fileName)) {
        if (error)
            *error = QStringLiteral("layout file name not allowed: ") + fileName;
        return false;
    }
    AppPaths::subDir(QStringLiteral("GridStorage"));
    IniFile ini(filePath(fileName));
    // A widthKey of "Width" selects the grid suffix; any other key selects the tree suffix.
    const char *suffix = qstrcmp(widthKey, "Width") == 0 ? GridSuffix : TreeSuffix;
    for (int i = 0; i < header->count(); ++i) {
        const QString name = columnName(header, i);
        if (name.isEmpty())
            continue;
        // For example, prefix "fm_User.gd_List" and column "gd_Listcode" give
        // "fm_User.gd_List/gd_Listcode: TcxGridDBColumn".
        const QString section = prefix + QLatin1Char('/') + name + QLatin1String(suffix);
        const bool hidden = header->isSectionHidden(i);
        int width = header->sectionSize(i);
        // Qt reports 0 as the size of a hidden section, so the width comes from the model instead.
        if (hidden)
            width = header->model()->headerData(i, header->orientation(), HiddenWidthRole).toInt();
        ini.writeInteger(section, QLatin1String(widthKey), width);
        ini.writeInteger(section, QLatin1String(indexKey), header->visualIndex(i));
        ini.writeString(section, QStringLiteral("Visible"), hidden ? QStringLiteral("False") : QStringLiteral("True"));
    }
    return ini.save(error);
}

bool TGirdStorage::SaveGridViewLayout(QString *error)
{
    if (!GridView)
        return false;
    return save(GridView->horizontalHeader(), FormName + QLatin1Char('.') + GridView->objectName(), "Width", "Index",
                FileName, error);
}

bool TGirdStorage::SaveTreeListLayout(QString *error)
{
    if (!TreeList)
        return false;
    // The tree's prefix repeats its own object name; FormName is not used here.
    return save(TreeList->header(), TreeList->objectName() + QLatin1Char('.') + TreeList->objectName(), "RealWidth",
                "ColIndex", FileName, error);
}

bool TGirdStorage::restore(QHeaderView *header, const char *suffix, const char *widthKey, const char *indexKey,
                           const QString &fileName)
{
    if (!header || !safeFileName(fileName) || !QFileInfo::exists(filePath(fileName)))
        return false;
    const IniFile ini(filePath(fileName));
    struct Placed { int index; int logical; };
    QList<Placed> placed;
    const QStringList sections = ini.sections();
    for (const QString &section : sections) {
        if (!section.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            continue;
        const int slash = section.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        // The name lies between the last slash and the suffix, so "a.b/gd_Listcode:
        // TcxGridDBColumn" gives "gd_Listcode".
        const QString name = section.mid(slash + 1, section.size() - slash - 1 - int(qstrlen(suffix)));
        int logical = -1;
        // When names repeat, the last matching section wins.
        for (int i = 0; i < header->count(); ++i)
            if (columnName(header, i).compare(name, Qt::CaseInsensitive) == 0)
                logical = i;
        if (logical < 0)
            continue; // a column this window does not have
        bool ok = false;
        const int width = ini.readString(section, QLatin1String(widthKey)).trimmed().toInt(&ok);
        if (ok && width > 0 && width <= MaxWidth)
            header->resizeSection(logical, width);
        // Any Visible value other than True or False leaves visibility as it is.
        const QString visible = ini.readString(section, QStringLiteral("Visible")).trimmed();
        if (visible.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            header->setSectionHidden(logical, true);
        else if (visible.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            header->setSectionHidden(logical, false);
        const int index = ini.readString(section, QLatin1String(indexKey)).trimmed().toInt(&ok);
        if (ok && index >= 0 && index < header->count())
            placed << Placed{index, logical};
    }
    // The stable sort keeps file order among equal indexes, and the moves then fill positions from
    // left to right.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.index < b.index; });
    for (const Placed &p : std::as_const(placed))
        header->moveSection(header->visualIndex(p.logical), p.index);
    // Returns true once the file has been read, even if no section matched.
    return true;
}

bool TGirdStorage::RestoreGridViewLayout(QTableView *view, const QString &fileName)
{
    // A null view returns false without reading the file.
    return view && restore(view->horizontalHeader(), GridSuffix, "Width", "Index", fileName);
}

bool TGirdStorage::RestoreTreeListLayout(QTreeView *tree, const QString &fileName)
{
    return tree && restore(tree->header(), TreeSuffix, "RealWidth", "ColIndex", fileName);
}

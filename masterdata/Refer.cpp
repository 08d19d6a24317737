#include "Refer.h"

#include "BaseListCore.h"
#include "BaseSingle.h"
#include "DM.h"
#include "Dictionary.h"
#include "ListFilter.h"
#include "LookupStore.h"
#include "MasterDataWindows.h"
#include "Prompt.h"
#include "WindowKeys.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// The list kinds a picker knows: the list window and whether it is a code tree (typed text that
// does not match exactly one record opens the tree instead of being kept).
struct ReferKind
{
    const char *FormName;
    bool Tree;
};

const ReferKind Kinds[] = {
    {WindowKeys::Dept, true},      {WindowKeys::ProductClass, true}, {WindowKeys::UnitClass, true},
    {WindowKeys::Employee, false}, {WindowKeys::Product, false},     {WindowKeys::Units, false},
    {WindowKeys::Dictionary, false},
};

const ReferKind *findKind(const QString &formName)
{
    const QString name = formName.trimmed();
    for (const ReferKind &k : Kinds)
        if (name.compare(QLatin1String(k.FormName), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

bool is(const ReferKind *kind, const char *formName)
{
    return qstrcmp(kind->FormName, formName) == 0;
}

} // namespace

TRefer::TRefer(QObject *parent)
    : QObject(parent)
{
}

TRefer::~TRefer()
{
    // A list window left behind would live, hidden, until the program ends.
    FreeListForm();
}

void TRefer::FreeListForm()
{
    if (ListForm)
        delete ListForm.data();
    ListForm = nullptr;
}

// Creates the list window of the kind as a picker (not yet shown); nullptr when it does not exist.
static TBaseListCore *createPicker(const ReferKind *kind, int selectMode, QPointer<QWidget> *holder)
{
    const QString name = QLatin1String(kind->FormName);
    if (!WindowRegistry::has(name))
        registerMasterDataWindows(); // a caller that runs before the main window's start-up
    QWidget *w = WindowRegistry::create(name, nullptr);
    auto *list = qobject_cast<TBaseListCore *>(w);
    if (!list) {
        delete w;
        return nullptr;
    }
    *holder = list;
    // The picker keeps the kind's own name, so its switch and layouts are apart from the MDI list's.
    list->setObjectName(name);
    list->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    list->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    list->setFixedSize(list->size());
    list->chk_ShowStop->hide();
    list->SelectMode = ListFilter::normalSelectMode(selectMode);
    list->setWindowState(Qt::WindowNoState);
    return list;
}

// The modal result as callers know it: 1 for a confirmed pick, 2 for anything else.
static int runPicker(TBaseListCore *list)
{
    list->setModal(true);
    return Prompt::pick(list) == QDialog::Accepted ? 1 : 2;
}

int TRefer::SelectFromList(const QString &FormName, const QString &Filter, const QString &Reserved,
                           const QString &Mode, const QString &ExtraWhere)
{
    Q_UNUSED(Reserved);
    Q_UNUSED(ExtraWhere);
    const ReferKind *kind = findKind(FormName);
    if (!kind)
        return 2;
    bool numeric = false;
    const int mode = Mode.trimmed().toInt(&numeric);
    TBaseListCore *list = createPicker(kind, numeric ? mode : 0, &ListForm);
    if (!list)
        return 2;
    if (is(kind, WindowKeys::Dictionary)) {
        auto *dict = qobject_cast<Tfm_Dictionary *>(list);
        if (!dict)
            return 2;
        dict->chooseCategory(Filter.trimmed());
        dict->cmb_Type->setEnabled(false);
    }
    const int result = runPicker(list);
    if (!ListForm)
        return 2; // the window went away while it was shown

    const bool hasRow = list->listOpen() && list->currentRecord() >= 0;
    if (is(kind, WindowKeys::Product)) {
        auto *grid = qobject_cast<Tfm_BaseSingle *>(list);
        if (!grid)
            return 2;
        if (grid->selectedRecords().isEmpty() && grid->currentRecord() >= 0)
            grid->selectRecords({grid->currentRecord()});
        const QList<int> picked = grid->listOpen() ? grid->selectedRecords() : QList<int>();
        QStringList ids;
        for (int record : picked) {
            grid->focusRecord(record);
            ids << grid->currentText(QStringLiteral("AutoID"));
        }
        ID = ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(','));
        Name = ids.isEmpty() ? QString() : grid->currentText(QStringLiteral("Name"));
        return result;
    }
    ID = hasRow ? list->currentText(QStringLiteral("AutoID")) : QStringLiteral("0");
    Name = hasRow ? list->currentText(QStringLiteral("Name")) : QString();
    if (is(kind, WindowKeys::ProductClass) || is(kind, WindowKeys::Employee))
        Code = hasRow ? list->currentText(is(kind, WindowKeys::Employee) ? QStringLiteral("code") : QStringLiteral("id"))
                      : QString();
    if (is(kind, WindowKeys::Units))
        TypeName = hasRow ? list->currentText(QStringLiteral("TypeName")) : QString();
    return result;
}

int TRefer::LookupByText(const QString &FormName, const QString &Text, const QString &Filter, int OpenPicker,
                         const QString &ExtraWhere)
{
    // What follows a text that matches no single record depends on the kind, not on the caller.
    Q_UNUSED(OpenPicker);
    Q_UNUSED(ExtraWhere);
    const QString text = Text.trimmed();
    if (text.isEmpty()) {
        ID = QStringLiteral("0");
        Name.clear();
        return 1;
    }
    const ReferKind *kind = findKind(FormName);
    if (!kind || !fm_DM)
        return 2;

    const QString pattern = ListFilter::likePattern(text, fm_DM->driver());
    int category = 0;
    if (is(kind, WindowKeys::Dictionary)) {
        bool numeric = false;
        category = Filter.trimmed().toInt(&numeric);
        if (!numeric)
            return 2;
    }
    const DbResult r = LookupStore::Find(QLatin1String(kind->FormName), pattern, category);
    if (!r.ok)
        return 2;

    if (r.size() == 1) {
        ID = r.text(0, QStringLiteral("autoid"));
        Name = r.text(0, QStringLiteral("name"));
        if (is(kind, WindowKeys::Employee))
            Code = r.text(0, QStringLiteral("code"));
        if (is(kind, WindowKeys::Units))
            TypeName = r.text(0, QStringLiteral("TypeName"));
        return 1;
    }

    if (kind->Tree) {
        TBaseListCore *list = createPicker(kind, 1, &ListForm);
        if (!list)
            return 2;
        const int result = runPicker(list);
        if (!ListForm)
            return 2;
        const bool hasRow = list->listOpen() && list->currentRecord() >= 0;
        ID = hasRow ? list->currentText(QStringLiteral("AutoID")) : QStringLiteral("0");
        Name = hasRow ? list->currentText(QStringLiteral("Name")) : QString();
        return result;
    }

    ID = QStringLiteral("0");
    Name = text;
    if (is(kind, WindowKeys::Employee))
        Code.clear();
    if (is(kind, WindowKeys::Units))
        TypeName.clear();
    return 1;
}

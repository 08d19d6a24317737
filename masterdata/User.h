#pragma once
#include "BaseSingle.h"

class QAction;
class QToolButton;

// The users who may log in, with the command that sets their rights. The built-in user ADMIN can
// be neither edited nor deleted.
class Tfm_User : public Tfm_BaseSingle
{
    Q_OBJECT
public:
    explicit Tfm_User(QWidget *parent = nullptr);

    QToolButton *btn_Auth;
    QAction *act_Auth;

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

    // Whether a user code names the built-in administrator (any letter case, blanks around).
    static bool IsBuiltInUser(const QString &code);

public slots:
    void act_EditExecute() override;
    void act_DelExecute() override;
    void act_AuthExecute();

private:
    void FormCreate();
};

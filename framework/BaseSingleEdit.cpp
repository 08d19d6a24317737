/*
 * Sets the default edit caption and makes a close report Accepted whenever Modified equals 1.
 */
#include "BaseSingleEdit.h"

Tfm_BaseSingleEdit::Tfm_BaseSingleEdit(QWidget *parent)
    : TBaseEditCore(parent)
{
    setWindowTitle(QStringLiteral("单表编辑窗体"));
}

void Tfm_BaseSingleEdit::FormClose(QCloseEvent *event)
{
    TBaseEditCore::FormClose(event);
    if (Modified == 1)
        m_closeResult = QDialog::Accepted;
}

#include "BusyDialog.h"

#include <QCloseEvent>

void BusyDialog::btnCloseClick()
{
    if (!m_busy)
        accept();
}

void BusyDialog::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void BusyDialog::closeEvent(QCloseEvent *e)
{
    if (m_busy)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

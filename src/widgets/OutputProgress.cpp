#include "OutputProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

OutputProgress::OutputProgress(QWidget *parent, const QString &label)
    : m_dialog(new QProgressDialog(label, QStringLiteral("취소"), 0, 100, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("진행 중"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(700);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

OutputProgress::~OutputProgress()
{
    delete m_dialog;
}

std::function<bool(int, int)> OutputProgress::callback()
{
    return [this](int done, int total) {
        m_dialog->setMaximum(std::max(total, 1));
        m_dialog->setValue(std::min(done, std::max(total, 1)));
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}

bool OutputProgress::wasCancelled() const
{
    return m_dialog->wasCanceled();
}

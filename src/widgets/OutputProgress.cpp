#include "OutputProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <limits>

namespace {
bool &showAtOnce()
{
    static bool atOnce = false;
    return atOnce;
}
} // namespace

void OutputProgress::setShowAtOnce(bool atOnce)
{
    showAtOnce() = atOnce;
}

OutputProgress::OutputProgress(QWidget *parent, const QString &label)
    : m_dialog(new QProgressDialog(label, QStringLiteral("취소"), 0, 100, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("진행 중"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(showAtOnce() ? 0 : 700);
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
        if (total <= 0) {
            m_dialog->setRange(0, 0); // moving bar: the end is not known
        } else {
            m_dialog->setMaximum(total);
            m_dialog->setValue(std::min(done, total));
        }
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}

std::function<bool(int)> OutputProgress::reading()
{
    return [this](int rows) {
        m_dialog->setLabelText(QStringLiteral("자료를 읽는 중입니다... %L1건").arg(rows));
        return callback()(rows, 0);
    };
}

void OutputProgress::finish()
{
    m_dialog->hide();
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max()); // a late tick shows nothing
}

bool OutputProgress::wasCancelled() const
{
    return m_dialog->wasCanceled();
}

#include "TFrmBirthDayCalcu.h"
#include "BirthDayRollover.h"

#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBirthDayCalcu::TFrmBirthDayCalcu(QWidget *parent, TDm *dm)
    : QDialog(parent), SolarLunar1(ClockToday), m_dm(dm ? dm : Dm)
{
    setWindowTitle(QStringLiteral("금년 생일 정리"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);

    m_label = new QLabel(QStringLiteral("생일과 기념일을 양력으로 정리합니다."), this);
    layout->addWidget(m_label);

    bar1 = new QProgressBar(this);
    bar1->setObjectName(QStringLiteral("bar1"));
    bar1->setRange(0, 1);
    bar1->setValue(0);
    bar1->setVisible(false);
    // The gauge keeps its place while hidden, so the dialog does not jump.
    QSizePolicy keep = bar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    bar1->setSizePolicy(keep);
    layout->addWidget(bar1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("정리"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("닫기"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TFrmBirthDayCalcu::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmBirthDayCalcu::reject);
    resize(380, sizeHint().height());
}

void TFrmBirthDayCalcu::btnOkClick()
{
    if (m_running || !m_dm)
        return;
    m_running = true;
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);

    QElapsedTimer sincePaint;
    sincePaint.start();
    bool failed = false;
    try {
        BirthDayRollover rollover(m_dm->db(), SolarLunar1);
        bool first = true;
        rollover.run([&](int done, int total) {
            if (first) {
                bar1->setRange(0, total);
                bar1->setVisible(true);
            }
            // Repaint a few dozen times a second, not once per batch.
            if (first || done == total || sincePaint.elapsed() >= 40) {
                first = false;
                bar1->setValue(done);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePaint.restart();
            }
        });
    } catch (const DbError &e) {
        failed = true;
        Prompt::error(this, e.message());
    }

    // Grids showing customers read the new values.
    try {
        if (m_dm->DbGomast && m_dm->DbGomast->isActive())
            m_dm->DbGomast->reopen();
        m_dm->refreshCurrentCustomer();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }

    m_running = false;
    btnOk->setEnabled(true);
    btnCancel->setEnabled(true);
    if (!failed)
        Prompt::info(this, QStringLiteral("완료 되었습니다."));
}

void TFrmBirthDayCalcu::reject()
{
    // Not closed half-way through a pass.
    if (!m_running)
        QDialog::reject();
}

#include "TFrmDataRebuild.h"
#include "ArchivePanel.h"
#include "DataRebuild.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataRebuild::TFrmDataRebuild(QWidget *parent) : BusyDialog(parent)
{
    setWindowTitle(QStringLiteral("데이터 정리"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("데이터를 검사하여 최적화 합니다"), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setRange(0, int(DataRebuild::tableOrder().size()));
    m_gauge->setValue(0);
    m_gauge->setFormat(QStringLiteral("%v / %m"));
    layout->addWidget(m_gauge);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnSave = new QPushButton(QStringLiteral("정리"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose = new QPushButton(QStringLiteral("닫기"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnSave, &QPushButton::clicked, this, &TFrmDataRebuild::btnSaveClick);
    connect(m_btnClose, &QPushButton::clicked, this, &BusyDialog::btnCloseClick);
    resize(360, 140);
}

void TFrmDataRebuild::btnSaveClick()
{
    if (isBusy() || !Dm)
        return;
    if (Dm->db().transactionDepth() > 0) {
        Prompt::error(this, QStringLiteral("다른 작업이 진행 중이어서 정리할 수 없습니다."));
        return;
    }
    setBusy(true);
    m_btnSave->setEnabled(false);
    m_btnClose->setEnabled(false);
    const DataSource source = Dm->source();
    // The file is rewritten as a whole: the shared views let go of it first.
    if (!source.isServer())
        Dm->CloseTables();
    DataRebuild rebuild;
    bool ok = false;
    {
        BusyCursor cursor;
        // The work runs beside the window, which keeps painting its gauge.
        QPointer<QProgressBar> gauge = m_gauge;
        QThread *worker = QThread::create([&] {
            ok = rebuild.run(source, [gauge](int done, int total) {
                QMetaObject::invokeMethod(
                    gauge,
                    [gauge, done, total] {
                        gauge->setMaximum(total);
                        gauge->setValue(done);
                    },
                    Qt::QueuedConnection);
            });
        });
        QEventLoop loop;
        connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker->wait();
        delete worker;
    }
    QString error = rebuild.error();
    if (!source.isServer() && !Dm->OpenTables() && ok) {
        ok = false;
        error = Dm->lastOpenError();
    }
    setBusy(false);
    m_btnSave->setEnabled(true);
    m_btnClose->setEnabled(true);
    if (ok)
        Prompt::info(this, QStringLiteral("완료되었습니다."));
    else
        Prompt::error(this, error);
}

#include "TFrmMemo.h"
#include "TFrmScedule.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

TFrmMemo::TFrmMemo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMemo"));
    setWindowTitle(QStringLiteral("메모"));
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->installEventFilter(this);
    layout->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(360, 280);
    const auto settings = TFrmScedule::settings();
    QSettings &s = *settings;
    s.beginGroup(QStringLiteral("Memo"));
    const QRect r(s.value(QStringLiteral("Left"), -1).toInt(), s.value(QStringLiteral("Top"), -1).toInt(),
                  s.value(QStringLiteral("Width"), width()).toInt(), s.value(QStringLiteral("Height"), height()).toInt());
    resize(r.size());
    if (r.left() >= 0 && r.top() >= 0)
        move(r.topLeft());
    if (s.value(QStringLiteral("State"), 0).toInt() == 2)
        setWindowState(Qt::WindowMaximized);
}

TFrmMemo::~TFrmMemo()
{
    const auto settings = TFrmScedule::settings();
    QSettings &s = *settings;
    s.beginGroup(QStringLiteral("Memo"));
    s.setValue(QStringLiteral("State"), isMaximized() ? 2 : 0);
    if (!isMaximized()) {
        s.setValue(QStringLiteral("Width"), width());
        s.setValue(QStringLiteral("Height"), height());
        s.setValue(QStringLiteral("Top"), y());
        s.setValue(QStringLiteral("Left"), x());
    }
}

void TFrmMemo::setLines(const QStringList &lines)
{
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TFrmMemo::lines() const
{
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TFrmMemo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::AltModifier)) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

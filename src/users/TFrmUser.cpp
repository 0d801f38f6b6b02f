#include "TFrmUser.h"
#include "data/Dm.h"
#include "widgets/FieldMoves.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmUser::TFrmUser(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUser"));
    setWindowTitle(QStringLiteral("사용자 정보"));
    const TableDef *t = FindTable(QStringLiteral("User"));
    auto *grid = new QGridLayout(this);
    QList<QWidget *> order;
    auto add = [&](const QString &field, int row, int col, int span, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        LimitBytes(e, t->field(field)->size, Database::fieldLabel(*t->field(field)));
        m_edits.insert(field, e);
        if (!caption.isNull())
            grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, col, 1, span);
        order << e;
    };
    add(QStringLiteral("Sangho"), 0, 1, 3, QStringLiteral("상  호"));
    add(QStringLiteral("SaNo"), 1, 1, 3, QStringLiteral("등록번호"));
    add(QStringLiteral("Uptae"), 2, 1, 3, QStringLiteral("업  태"));
    add(QStringLiteral("Jongmok"), 3, 1, 3, QStringLiteral("종  목"));
    add(QStringLiteral("Name"), 4, 1, 3, QStringLiteral("대  표"));
    add(QStringLiteral("Tel"), 5, 1, 3, QStringLiteral("전  화"));
    add(QStringLiteral("Fax"), 6, 1, 3, QStringLiteral("팩  스"));
    add(QStringLiteral("Post"), 7, 1, 1, QStringLiteral("주  소"));
    add(QStringLiteral("Juso1"), 7, 2, 2, QString());
    add(QStringLiteral("Juso2"), 8, 1, 3, QString());
    m_edits[QStringLiteral("Post")]->setMaximumWidth(90);
    btnOk = new QPushButton(QStringLiteral("적용"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    grid->addLayout(buttons, 9, 0, 1, 4);
    grid->setColumnMinimumWidth(2, 220);
    auto *moves = new FieldMoves(btnOk, this);
    moves->setChain(order);
    moves->setArrowFields(order);
    moves->watch(btnOk);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (btnOkClick())
            accept();
    });

    // The one row: appended the first time the screen opens.
    try {
        QSqlRecord r = Dm->user();
        if (r.isEmpty()) {
            Dm->db().insert(QStringLiteral("User"), {});
            r = Dm->user();
        }
        m_row = RowEditor::forEdit(QStringLiteral("User"), r);
        for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
            it.value()->setText(m_row.text(it.key()));
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
}

bool TFrmUser::btnOkClick()
{
    if (!m_row.isValid()) {
        Prompt::error(this, QStringLiteral("사용자 정보를 읽지 못해 적용할 수 없습니다.\r\r창을 닫았다가 다시 열어 보세요."));
        return false;
    }
    RowEditor edited = m_row;
    try {
        for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
            edited.setValue(it.key(), it.value()->text());
        edited.post(Dm->db());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    m_row = edited;
    return true;
}

#include "ListWindow.h"
#include "FieldMoves.h"
#include "Prompt.h"
#include "data/QueryModel.h"
#include "data/RowEditor.h"
#include "data/TableQueries.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ListWindow::ListWindow(const Shape &shape, QWidget *parent)
    : QDialog(parent), m_shape(shape), m_order(shape.orderIndex)
{
    setWindowTitle(shape.caption);
    resize(shape.size);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setMovable(false);
    const struct
    {
        Command cmd;
        const char *text;
        void (ListWindow::*slot)();
    } buttons[] = {
        {CmdAdd, "추가", &ListWindow::addRow},
        {CmdEdit, "수정", &ListWindow::editRow},
        {CmdDelete, "삭제", &ListWindow::deleteRow},
        {CmdSearch, "검색", &ListWindow::searchRows},
        {CmdClose, "닫기", &QDialog::reject},
    };
    for (const auto &b : buttons) {
        if (!(shape.commands & b.cmd))
            continue;
        QAction *a = m_toolBar->addAction(QString::fromUtf8(b.text));
        connect(a, &QAction::triggered, this, b.slot);
        m_actions.insert(b.cmd, a);
        if (QWidget *w = m_toolBar->widgetForAction(a)) {
            w->setMinimumWidth(64);
            w->setObjectName(QStringLiteral("btn") + QString::number(int(b.cmd)));
        }
    }

    m_model = new QueryModel(Dm->db(), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    runQuery();
    m_grid->setSource(m_model, shape.columns);
    m_grid->setCurrentRow(0);
    connect(m_grid, &DataGrid::keyPressed, this, &ListWindow::onGridKey);
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (m_shape.commands & CmdEdit)
            editRow();
    });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    lay->addWidget(m_toolBar);
    lay->addWidget(m_grid, 1);
    m_grid->setFocus();
}

QAction *ListWindow::commandAction(Command c) const
{
    return m_actions.value(c);
}

void ListWindow::runQuery()
{
    try {
        TableQueries(Dm->db()).openInIndexOrder(*m_model, m_shape.table, m_order);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
}

bool ListWindow::hasRows() const
{
    return !m_grid->isEmpty();
}

qint64 ListWindow::currentNum() const
{
    return m_grid->value(QStringLiteral("Num")).toLongLong();
}

QVariant ListWindow::currentValue(const QString &field) const
{
    return m_grid->value(field);
}

void ListWindow::setOrder(const QString &indexName)
{
    const qint64 num = currentNum();
    m_order = indexName;
    reload(num);
}

void ListWindow::reload(qint64 num)
{
    const int oldRow = m_grid->currentRow();
    if (num == 0)
        num = currentNum();
    runQuery();
    if (num == 0 || m_grid->locate(QStringLiteral("Num"), num) < 0)
        m_grid->setCurrentRow(qMax(0, oldRow));
}

bool ListWindow::locate(const QString &field, const QVariant &value)
{
    return m_grid->locate(field, value) >= 0;
}

void ListWindow::addRow()
{
    onAdd();
}

void ListWindow::editRow()
{
    if (hasRows())
        onEdit();
}

void ListWindow::deleteRow()
{
    if (!hasRows() || !mayDelete())
        return;
    if (!Prompt::confirm(this, m_shape.deleteQuestion))
        return;
    removeCurrentRow();
}

bool ListWindow::removeCurrentRow()
{
    const qint64 num = currentNum();
    try {
        RowEditor::remove(Dm->db(), m_shape.table, num);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    tableChanged(0);
    return true;
}

void ListWindow::searchRows()
{
    onSearch();
}

void ListWindow::tableChanged(qint64 num)
{
    reload(num);
    if (m_shape.sharedView && Dm) {
        QueryModel *shared = Dm->*(m_shape.sharedView);
        if (shared && shared->isActive()) {
            try {
                shared->reopen();
            } catch (const DbError &) {
                // The list itself is current; the shared view follows at its next read.
            }
        }
    }
    emit rowsChanged();
}

int ListWindow::runEntry(EntryDialog *dialog)
{
    const int r = Prompt::execDialog(dialog);
    if (dialog->savedNum() != 0)
        tableChanged(dialog->savedNum());
    m_grid->setFocus();
    return r;
}

bool ListWindow::gridKey(QKeyEvent *)
{
    return false;
}

void ListWindow::onGridKey(QKeyEvent *e)
{
    if (gridKey(e)) {
        e->accept();
        return;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return;
    const GridKeys k = m_shape.keys;
    switch (e->key()) {
    case Qt::Key_Insert:
        if ((k & KeyInsert) && (m_shape.commands & CmdAdd)) {
            e->accept();
            addRow();
        }
        break;
    case Qt::Key_Delete:
        if ((k & KeyDelete) && (m_shape.commands & CmdDelete)) {
            e->accept();
            deleteRow();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((k & KeyEnter) && (m_shape.commands & CmdEdit)) {
            e->accept();
            editRow();
        }
        break;
    case Qt::Key_Space:
        if ((k & KeySpace) && (m_shape.commands & CmdSearch)) {
            e->accept();
            searchRows();
        }
        break;
    case Qt::Key_Escape:
        if (k & KeyEsc) {
            e->accept();
            reject();
        }
        break;
    default:
        break;
    }
}

void ListWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a register that lists Esc among its keys closes on it.
    if (event->key() == Qt::Key_Escape && !(m_shape.keys & KeyEsc)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- EntryDialog

EntryDialog::EntryDialog(QWidget *parent)
    : QDialog(parent)
{
    // Read-only fields look it.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));
    m_ok = new QPushButton(QStringLiteral("확인"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_cancel = new QPushButton(QStringLiteral("취소"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {m_ok, m_cancel}) {
        // Enter belongs to the field order, not to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(80);
        b->installEventFilter(this);
    }
    connect(m_ok, &QPushButton::clicked, this, &EntryDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &EntryDialog::reject);
}

QWidget *EntryDialog::buttonRow()
{
    if (!m_buttonRow) {
        m_buttonRow = new QWidget(this);
        auto *h = new QHBoxLayout(m_buttonRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch(1);
        h->addWidget(m_ok);
        h->addWidget(m_cancel);
    }
    return m_buttonRow;
}

void EntryDialog::accept()
{
    if (save())
        QDialog::accept();
}

void EntryDialog::addFieldChain(const QList<QWidget *> &fields)
{
    m_chains << fields;
    for (QWidget *w : fields)
        w->installEventFilter(this);
}

void EntryDialog::focusField(QWidget *field)
{
    // A field on a hidden tab page takes the focus only once its page shows.
    for (QWidget *w = field; w; w = w->parentWidget()) {
        QWidget *stack = w->parentWidget();
        if (stack && qobject_cast<QStackedWidget *>(stack))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
    }
    field->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->selectAll();
}

bool EntryDialog::moveFrom(QWidget *field, int step)
{
    for (const QList<QWidget *> &chain : m_chains) {
        const int at = chain.indexOf(field);
        if (at < 0)
            continue;
        for (int i = at + step; i >= 0 && i < chain.size(); i += step) {
            QWidget *w = chain[i];
            if (FieldMoves::canEnter(w)) {
                focusField(w);
                return true;
            }
        }
        if (step > 0) {
            m_ok->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    return false;
}

bool EntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    auto *w = qobject_cast<QWidget *>(watched);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (auto *b = qobject_cast<QAbstractButton *>(watched); b && enter && (b == m_ok || b == m_cancel)) {
        b->click();
        return true;
    }
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QDialog::eventFilter(watched, event);
    const bool isCombo = qobject_cast<QComboBox *>(watched) != nullptr;
    if (enter || (!isCombo && k->key() == Qt::Key_Down))
        return moveFrom(w, +1);
    if (!isCombo && k->key() == Qt::Key_Up)
        return moveFrom(w, -1);
    return QDialog::eventFilter(watched, event);
}

void EntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F9) {
        event->accept();
        accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // never a hidden default button
        return;
    }
    QDialog::keyPressEvent(event);
}

/*
 * Drives Enter, arrow and F9 keys in an entry dialog through one event filter on every watched
 * widget. Chains are ordered field lists, and the first chain that holds a widget decides its
 * neighbours. Enter in a chain first asks enterPressed listeners; if none handles it, focus moves
 * to the next enterable field, and after the last one to the OK button. Up and Down move only in
 * the arrow fields. setChain replaces all chains while addChain appends one, and both register
 * their widgets through watch.
 */
#include "FieldMoves.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

FieldMoves::FieldMoves(QWidget *okButton, QObject *parent)
    : QObject(parent), m_ok(okButton)
{
}

void FieldMoves::setChain(const QList<QWidget *> &fields)
{
    m_chains.clear();
    addChain(fields);
}

void FieldMoves::addChain(const QList<QWidget *> &fields)
{
    m_chains.append(fields);
    for (QWidget *w : fields)
        watch(w);
}

void FieldMoves::setArrowFields(const QList<QWidget *> &fields)
{
    m_arrows = fields;
    for (QWidget *w : fields)
        watch(w);
}

void FieldMoves::watch(QWidget *w)
{
    // Removing first means a widget watched again by a later setChain or addChain still gets this
    // filter only once.
    w->removeEventFilter(this);
    w->installEventFilter(this);
}

QList<QWidget *> FieldMoves::chainOf(QWidget *w, int *pos) const
{
    for (const QList<QWidget *> &c : m_chains) {
        const int i = int(c.indexOf(w));
        if (i >= 0) {
            *pos = i;
            return c;
        }
    }
    *pos = -1;
    // A widget in no chain gets pos -1 and an empty list.
    return {};
}

bool FieldMoves::canEnter(const QWidget *w)
{
    // A read-only box is skipped: typing on into it would lose the keys and
    // put the next values one field off.
    if (const auto *e = qobject_cast<const QLineEdit *>(w); e && e->isReadOnly())
        return false;
    // isHidden is true only for a widget hidden itself, so a field on a page that is not shown
    // still counts.
    return w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus;
}

void FieldMoves::next(QWidget *from)
{
    int pos = -1;
    const QList<QWidget *> chain = chainOf(from, &pos);
    // The i >= 1 test skips the loop for a widget in no chain (pos -1, so i starts at 0), which
    // goes straight to OK. The last field goes to OK too, and so does a field whose later fields
    // all fail canEnter.
    for (int i = pos + 1; i >= 1 && i < chain.size(); ++i) {
        QWidget *w = chain.at(i);
        if (canEnter(w)) {
            w->setFocus(Qt::TabFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->selectAll();
            return;
        }
    }
    if (m_ok)
        m_ok->setFocus(Qt::TabFocusReason);
}

void FieldMoves::previous(QWidget *from)
{
    int pos = -1;
    const QList<QWidget *> chain = chainOf(from, &pos);
    // On the first enterable field of the chain nothing happens and focus stays where it is.
    for (int i = pos - 1; i >= 0; --i) {
        QWidget *w = chain.at(i);
        if (canEnter(w)) {
            w->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FieldMoves::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(o);
    auto *k = static_cast<QKeyEvent *>(e);
    if (!w)
        return false;
    // F9 is consumed even when the OK widget is gone or is not a button.
    if (k->key() == Qt::Key_F9 && k->modifiers() == Qt::NoModifier) {
        if (auto *b = qobject_cast<QAbstractButton *>(m_ok.data()))
            b->click();
        return true;
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && w == m_ok.data()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->click();
        return true;
    }
    int pos = -1;
    chainOf(w, &pos);
    const bool inChain = pos >= 0;
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && inChain) {
        bool handled = false;
        // The flag is read right after emit, so a listener must set it during the call; with no
        // listener, or none setting it, focus moves on.
        emit enterPressed(w, &handled);
        if (!handled)
            next(w);
        return true;
    }
    // Arrows pressed with Shift, Ctrl or any other modifier pass on to the widget.
    if (m_arrows.contains(w) && k->modifiers() == Qt::NoModifier) {
        if (k->key() == Qt::Key_Down) {
            next(w);
            return true;
        }
        if (k->key() == Qt::Key_Up) {
            previous(w);
            return true;
        }
    }
    return false;
}

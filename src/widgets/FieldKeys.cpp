/*
 * Moves the keyboard focus through a fixed list of dialog widgets by watching their key presses.
 * The constructor installs one event filter on each widget, and also on an editable combo box's
 * inner line edit. eventFilter works out which listed field the key came from, then either clicks
 * a button on Enter or steps forward or back to the next field that is enabled and visible.
 * LimitBytes is separate: it trims a line edit's text to a byte count after each change.
 */
#include "FieldKeys.h"
#include "common/Cp949.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

FieldKeys::FieldKeys(const QList<QWidget *> &fields, QObject *parent)
    : QObject(parent), m_fields(fields)
{
    for (QWidget *w : m_fields) {
        w->installEventFilter(this);
        // An editable combo box's typing goes to its inner line edit, so that edit is watched too;
        // the lookup below maps it back to the combo through isAncestorOf.
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }
}

bool FieldKeys::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(e);
    int idx = -1;
    // There is no break, so when several listed fields match, the last one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == o || m_fields[i]->isAncestorOf(qobject_cast<QWidget *>(o)))
            idx = i;
    if (idx < 0)
        return false;
    if (auto *b = qobject_cast<QAbstractButton *>(m_fields[idx]);
        b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        b->click();
        return true;
    }
    auto *combo = qobject_cast<QComboBox *>(m_fields[idx]);
    const bool popupOpen = combo && combo->view() && combo->view()->isVisible();
    int step = 0;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        step = 1;
    else if (k->key() == Qt::Key_Down && !combo)
        step = 1;
    else if (k->key() == Qt::Key_Up && !combo)
        step = -1;
    if (step == 0 || popupOpen)
        return false;
    for (int n = idx + step; n >= 0 && n < m_fields.size(); n += step) {
        if (m_fields[n]->isEnabled() && m_fields[n]->isVisible()) {
            m_fields[n]->setFocus();
            if (auto *le = qobject_cast<QLineEdit *>(m_fields[n]))
                le->selectAll();
            return true;
        }
    }
    // Enter with no later field is left to the widget itself, while Up with no earlier field is
    // swallowed.
    return step == 1 ? false : true;
}

void LimitBytes(QLineEdit *edit, int bytes)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, bytes](const QString &t) {
        if (Cp949Length(t) > bytes) {
            const int pos = edit->cursorPosition();
            edit->setText(Cp949Cut(t, bytes));
            // setText puts the cursor at the end, so the old position is put back, held within the
            // shorter text.
            edit->setCursorPosition(qMin(pos, int(edit->text().size())));
        }
    });
}

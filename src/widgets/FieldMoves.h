#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Entry keys of the entry dialogs: Enter moves to the next field of the
// chain (the last one goes to the OK button), Down and Up move in the fields
// named as arrow fields; F9 clicks OK. Fields with their own Enter (the zip
// code boxes) get onEnter instead.
class FieldMoves : public QObject
{
    Q_OBJECT
public:
    FieldMoves(QWidget *okButton, QObject *parent);

    void setChain(const QList<QWidget *> &fields); // one chain per page; may be called again
    void addChain(const QList<QWidget *> &fields);
    void setArrowFields(const QList<QWidget *> &fields);
    void watch(QWidget *w); // F9 only (lists keep their keys)

    bool eventFilter(QObject *o, QEvent *e) override;
    // Enter and the arrows stop only in fields that take input: enabled,
    // shown, focusable and not read-only.
    static bool canEnter(const QWidget *w);
    void next(QWidget *from);
    void previous(QWidget *from);

signals:
    void enterPressed(QWidget *field, bool *handled);

private:
    QList<QWidget *> chainOf(QWidget *w, int *pos) const;

    QPointer<QWidget> m_ok;
    QList<QList<QWidget *>> m_chains;
    QList<QWidget *> m_arrows;
};

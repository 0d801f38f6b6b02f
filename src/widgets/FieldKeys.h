#pragma once
#include <QList>
#include <QObject>

class QLineEdit;
class QWidget;

// Entry-dialog keys: Enter and Down move to the next field, Up to the
// previous one. Fields are visited in the order given.
class FieldKeys : public QObject
{
    Q_OBJECT
public:
    FieldKeys(const QList<QWidget *> &fields, QObject *parent);
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QList<QWidget *> m_fields;
};

// Keeps a line edit's text within a CP949 byte size (a Hangul syllable
// takes two bytes), so a field never holds more than its column can.
void LimitBytes(QLineEdit *edit, int bytes);
